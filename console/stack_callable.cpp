/*
 * Binds a reflected method to its target so that the evaluator can call it. Both constructors keep
 * references to the registry, the method and its parameter list, so all of these must outlive the
 * object. GetParameter only asserts its index, while TryGetParameterDefaultValue tests it and
 * reports failure by its result.
 */
#include "console/stack_callable.h"

#include <cassert>

#include "console/command_system_exception.h"
#include "console/messages.h"
#include "engine/reflect/registry.h"

namespace console {

StackMethod::StackMethod(const engine::reflect::Registry& registry, MemberTarget target,
                         const engine::reflect::Method& method)
    : methodInfo(method), parameters(method.parameters), registry(registry), target(std::move(target)) {}

StackMethod::StackMethod(const engine::reflect::Registry& registry, const engine::reflect::Type& declaring,
                         const engine::reflect::Method& method)
    : methodInfo(method), parameters(method.parameters), registry(registry) {
  // Nothing is bound here, so target.instance stays empty and Invoke could never resolve an
  // instance method.
  if (!method.isStatic) throw CommandExecuteException(Message(messages::kRequireStatic, method.name, declaring.fullName));
}

const engine::reflect::Parameter& StackMethod::GetParameter(int index) const {
  assert(index >= 0 && index < ParameterCount());
  return parameters[static_cast<std::size_t>(index)];
}

bool StackMethod::TryGetParameterDefaultValue(int index, std::any& defaultValue) const {
  // Clearing first keeps a value from an earlier call out of the result when false is returned.
  defaultValue.reset();
  if (index < 0 || index >= ParameterCount()) return false;
  const auto& declared = parameters[static_cast<std::size_t>(index)].defaultValue;
  if (!declared) return false;
  defaultValue = *declared;
  return true;
}

std::any StackMethod::Invoke(std::vector<std::any>& args) {
  void* object = nullptr;
  if (!methodInfo.isStatic) {
    // The address is looked up on each call, so an object that goes away after binding is caught
    // here.
    object = target.instance.has_value() ? registry.AddressOf(target.instance) : nullptr;
    if (object == nullptr) throw CommandExecuteException(Message(messages::kObjectDestroyed, methodInfo.name));
  }
  return methodInfo.invoke(object, args);
}

std::any StackMethod::Instance() const { return engine::reflect::MethodRef{&methodInfo}; }

std::string StackMethod::ParameterInfo() const {
  std::string out = "(";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) out += ", ";
    out += registry.ShortName(parameters[i].type) + " " + parameters[i].name;
  }
  return out + ")";
}

}  // namespace console
