#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "console/stack_object.h"

namespace console {

/// A plain value on the stack (null when empty).
class StackValue : public StackObject, public IValueGetter {
 public:
  explicit StackValue(std::any value) : StackObject(StackObjectType::ValueGetter), value(std::move(value)) {}

  /// The exact runtime type decides the class: int32_t, float, std::string and bool get their own
  /// classes, null a StackNull, anything else (int64_t, double, records, handles) a plain StackValue.
  /// A boxed std::any (a method returning "any value") is unwrapped first.
  static std::shared_ptr<StackValue> Wrap(std::any value);

  /// The runtime type of the value, the void type for null.
  std::type_index ValueType() const override;
  std::any GetValue() const override { return value; }

  const std::any value;
};

class StackInt : public StackValue {
 public:
  explicit StackInt(std::int32_t v) : StackValue(v), intValue(v) {}
  std::type_index ValueType() const override { return typeid(std::int32_t); }
  const std::int32_t intValue;
};

class StackFloat : public StackValue {
 public:
  explicit StackFloat(float v) : StackValue(v), floatValue(v) {}
  std::type_index ValueType() const override { return typeid(float); }
  const float floatValue;
};

class StackString : public StackValue {
 public:
  explicit StackString(std::string v) : StackValue(v), strValue(std::move(v)) {}
  std::type_index ValueType() const override { return typeid(std::string); }
  const std::string strValue;
};

class StackBool : public StackValue {
 public:
  explicit StackBool(bool v) : StackValue(v), boolValue(v) {}
  std::type_index ValueType() const override { return typeid(bool); }
  const bool boolValue;

  /// A new object on every call.
  static std::shared_ptr<StackBool> True() { return std::make_shared<StackBool>(true); }
  static std::shared_ptr<StackBool> False() { return std::make_shared<StackBool>(false); }
};

class StackNull : public StackValue {
 public:
  StackNull() : StackValue(std::any()) {}
  std::type_index ValueType() const override { return typeid(void); }

  /// A new object on every call.
  static std::shared_ptr<StackNull> Default() { return std::make_shared<StackNull>(); }
};

}  // namespace console
