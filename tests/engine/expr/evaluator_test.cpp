/*
 * Feeds expression texts to Evaluate and checks the type and value of the result, or the cause
 * given when it fails. Failure is reported through ok and error, so the tests read the value only
 * once ok is known to be true. The tests after the tables cover limits on the input, random texts,
 * and the helpers that format and narrow numbers.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/expr/evaluator.h"
#include "engine/expr/number_format.h"
#include "engine/expr/numeric_cast.h"

using engine::expr::Evaluate;
using engine::expr::NumberType;

namespace {

// The expected value is a double whatever the type, since Int32 and float values both convert to
// double exactly.
struct Case {
  const char* text;
  NumberType type;
  double value;
};

class EvaluatorValues : public ::testing::TestWithParam<Case> {};

TEST_P(EvaluatorValues, TypeAndValue) {
  const Case& c = GetParam();
  auto r = Evaluate(c.text);
  ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
  EXPECT_EQ(r.value.type, c.type) << c.text;
  EXPECT_DOUBLE_EQ(r.value.AsDouble(), c.value) << c.text;
}

constexpr auto I = NumberType::Int32;
constexpr auto S = NumberType::Single;
constexpr auto D = NumberType::Double;

// Integer division drops the fraction toward zero, so -7/2 is -3, and -7%3 is -1 with the sign of
// the dividend. One double operand makes the result a double, as in 2f*1.5, while 1.5f+1 stays a
// float. An Int32 sum past the maximum wraps to the minimum. Math.Round takes halves to the even
// neighbour: 2.5 gives 2, 3.5 gives 4.
INSTANTIATE_TEST_SUITE_P(
    Table, EvaluatorValues,
    ::testing::Values(
        Case{"1/3", I, 0}, Case{"7/2", I, 3}, Case{"-7/2", I, -3}, Case{"7/-2", I, -3}, Case{"-7%3", I, -1},
        Case{"12/5", I, 2}, Case{"12.5/5", D, 2.5}, Case{"12/5.0", D, 2.4}, Case{"1.0/3", D, 1.0 / 3},
        Case{"1/3f", S, double(1.0f / 3.0f)}, Case{"2f*1.5", D, 3}, Case{"1.5f+1", S, 2.5},
        Case{"1+2*3", I, 7}, Case{"(1+2)*3", I, 9}, Case{"2*-3", I, -6}, Case{"--4", I, 4}, Case{"8-2-1", I, 5},
        Case{"64/4/2", I, 8}, Case{" 3 * ( 4 + 1 ) ", I, 15}, Case{"5.5%2", D, 1.5}, Case{"1e3", D, 1000},
        Case{"1.234568E+07/2", D, 6172840}, Case{"2147483647+1", I, -2147483648.0},
        Case{"Math.Min(3, 2)", I, 2}, Case{"Math.Max(3, 2.5)", D, 3}, Case{"Math.Abs(-4)", I, 4},
        Case{"Math.Abs(-1.5f)", S, 1.5}, Case{"Math.Pow(2, 10)", D, 1024}, Case{"Math.Sqrt(16)", D, 4},
        Case{"Math.Floor(2.7)", D, 2}, Case{"Math.Ceiling(2.1)", D, 3}, Case{"Math.Round(2.5)", D, 2},
        Case{"Math.Round(3.5)", D, 4}, Case{"Math.Clamp(15, 0, 10)", I, 10}, Case{"Math.Clamp(-1.5, 0, 1)", D, 0},
        Case{"Math.Log(Math.E)", D, 1}, Case{"Math.Log(8, 2)", D, 3}, Case{"Math.Log10(1000)", D, 3},
        Case{"Math.PI", D, 3.14159265358979323846}, Case{"Math.Min(1, 2) * 10 / 4", I, 2}));

TEST(Evaluator, ErrorsNameTheirCause) {
  // Each second text must occur somewhere in the error. The lowest Int32 is written as
  // -2147483647-1 because the literal 2147483648 is itself out of range. Dividing that minimum by
  // -1, or taking its absolute value, would give 2147483648, one more than an Int32 can hold.
  const std::pair<const char*, const char*> cases[] = {
      {"1/0", "integer division by zero"},
      {"5%0", "integer division by zero"},
      {"(1+2)/(3-3)", "integer division by zero"},
      {"-2147483647-1/-1", ""},  // parses: 1/-1 is -1, the sum is in range
      {"(-2147483647-1)/-1", "overflows"},
      {"2147483648", "out of the 32-bit range"},
      {"", "empty"},
      {"1+", "before the end"},
      {"(1", "expected ')'"},
      {"1)", "unexpected ')'"},
      {"{entity.attack}/5", "unexpected '{'"},
      {"Math.Sqrt(1, 2)", "argument"},
      {"Math.Nope(1)", "unknown function"},
      {"sqrt(4)", "unknown function"},
      {"Math.PIE", "unknown name"},
      {"2x", "suffix"},
      {".", "lone"},
      {"1e", "exponent"},
      {"Math.Clamp(1, 2, 0)", "minimum above"},
      {"Math.Abs(-2147483647-1)", "overflows"},
  };
  for (auto [text, expected] : cases) {
    auto r = Evaluate(text);
    // An empty expectation marks a text that must evaluate.
    if (*expected == 0) {
      EXPECT_TRUE(r.ok) << text << ": " << r.error;
      continue;
    }
    EXPECT_FALSE(r.ok) << text;
    EXPECT_NE(r.error.find(expected), std::string::npos) << text << " gave: " << r.error;
  }
}

TEST(Evaluator, FloatDivisionByZeroIsInfinityNotAnError) {
  auto r = Evaluate("1.0/0");
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(std::isinf(r.value.AsSingle()));
}

TEST(Evaluator, InputLengthAndNestingAreBounded) {
  // Eight open parentheses pass and nine fail. Minus signs and nested calls count toward the same
  // depth.
  engine::expr::Limits limits{.maxLength = 64, .maxDepth = 8};
  EXPECT_TRUE(Evaluate(std::string(8, '(') + "1" + std::string(8, ')'), limits).ok);
  auto deep = Evaluate(std::string(9, '(') + "1" + std::string(9, ')'), limits);
  EXPECT_FALSE(deep.ok);
  EXPECT_NE(deep.error.find("nested"), std::string::npos);
  EXPECT_FALSE(Evaluate(std::string(9, '-') + "1", limits).ok);
  // The nested calls alone take more than 64 characters, so the length limit is raised to leave
  // depth as the reason for failure.
  EXPECT_FALSE(Evaluate("Math.Abs(Math.Abs(Math.Abs(Math.Abs(Math.Abs(Math.Abs(Math.Abs(Math.Abs(Math.Abs(1)))))))))", {.maxLength = 200, .maxDepth = 8}).ok);
  // So many digits are out of range as a number too; looking for "limit" shows that the length was
  // what failed.
  auto lengthy = Evaluate(std::string(65, '1'), limits);
  EXPECT_FALSE(lengthy.ok);
  EXPECT_NE(lengthy.error.find("limit"), std::string::npos);
  // The defaults hold off a stack-exhausting input.
  EXPECT_FALSE(Evaluate(std::string(100000, '(')).ok);
}

// Random texts over the evaluator's alphabet must evaluate or fail cleanly; under the sanitizers
// this also shows no overflow or out-of-range conversion slips through.
TEST(Evaluator, FuzzedTextsNeverCrash) {
  const std::string alphabet = "0123456789.+-*/%()ef, MathPIEMinAbsPowSqrtClampLog";
  // A fixed seed brings the same texts on every run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 40);
  const char* fragments[] = {"Math.Min(", "Math.Abs(", "Math.Pow(", "Math.Clamp(", "2147483647", "1/0", "1.5f", ")"};
  std::uniform_int_distribution<std::size_t> frag(0, std::size(fragments) - 1);
  int ok = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (std::size_t k = length(rng); k > 0; --k) {
      // About one piece in six is a whole fragment, since single characters would hardly ever
      // spell a function call or the largest Int32.
      if (rng() % 6 == 0) text += fragments[frag(rng)];
      else text += alphabet[pick(rng)];
    }
    auto r = Evaluate(text);
    if (r.ok) {
      ++ok;
      (void)engine::expr::FormatSingle(r.value.AsSingle());
      (void)engine::expr::TruncateToInt32(r.value.AsDouble());
    } else {
      EXPECT_FALSE(r.error.empty()) << text;
    }
  }
  // If every text failed, the branch for good results would never have been tried.
  EXPECT_GT(ok, 0);
}

