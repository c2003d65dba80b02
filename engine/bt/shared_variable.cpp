/*
 * Looks up, writes and binds the typed values that a tree's tasks share. Names are resolved to
 * slots while a tree is built, and bound fields then use the slot directly. Both Bind and Set
 * refuse a mismatched type, which is what lets Shared<T> call std::get<T> on its slot without a
 * check.
 */
#include "engine/bt/shared_variable.h"

#include <utility>

#include "engine/core/log.h"

namespace engine::bt {

namespace {

// Compares the runtime type with Shared<T> for each alternative and stops at the first match. The
// void pointer has to be cast to the exact Shared<T> before it becomes a SharedBinding pointer.
// Without a match the result is null and `out` is left untouched.
template <std::size_t... I>
SharedBinding* CastShared(std::type_index type, void* address, VariableType& out, std::index_sequence<I...>) {
  SharedBinding* found = nullptr;
  (void)((type == typeid(Shared<std::variant_alternative_t<I, SharedValue>>)
              ? (found = static_cast<Shared<std::variant_alternative_t<I, SharedValue>>*>(address),
                 out = static_cast<VariableType>(I), true)
              : false) ||
         ...);
  return found;
}

// Turns a runtime index into a compile-time alternative: index 2 emplaces a float,
// value-initialized to 0.
template <std::size_t... I>
SharedValue MakeDefault(std::size_t index, std::index_sequence<I...>) {
  SharedValue value;
  (void)((index == I ? (value.emplace<I>(), true) : false) || ...);
  return value;
}

constexpr std::size_t kTypeCount = std::variant_size_v<SharedValue>;

}  // namespace

// These names are also what ReadVariables matches "type" against, so changing one changes the file
// format. A new VariableType needs a case here, or it would be named "?".
const char* VariableTypeName(VariableType type) {
  switch (type) {
    case VariableType::Bool: return "Bool";
    case VariableType::Int: return "Int";
    case VariableType::Float: return "Float";
    case VariableType::Vec2: return "Vec2";
    case VariableType::Vec3: return "Vec3";
    case VariableType::String: return "String";
    case VariableType::GameObject: return "GameObject";
    case VariableType::LayerMask: return "LayerMask";
  }
  return "?";
}

int SharedVariables::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < variables_.size(); ++i)
    if (variables_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SharedVariables::Set(std::string_view name, const SharedValue& value, std::string_view owner) {
  const int i = IndexOf(name);
  if (i < 0) {
    LogWarning("[BT] {}: no shared variable '{}'", owner, name);
    return false;
  }
  // Compares alternatives without converting: an int written to a Float variable is refused.
  if (variables_[i].value.index() != value.index()) {
    LogWarning("[BT] {}: shared variable '{}' is {}, not {}", owner, name, VariableTypeName(variables_[i].type()),
               VariableTypeName(static_cast<VariableType>(value.index())));
    return false;
  }
  variables_[i].value = value;
  return true;
}

std::string SharedBinding::Bind(VariableType type, SharedVariables& variables) {
  if (name_.empty()) return {};
  const int i = variables.IndexOf(name_);
  if (i < 0) return "no shared variable '" + name_ + "'";
  if (variables.all()[i].type() != type)
    return "shared variable '" + name_ + "' is " + VariableTypeName(variables.all()[i].type()) + ", the field is " +
           VariableTypeName(type);
  // Set only after both checks, so a failed Bind leaves the field as it was.
  slot_ = i;
  variables_ = &variables;
  return {};
}

SharedBinding* AsSharedField(std::type_index type, void* address, VariableType& variableType) {
  return CastShared(type, address, variableType, std::make_index_sequence<kTypeCount>{});
}

SharedValue DefaultValue(VariableType type) {
  return MakeDefault(static_cast<std::size_t>(type), std::make_index_sequence<kTypeCount>{});
}

}  // namespace engine::bt
