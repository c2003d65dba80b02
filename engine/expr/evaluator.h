#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/expr/value.h"

namespace engine::expr {

/// Bounds on one evaluation; longer or deeper input is an evaluation error, not a crash.
struct Limits {
  std::size_t maxLength = 1024;  ///< characters of the whole text
  int maxDepth = 32;             ///< nesting of parentheses, calls and unary signs together
};

/// The outcome of one evaluation: a value, or an error message naming the position.
struct EvalResult {
  bool ok = false;
  Value value;
  std::string error;
};

/// Evaluates typed arithmetic, as authored expression texts use it:
/// - literals: "12" is a 32-bit integer, "1.5" or "1e3" a double, "1.5f" or "2f" a single;
/// - + - * / % with the usual precedence, unary + and -, parentheses; integer operands give
///   integer arithmetic (division and remainder truncate toward zero; + - * wrap around), a
///   division or remainder by integer zero is an error; mixed operands widen to the wider type
///   (integer, single, double);
/// - the math functions under their qualified names: Math.Min, Math.Max, Math.Abs, Math.Clamp
///   (these keep the widened operand type), Math.Pow, Math.Sqrt, Math.Floor, Math.Ceiling,
///   Math.Round (to nearest, ties to even), Math.Log (natural, or with a base), Math.Log10,
///   Math.Log2 and Math.Exp (these give doubles), and the constants Math.PI and Math.E.
/// Cost: one pass over the text, no allocation unless it fails.
EvalResult Evaluate(std::string_view text, const Limits& limits = {});

}  // namespace engine::expr