TEST(NumberFormat, GeneralFormats) {
  using engine::expr::FormatDouble;
  using engine::expr::FormatSingle;
  // A float shows up to seven significant digits: 9999999 fits, 12345678 is rounded to
  // 1.234568E+07. Below 0.0001 the exponent form takes over. A double shows up to 15, which
  // reveals the rounding error of 2.4f that seven digits hide.
  EXPECT_EQ(FormatSingle(12.5f), "12.5");
  EXPECT_EQ(FormatSingle(2.0f), "2");
  EXPECT_EQ(FormatSingle(-0.25f), "-0.25");
  EXPECT_EQ(FormatSingle(2.4f), "2.4");
  EXPECT_EQ(FormatSingle(9999999.0f), "9999999");
  EXPECT_EQ(FormatSingle(12345678.0f), "1.234568E+07");
  EXPECT_EQ(FormatSingle(0.0001f), "0.0001");
  EXPECT_EQ(FormatSingle(0.00001f), "1E-05");
  EXPECT_EQ(FormatSingle(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(FormatSingle(std::nanf("")), "NaN");
  EXPECT_EQ(FormatDouble(1.5), "1.5");
  EXPECT_EQ(FormatDouble(static_cast<double>(2.4f)), "2.40000009536743");
  EXPECT_EQ(FormatDouble(static_cast<double>(1.0f / 3.0f)), "0.333333343267441");
}

TEST(NumericCast, ConversionsSaturate) {
  using engine::expr::NarrowToSingle;
  using engine::expr::TruncateToInt32;
  EXPECT_EQ(TruncateToInt32(12.9), 12);
  EXPECT_EQ(TruncateToInt32(-12.9), -12);
  // A plain cast of a value outside the Int32 range, or of NaN, is undefined in C++, so these
  // results have to come from explicit checks.
  EXPECT_EQ(TruncateToInt32(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(TruncateToInt32(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(TruncateToInt32(std::nan("")), 0);
  EXPECT_EQ(NarrowToSingle(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(NarrowToSingle(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(NarrowToSingle(0.1), 0.1f);
}

}  // namespace

namespace {

TEST(Evaluator, OutOfRangeRealLiteralsAreErrors) {
  // 1e999 is too large even for a double. The largest float is about 3.4e38, so 1e39f fails
  // because of its suffix while 1e38f fits.
  EXPECT_FALSE(Evaluate("1e999").ok);
  EXPECT_FALSE(Evaluate("1e39f").ok);
  EXPECT_TRUE(Evaluate("1e38f").ok);
}

}  // namespace
