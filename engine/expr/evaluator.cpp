/*
 * Computes the value of an arithmetic text by recursive descent, directly, without building a
 * syntax tree. Evaluate makes a Parser for one text, and Run descends through Sum, Product, Unary
 * and Primary, one method per precedence level. They share the cursor pos_, which each leaves just
 * past what it consumed, and hand their value up through `out`. Operators are applied in Binary
 * and functions in Call, both of which widen mixed operands first. A method that returns false has
 * stored position and message through Fail, and its callers stop at once, so the first error is
 * the one reported.
 */
#include "engine/expr/evaluator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include <fmt/format.h>

namespace engine::expr {

namespace {

// Plain ASCII comparisons keep the result independent of the locale and, unlike std::isdigit,
// accept a negative char.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Integer + - * wrap around like unchecked 32-bit arithmetic, without signed overflow.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }

// `position` is a zero-based offset into the whole text, spaces included.
struct Failure {
  std::size_t position;
  std::string message;
};

// Good for one Run, since pos_ is not reset. It keeps a view of the text and a reference to the
// limits, so both must outlive it.
class Parser {
 public:
  Parser(std::string_view text, const Limits& limits) : text_(text), limits_(limits) {}

  // Returns false with failure_ set.
  bool Run(Value& out) {
    // Checked before any scanning, so an overlong text costs no parsing.
    if (text_.size() > limits_.maxLength)
      return Fail(0, fmt::format("text is {} characters long, the limit is {}", text_.size(), limits_.maxLength));
    SkipSpace();
    if (pos_ == text_.size()) return Fail(pos_, "empty expression");
    if (!Sum(out)) return false;
    SkipSpace();
    // Sum stops at the first character it cannot use. For "1 2" it yields 1 and stops at offset 2,
    // which is an error here rather than ignored text.
    if (pos_ != text_.size()) return Fail(pos_, fmt::format("unexpected '{}'", text_[pos_]));
    return true;
  }

  const Failure& failure() const { return failure_; }

 private:
  bool Fail(std::size_t at, std::string message) {
    failure_ = {at, std::move(message)};
    return false;
  }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
      ++pos_;
  }

  // Moves pos_ past spaces even when the answer is false; Expect relies on this to report the
  // position of the offending character.
  bool Peek(char c) {
    SkipSpace();
    return pos_ < text_.size() && text_[pos_] == c;
  }

  bool Expect(char c) {
    if (Peek(c)) {
      ++pos_;
      return true;
    }
    if (pos_ == text_.size()) return Fail(pos_, fmt::format("expected '{}' before the end", c));
    return Fail(pos_, fmt::format("expected '{}', found '{}'", c, text_[pos_]));
  }

  // Nesting guard: each recursive descent (sign, parenthesis, call) takes one level.
  struct Depth {
    Parser& p;
    // The destructor gives the level back on every return path, so only open nesting counts:
    // "(1)+(2)" never goes beyond depth 1.
    explicit Depth(Parser& parser) : p(parser) { ++p.depth_; }
    ~Depth() { --p.depth_; }
  };
  // Call it after constructing a Depth, which has already counted the new level. With maxDepth 32,
  // the 32nd level passes and the 33rd fails, which bounds the recursion and so the stack.
  bool CheckDepth() {
    if (depth_ > limits_.maxDepth) return Fail(pos_, fmt::format("nested deeper than {}", limits_.maxDepth));
    return true;
  }

  // The loop folds from the left with `out` as the running value: "8-3-2" becomes 5, then 3.
  // Recursing for the right side would give 7 instead.
  bool Sum(Value& out) {
    if (!Product(out)) return false;
    while (true) {
      SkipSpace();
      if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return true;
      const char op = text_[pos_];
      // Remembers where the operator stands, because parsing the right operand moves pos_ and
      // Binary reports its errors at the operator.
      const std::size_t at = pos_++;
      Value rhs;
      if (!Product(rhs)) return false;
      if (!Binary(op, at, out, rhs, out)) return false;
    }
  }

  // Widening happens operator by operator, not for the whole term: "7/2*2.0" first gives the
  // integer 3, then the double 6.
  bool Product(Value& out) {
    if (!Unary(out)) return false;
    while (true) {
      SkipSpace();
      if (pos_ >= text_.size() || (text_[pos_] != '*' && text_[pos_] != '/' && text_[pos_] != '%')) return true;
      const char op = text_[pos_];
      const std::size_t at = pos_++;
      Value rhs;
      if (!Unary(rhs)) return false;
      if (!Binary(op, at, out, rhs, out)) return false;
    }
  }

