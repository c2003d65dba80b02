#pragma once
#include <any>
#include <string>
#include <vector>

#include "console/stack_property.h"

namespace engine::reflect {
struct Type;
}

namespace console {

/// Something the evaluator can call: a method bound to a target or static, or a registered command.
class StackCallable : public StackObject {
 public:
  StackCallable() : StackObject(StackObjectType::Callable) {}

  virtual std::string Name() const = 0;
  virtual std::type_index ReturnType() const = 0;
  virtual int ParameterCount() const = 0;
  /// The parameter at index, which must be in range.
  virtual const engine::reflect::Parameter& GetParameter(int index) const = 0;
  /// The declared default of a parameter; false (and empty) out of range or without default.
  virtual bool TryGetParameterDefaultValue(int index, std::any& defaultValue) const = 0;
  /// Calls with one argument per parameter, each of exactly the parameter's type; empty for void.
  virtual std::any Invoke(std::vector<std::any>& args) = 0;
  /// The method description as a value (a MethodRef), never the bound target.
  virtual std::any Instance() const = 0;

  bool HasReturnValue() const { return ReturnType() != typeid(void); }
};

/// A reflected method, bound to a target object or static.
class StackMethod : public StackCallable {
 public:
  /// Binds to a target (an empty instance for a static method); no check.
  StackMethod(const engine::reflect::Registry& registry, MemberTarget target, const engine::reflect::Method& method);
  /// A static method of `declaring`; an instance method fails.
  StackMethod(const engine::reflect::Registry& registry, const engine::reflect::Type& declaring,
              const engine::reflect::Method& method);

  std::string Name() const override { return methodInfo.name; }
  std::type_index ReturnType() const override { return methodInfo.returnType; }
  int ParameterCount() const override { return static_cast<int>(parameters.size()); }
  const engine::reflect::Parameter& GetParameter(int index) const override;
  bool TryGetParameterDefaultValue(int index, std::any& defaultValue) const override;
  std::any Invoke(std::vector<std::any>& args) override;
  std::any Instance() const override;

  /// "(Int32 count, String name)", or "()" without parameters.
  std::string ParameterInfo() const;

  const engine::reflect::Method& methodInfo;
  const std::vector<engine::reflect::Parameter>& parameters;

 protected:
  const engine::reflect::Registry& registry;
  MemberTarget target;
};

}  // namespace console
