#pragma once
#include <cstdint>

namespace engine::expr {

/// The three number types of the evaluator, narrowest first; mixed operands widen to the wider.
enum class NumberType { Int32, Single, Double };

/// A typed number: exactly one of the members is meaningful, chosen by `type`.
struct Value {
  NumberType type = NumberType::Int32;
  std::int32_t i = 0;
  float f = 0;
  double d = 0;

  static Value Int(std::int32_t v) { return {NumberType::Int32, v, 0, 0}; }
  static Value Single(float v) { return {NumberType::Single, 0, v, 0}; }
  static Value Double(double v) { return {NumberType::Double, 0, 0, v}; }

  /// The value widened to double precision (exact for every type).
  double AsDouble() const;
  /// The value converted to a 32-bit float (rounded for doubles and large integers).
  float AsSingle() const;
  /// The value converted to `to`, which must not be narrower than `type`.
  Value WidenTo(NumberType to) const;
};

}  // namespace engine::expr
