/*
 * Sorts runtime values into the stack classes by exact type, with no numeric conversion, and
 * reports an empty value as the void type.
 */
#include "console/stack_value.h"

namespace console {

std::shared_ptr<StackValue> StackValue::Wrap(std::any value) {
  while (value.type() == typeid(std::any)) value = std::any(std::any_cast<std::any>(value));
  // Tested after the unwrapping, so a box around an empty std::any also ends as a StackNull.
  if (!value.has_value()) return std::make_shared<StackNull>();
  const std::type_info& type = value.type();
  if (type == typeid(std::int32_t)) return std::make_shared<StackInt>(std::any_cast<std::int32_t>(value));
  if (type == typeid(float)) return std::make_shared<StackFloat>(std::any_cast<float>(value));
  if (type == typeid(std::string)) return std::make_shared<StackString>(std::any_cast<std::string>(std::move(value)));
  if (type == typeid(bool)) return std::make_shared<StackBool>(std::any_cast<bool>(value));
  return std::make_shared<StackValue>(std::move(value));
}

std::type_index StackValue::ValueType() const {
  if (!value.has_value()) return typeid(void);
  return value.type();
}

}  // namespace console