  bool Unary(Value& out) {
    SkipSpace();
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) {
      const bool negate = text_[pos_] == '-';
      ++pos_;
      Depth guard(*this);
      if (!CheckDepth() || !Unary(out)) return false;
      if (negate) {
        switch (out.type) {
          // Negating in 64 bits avoids signed overflow; the smallest integer wraps back to itself,
          // as in "-(0-2147483647-1)".
          case NumberType::Int32: out.i = Wrap(-static_cast<std::int64_t>(out.i)); break;
          case NumberType::Single: out.f = -out.f; break;
          case NumberType::Double: out.d = -out.d; break;
        }
      }
      return true;
    }
    return Primary(out);
  }

  bool Primary(Value& out) {
    SkipSpace();
    if (pos_ == text_.size()) return Fail(pos_, "expected a value before the end");
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      Depth guard(*this);
      // Back to the lowest precedence inside the parentheses; the guard holds the level until the
      // closing one is read.
      if (!CheckDepth() || !Sum(out)) return false;
      return Expect(')');
    }
    if (IsDigit(c) || c == '.') return Number(out);
    if (IsNameStart(c)) return Name(out);
    return Fail(pos_, fmt::format("unexpected '{}'", c));
  }

  // Finds the extent of the literal by hand, then lets from_chars convert exactly that span. The
  // caller guarantees a digit or a point at pos_.
  bool Number(Value& out) {
    const std::size_t start = pos_;
    bool real = false;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      real = true;
      ++pos_;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    }
    // One character with `real` set can only be the point itself; "5." and ".5" are both accepted.
    if (pos_ - start == 1 && real) return Fail(start, "a lone '.' is not a number");
    // An exponent makes a double, also without a point, so values written as "1E+07" read back.
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      // Looks ahead with a separate index so that a failure still points at the exponent letter:
      // "1e+" fails at offset 1.
      std::size_t p = pos_ + 1;
      if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
      if (p >= text_.size() || !IsDigit(text_[p])) return Fail(pos_, "exponent without digits");
      while (p < text_.size() && IsDigit(text_[p])) ++p;
      pos_ = p;
      real = true;
    }
    const std::string_view literal = text_.substr(start, pos_ - start);
    const bool single = pos_ < text_.size() && (text_[pos_] == 'f' || text_[pos_] == 'F');
    if (single) ++pos_;
    // Rejects "12abc" at the 'a' instead of reading 12 and leaving a name behind.
    if (pos_ < text_.size() && IsNameChar(text_[pos_])) return Fail(pos_, fmt::format("bad number suffix '{}'", text_[pos_]));
    if (!real && !single) {
      // Parsed in 64 bits so that 2147483648 is read and then refused by the comparison, while
      // longer digit runs fail through `ec`. No lower bound is needed, as the literal carries no
      // sign.
      std::int64_t v = 0;
      auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), v);
      if (ec != std::errc() || end != literal.data() + literal.size() || v > std::numeric_limits<std::int32_t>::max())
        return Fail(start, fmt::format("integer {} is out of the 32-bit range", literal));
      out = Value::Int(static_cast<std::int32_t>(v));
      return true;
    }
    // from_chars reads a point whatever the locale; out-of-range literals are errors, not infinities.
    std::errc ec;
    if (single) {
      // Read directly as a float, so the decimal text is rounded once and not a second time
      // through double.
      float v = 0;
      ec = std::from_chars(literal.data(), literal.data() + literal.size(), v).ec;
      out = Value::Single(v);
    } else {
      double v = 0;
      ec = std::from_chars(literal.data(), literal.data() + literal.size(), v).ec;
      out = Value::Double(v);
    }
    if (ec != std::errc()) return Fail(start, fmt::format("number {} is out of range", literal));
    return true;
  }

  bool Name(Value& out) {
    const std::size_t start = pos_;
    // A point belongs to the name only when a letter or underscore follows, so "Math.PI" is one
    // name but "Math.5" ends after "Math".
    while (pos_ < text_.size() && (IsNameChar(text_[pos_]) || (text_[pos_] == '.' && pos_ + 1 < text_.size() && IsNameStart(text_[pos_ + 1]))))
      ++pos_;
    const std::string_view name = text_.substr(start, pos_ - start);
    if (name == "Math.PI") return out = Value::Double(std::numbers::pi), true;
    if (name == "Math.E") return out = Value::Double(std::numbers::e), true;
    if (!Peek('(')) return Fail(start, fmt::format("unknown name '{}'", name));
    ++pos_;
    // Three is the most that a function in Call takes; one with more parameters needs a larger
    // array and a new bound below.
    Value args[3];
    int count = 0;
    {
      Depth guard(*this);
      if (!CheckDepth()) return false;
      if (!Peek(')')) {
        while (true) {
          // Must come before the next Sum, which would otherwise write past the end of args.
          if (count == 3) return Fail(pos_, fmt::format("too many arguments to {}", name));
          if (!Sum(args[count++])) return false;
          if (Peek(',')) {
            ++pos_;
            continue;
          }
          break;
        }
      }
      if (!Expect(')')) return false;
    }
    // An empty argument list gets this far with count 0 and is refused by Arity; passing `start`
    // makes those errors point at the function name.
    return Call(name, start, args, count, out);
  }

  bool Arity(std::string_view name, std::size_t at, int count, int min, int max) {
    if (count >= min && count <= max) return true;
    return Fail(at, min == max ? fmt::format("{} takes {} argument(s), not {}", name, min, count)
                               : fmt::format("{} takes {} to {} arguments, not {}", name, min, max, count));
  }

  // Relies on NumberType being declared from narrowest to widest.
  static NumberType Wider(NumberType a, NumberType b) { return std::max(a, b); }

  // Only the first `count` entries of `a` were parsed, so each branch checks Arity before reading
  // them.
  bool Call(std::string_view name, std::size_t at, Value* a, int count, Value& out) {
    using Fn = double (*)(double);
    struct Unary {
      std::string_view name;
      Fn fn;
    };
    // Arguments outside a function's domain are not errors: the square root of -1 gives NaN.
    // std::nearbyint follows the current rounding mode, by default ties to even, so 2.5 gives 2
    // and 3.5 gives 4.
    static const Unary kUnary[] = {
        {"Math.Sqrt", [](double x) { return std::sqrt(x); }},
        {"Math.Floor", [](double x) { return std::floor(x); }},
        {"Math.Ceiling", [](double x) { return std::ceil(x); }},
        {"Math.Round", [](double x) { return std::nearbyint(x); }},
        {"Math.Log10", [](double x) { return std::log10(x); }},
        {"Math.Log2", [](double x) { return std::log2(x); }},
        {"Math.Exp", [](double x) { return std::exp(x); }},
    };
    for (const auto& u : kUnary) {
      if (u.name != name) continue;
      if (!Arity(name, at, count, 1, 1)) return false;
      out = Value::Double(u.fn(a[0].AsDouble()));
      return true;
    }
    if (name == "Math.Pow") {
      if (!Arity(name, at, count, 2, 2)) return false;
      out = Value::Double(std::pow(a[0].AsDouble(), a[1].AsDouble()));
      return true;
    }
    if (name == "Math.Log") {
      if (!Arity(name, at, count, 1, 2)) return false;
      const double x = std::log(a[0].AsDouble());
      out = Value::Double(count == 1 ? x : x / std::log(a[1].AsDouble()));
      return true;
    }
    if (name == "Math.Abs") {
      if (!Arity(name, at, count, 1, 1)) return false;
      out = a[0];
      switch (out.type) {
        case NumberType::Int32:
          // The positive counterpart does not fit in 32 bits. Unlike unary minus, which wraps,
          // this is reported.
          if (out.i == std::numeric_limits<std::int32_t>::min()) return Fail(at, "Math.Abs of the smallest integer overflows");
          out.i = out.i < 0 ? -out.i : out.i;
          break;
        case NumberType::Single: out.f = std::fabs(out.f); break;
        case NumberType::Double: out.d = std::fabs(out.d); break;
      }
      return true;
    }
    if (name == "Math.Min" || name == "Math.Max") {
      if (!Arity(name, at, count, 2, 2)) return false;
      const NumberType t = Wider(a[0].type, a[1].type);
      const Value x = a[0].WidenTo(t), y = a[1].WidenTo(t);
      const bool min = name == "Math.Min";
      // Copies the common type along with the value; the switch then replaces just the member that
      // type selects.
      out = x;
      switch (t) {
        case NumberType::Int32: out.i = min ? std::min(x.i, y.i) : std::max(x.i, y.i); break;
        // fmin and fmax return the other operand when one is NaN.
        case NumberType::Single: out.f = min ? std::fmin(x.f, y.f) : std::fmax(x.f, y.f); break;
        case NumberType::Double: out.d = min ? std::fmin(x.d, y.d) : std::fmax(x.d, y.d); break;
      }
      return true;
    }
    if (name == "Math.Clamp") {
      if (!Arity(name, at, count, 3, 3)) return false;
      const NumberType t = Wider(Wider(a[0].type, a[1].type), a[2].type);
      const Value v = a[0].WidenTo(t), lo = a[1].WidenTo(t), hi = a[2].WidenTo(t);
      // Also secures the precondition of std::clamp, that lo is not above hi. A NaN bound passes
      // this test and is then ignored by fmax and fmin.
      if (lo.AsDouble() > hi.AsDouble()) return Fail(at, "Math.Clamp with a minimum above its maximum");
      out = v;
      switch (t) {
        case NumberType::Int32: out.i = std::clamp(v.i, lo.i, hi.i); break;
        case NumberType::Single: out.f = std::fmin(std::fmax(v.f, lo.f), hi.f); break;
        case NumberType::Double: out.d = std::fmin(std::fmax(v.d, lo.d), hi.d); break;
      }
      return true;
    }
    return Fail(at, fmt::format("unknown function '{}'", name));
  }

  // Takes the operands by value because callers pass the same Value as `lhs` and `out`.
  bool Binary(char op, std::size_t at, Value lhs, Value rhs, Value& out) {
    const NumberType t = Wider(lhs.type, rhs.type);
    lhs = lhs.WidenTo(t);
    rhs = rhs.WidenTo(t);
    out.type = t;
    if (t == NumberType::Int32) {
      // 64 bits hold every sum, difference and product of two 32-bit integers, so only Wrap
      // reduces the result: 65536*65536 becomes 0.
      const std::int64_t x = lhs.i, y = rhs.i;
      switch (op) {
        case '+': out.i = Wrap(x + y); return true;
        case '-': out.i = Wrap(x - y); return true;
        case '*': out.i = Wrap(x * y); return true;
        case '/':
        case '%':
          if (y == 0) return Fail(at, "integer division by zero");
          // The one quotient outside the range (min / -1) is an error; its remainder is 0.
          if (op == '/' && x == std::numeric_limits<std::int32_t>::min() && y == -1)
            return Fail(at, "integer division overflows");
          // C++ truncates toward zero and gives the remainder the sign of the dividend: "-7/2" is
          // -3 and "-7%2" is -1.
          out.i = static_cast<std::int32_t>(op == '/' ? x / y : x % y);
          return true;
      }
    }
    // Floating-point division by zero is no failure, unlike the integer case: "1/0" is an error,
    // "1/0.0" is infinity.
    if (t == NumberType::Single) {
      const float x = lhs.f, y = rhs.f;
      switch (op) {
        case '+': out.f = x + y; return true;
        case '-': out.f = x - y; return true;
        case '*': out.f = x * y; return true;
        case '/': out.f = x / y; return true;
        case '%': out.f = std::fmod(x, y); return true;
      }
    }
    const double x = lhs.d, y = rhs.d;
    switch (op) {
      case '+': out.d = x + y; return true;
      case '-': out.d = x - y; return true;
      case '*': out.d = x * y; return true;
      case '/': out.d = x / y; return true;
      case '%': out.d = std::fmod(x, y); return true;
    }
    // Sum and Product pass only the five operators handled above; a new one added there without a
    // case here ends up at this error.
    return Fail(at, fmt::format("unknown operator '{}'", op));
  }

  std::string_view text_;
  const Limits& limits_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  Failure failure_;
};

}  // namespace

// For "1+" the error reads "at 2: expected a value before the end". The value may then still hold
// a partial result, here 1, so check `ok` first.
EvalResult Evaluate(std::string_view text, const Limits& limits) {
  Parser parser(text, limits);
  EvalResult result;
  result.ok = parser.Run(result.value);
  if (!result.ok) result.error = fmt::format("at {}: {}", parser.failure().position, parser.failure().message);
  return result;
}

}  // namespace engine::expr
