/*
 * Checks the built-in text parsers with a table of alias, input and expected result. Each case
 * goes from alias to type and from type to parser, runs the parser, and turns the value it stored
 * back into text for comparison. A second test checks that the alias and parser tables list the
 * same types in the same order, and that callers cannot damage them.
 */
#include "console/default_type_parser_defination.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "engine/reflect/decimal.h"

namespace console {
namespace {

using engine::reflect::Decimal;

// What a parser makes of a text: "-" for a refusal, else the value's text.
template <class T>
std::string Show(const std::any& value) {
  // The cast to a reference throws when the stored type is not exactly T, so a byte parser that
  // stored an int would fail here and not pass by printing the same digits.
  const T& v = std::any_cast<const T&>(value);
  // Quotes keep an empty string visible and a string "-" apart from a refusal. The order of
  // branches matters: bool and char16_t also count as unsigned, so they must be handled before
  // that branch. NaN has its own text because its printed sign can vary.
  if constexpr (std::is_same_v<T, std::string>) return "'" + v + "'";
  else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
  else if constexpr (std::is_same_v<T, char16_t>) return "u" + std::to_string(static_cast<int>(v));
  else if constexpr (std::is_same_v<T, Decimal>) return v.ToString();
  else if constexpr (std::is_floating_point_v<T>) return std::isnan(v) ? "nan" : std::to_string(v);
  else if constexpr (std::is_unsigned_v<T>) return std::to_string(static_cast<unsigned long long>(v));
  else return std::to_string(static_cast<long long>(v));
}

struct ParseCase {
  std::string alias;
  std::string text;
  std::string expected;
};

// GoogleTest finds this by argument lookup and uses it to name the case in a failure; without it
// the struct would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.alias << " <- '" << c.text << "'"; }

class DefaultParsers : public testing::TestWithParam<ParseCase> {};

TEST_P(DefaultParsers, ReadTextAsTheAliasedType) {
  std::map<std::type_index, ValueParser> parsers;
  // With a repeated type, emplace would keep the first parser.
  for (auto& [type, parser] : DefaultTypeParserDefination::DefaultTypeParser()) parsers.emplace(type, parser);
  std::optional<std::type_index> type;
  for (auto& [alias, t] : DefaultTypeParserDefination::DefaultTypeAlias())
    if (alias == GetParam().alias) type = t;
  // Stops the case on an unknown alias, before the optional is dereferenced below.
  ASSERT_TRUE(type.has_value());
  // Starts with a value on purpose: a parser that refuses has to clear it, and an empty start
  // would hide one that does not.
  std::any out = 1;
  // at() throws if the alias names a type that has no parser, which also fails the case.
  const bool ok = parsers.at(*type)(GetParam().text, out);
  std::string shown = "-";
  if (ok) {
    const std::type_index t = *type;
    // The type is known only at run time while Show needs it at compile time, so this chain lists
    // the types. One left out would keep "-" and fail its accepting cases.
    if (t == typeid(std::int32_t)) shown = Show<std::int32_t>(out);
    else if (t == typeid(float)) shown = Show<float>(out);
    else if (t == typeid(double)) shown = Show<double>(out);
    else if (t == typeid(bool)) shown = Show<bool>(out);
    else if (t == typeid(std::string)) shown = Show<std::string>(out);
    else if (t == typeid(char16_t)) shown = Show<char16_t>(out);
    else if (t == typeid(std::uint8_t)) shown = Show<std::uint8_t>(out);
    else if (t == typeid(std::int8_t)) shown = Show<std::int8_t>(out);
    else if (t == typeid(std::int16_t)) shown = Show<std::int16_t>(out);
    else if (t == typeid(std::uint16_t)) shown = Show<std::uint16_t>(out);
    else if (t == typeid(std::uint32_t)) shown = Show<std::uint32_t>(out);
    else if (t == typeid(std::int64_t)) shown = Show<std::int64_t>(out);
    else if (t == typeid(std::uint64_t)) shown = Show<std::uint64_t>(out);
    else if (t == typeid(Decimal)) shown = Show<Decimal>(out);
  } else {
    EXPECT_FALSE(out.has_value()) << "a refusal leaves null";
  }
  EXPECT_EQ(shown, GetParam().expected);
}

// Many rows sit at a limit: 2147483647 is an int, one more is refused. 1e40 is too large for float
// and is refused, not turned into infinity. Thousands separators work for float and decimal but
// not for int. A decimal with 29 places is rounded to 28, so the final 89 becomes 9. Spaces around
// numbers and bools are ignored, but " a" is two characters and so no char. The expected text for
// 1e308 is computed because it has 309 digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultParsers,
    testing::Values(
        ParseCase{"int", "42", "42"}, ParseCase{"int", " -7 ", "-7"}, ParseCase{"int", "+3", "3"},
        ParseCase{"int", "3.0", "-"}, ParseCase{"int", "0x10", "-"}, ParseCase{"int", "1,000", "-"},
        ParseCase{"int", "", "-"}, ParseCase{"int", "-", "-"}, ParseCase{"int", "2147483647", "2147483647"},
        ParseCase{"int", "-2147483648", "-2147483648"}, ParseCase{"int", "2147483648", "-"},
        ParseCase{"int", "1 2", "-"}, ParseCase{"int", "\u0661", "-"},
        ParseCase{"byte", "300", "-"}, ParseCase{"byte", "255", "255"}, ParseCase{"sbyte", "-128", "-128"},
        ParseCase{"short", "-32769", "-"}, ParseCase{"ushort", "65535", "65535"},
        ParseCase{"uint", "-1", "-"}, ParseCase{"uint", "-0", "0"}, ParseCase{"uint", "4294967295", "4294967295"},
        ParseCase{"long", "-9223372036854775808", "-9223372036854775808"},
        ParseCase{"ulong", "18446744073709551615", "18446744073709551615"}, ParseCase{"ulong", "18446744073709551616", "-"},
        ParseCase{"float", "1e3", "1000.000000"}, ParseCase{"float", "12.5", "12.500000"},
        ParseCase{"float", " -1,000.5 ", "-1000.500000"}, ParseCase{"float", "1.5E-1", "0.150000"},
        ParseCase{"float", "1e40", "-"}, ParseCase{"float", "1.5e", "-"}, ParseCase{"float", ".5", "0.500000"},
        ParseCase{"float", "NaN", "nan"}, ParseCase{"float", "-Infinity", "-inf"}, ParseCase{"float", "abc", "-"},
        ParseCase{"double", "12.5", "12.500000"}, ParseCase{"double", "1e308", std::to_string(1e308)},
        ParseCase{"double", "1e309", "-"},
        ParseCase{"decimal", "12.5", "12.5"}, ParseCase{"decimal", "1e3", "-"}, ParseCase{"decimal", "5-", "-5"},
        ParseCase{"decimal", "1,234.50", "1234.50"}, ParseCase{"decimal", "79228162514264337593543950335",
                                                              "79228162514264337593543950335"},
        ParseCase{"decimal", "79228162514264337593543950336", "-"},
        ParseCase{"decimal", "0.12345678901234567890123456789", "0.1234567890123456789012345679"},
        ParseCase{"bool", "TRUE", "true"}, ParseCase{"bool", " false ", "false"}, ParseCase{"bool", "yes", "-"},
        ParseCase{"bool", "1", "-"},
        ParseCase{"char", "a", "u97"}, ParseCase{"char", "\u4F60", "u20320"}, ParseCase{"char", "", "-"},
        ParseCase{"char", "ab", "-"}, ParseCase{"char", " a", "-"},
        ParseCase{"string", "any text", "'any text'"}, ParseCase{"string", "", "''"}));

TEST(DefaultParsers, TablesAreFreshAndInTheSameOrder) {
  auto parsers = DefaultTypeParserDefination::DefaultTypeParser();
  auto aliases = DefaultTypeParserDefination::DefaultTypeAlias();
  ASSERT_EQ(parsers.size(), 14u);
  ASSERT_EQ(aliases.size(), 14u);
  // Both sizes are asserted first, so the shared index stays inside both lists.
  for (std::size_t i = 0; i < parsers.size(); ++i) EXPECT_EQ(parsers[i].first, aliases[i].second) << aliases[i].first;
  // Emptying this list must not affect the next call, which still has to return all fourteen
  // entries.
  parsers.clear();
  EXPECT_EQ(DefaultTypeParserDefination::DefaultTypeParser().size(), 14u);
}

}  // namespace
}  // namespace console
