/*
 * Converts a typed number among the evaluator's three types, with WidenTo built on the other two
 * conversions.
 */
#include "engine/expr/value.h"

#include <cassert>

#include "engine/expr/numeric_cast.h"

namespace engine::expr {

double Value::AsDouble() const {
  switch (type) {
    case NumberType::Int32: return i;
    case NumberType::Single: return f;
    case NumberType::Double: return d;
  }
  return 0;
}

float Value::AsSingle() const {
  switch (type) {
    // Rounds once an integer needs more than 24 significant bits: 16777217 becomes 16777216.
    case NumberType::Int32: return static_cast<float>(i);
    case NumberType::Single: return f;
    case NumberType::Double: return NarrowToSingle(d);
  }
  return 0;
}

Value Value::WidenTo(NumberType to) const {
  // Narrowing is a caller's mistake, checked only in builds with assertions.
  assert(to >= type);
  switch (to) {
    case NumberType::Int32: return *this;
    case NumberType::Single: return Single(AsSingle());
    case NumberType::Double: return Double(AsDouble());
  }
  return *this;
}

}  // namespace engine::expr
