#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace console {

/// Kind tag of every stack object; the member names appear in messages inside angle brackets.
enum class StackObjectType : std::int32_t {
  ValueGetter = 0,
  ValueSetter = 1,
  ValueProperty = 2,
  Callable = 3,
  Any = 4,
};

std::string_view StackObjectTypeName(StackObjectType type);

/// One entry of the evaluator's stack: a value, a variable, a callable or a raw word.
class StackObject {
 public:
  explicit StackObject(StackObjectType type) : stackType(type) {}
  virtual ~StackObject() = default;
  StackObject(const StackObject&) = delete;
  StackObject& operator=(const StackObject&) = delete;

  const StackObjectType stackType;
};

using StackObjectPtr = std::shared_ptr<StackObject>;

/// Something with a value: a stack value or a variable. The void type stands for "no type".
class IValueGetter {
 public:
  virtual ~IValueGetter() = default;
  virtual std::type_index ValueType() const = 0;
  /// The value; empty for null.
  virtual std::any GetValue() const = 0;
};

/// Something that takes a value: a variable.
class IValueSetter {
 public:
  virtual ~IValueSetter() = default;
  virtual std::string Name() const = 0;
  virtual std::type_index ValueType() const = 0;
  virtual void SetValue(const std::any& value) = 0;
};

}  // namespace console
