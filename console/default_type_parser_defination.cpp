/*
 * Turns console text into typed values: one table maps a type to its parser, the other an alias to
 * its type. A TryParse method either hands its text to a shared text parser, which trims, reads
 * and range-checks it, or does the conversion itself. Success puts a value of exactly the table's
 * type into out and returns true; failure leaves out empty. The two text parsers can also be
 * called directly, and they leave their output untouched on failure.
 */
#include "console/default_type_parser_defination.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "console/unicode.h"
#include "engine/reflect/decimal.h"

namespace console {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Shared ending of the parsers that can fail: out holds either a T or nothing, so a value from an
// earlier attempt cannot survive a failure.
template <class T>
bool Store(bool ok, const T& value, std::any& out) {
  if (ok) out = value;
  else out.reset();
  return ok;
}

}  // namespace

template <class T>
bool ParseIntegerText(std::string_view text, T& out) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // Magnitude in the widest unsigned type, then range-checked against T.
  std::uint64_t magnitude = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, magnitude);
  // from_chars takes no sign for an unsigned type and skips no blanks, so "+-5", "- 5" and "12x"
  // are refused along with magnitudes above 64 bits.
  if (ec != std::errc() || ptr != end) return false;
  if (negative) {
    if constexpr (std::is_unsigned_v<T>) {
      // "-0" is a valid unsigned value; any other negative is out of range.
      if (magnitude != 0) return false;
      out = 0;
      return true;
    } else {
      // The negative range reaches one further than the positive: for int8 the limit is 128, so
      // "-128" passes and "-129" fails.
      const auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
      if (magnitude > limit) return false;
      // The lowest value is picked by name because for int64 its magnitude does not fit the signed
      // type, and negating it would overflow.
      out = magnitude == limit ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<std::int64_t>(magnitude));
      return true;
    }
  }
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
  out = static_cast<T>(magnitude);
  return true;
}

template <class T>
bool ParseFloatingText(std::string_view text, T& out) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (EqualsIgnoreCase(text, "Infinity") || text == "\u221E") {
    out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return true;
  }
  if (EqualsIgnoreCase(text, "NaN")) {
    out = std::numeric_limits<T>::quiet_NaN();
    return true;
  }
  // Group separators may stand between the digits before the point; they carry no value.
  std::string digits;
  digits.reserve(text.size());
  bool seenPoint = false, seenExponent = false, seenDigit = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      digits.push_back(c);
    } else if (c == ',' && !seenPoint && !seenExponent && seenDigit) {
      // Where separators stand among the digits is not checked, so "1,5" reads as 15; one before
      // the first digit or after the point or exponent is refused.
      continue;
    } else if (c == '.' && !seenPoint && !seenExponent) {
      seenPoint = true;
      digits.push_back(c);
    } else if ((c == 'e' || c == 'E') && !seenExponent && seenDigit) {
      seenExponent = true;
      digits.push_back('e');
      // The sign is taken together with the exponent letter; a sign met anywhere else falls to the
      // refusal below.
      if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) digits.push_back(text[++i]);
    } else {
      return false;
    }
  }
  if (!seenDigit) return false;
  T value{};
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value, std::chars_format::general);
  // "1e" passes the loop but leaves the e unread, so ptr stops short of end; "1e39" as a float is
  // beyond the range and is refused too.
  if (ec != std::errc() || ptr != end || std::isinf(value)) return false;
  out = negative ? -value : value;
  return true;
}

namespace {

template <class T>
bool ParseInteger(const std::string& text, std::any& out) {
  T value{};
  const bool ok = ParseIntegerText(text, value);
  return Store(ok, value, out);
}

}  // namespace

// The template bodies live in this file, so callers in other files depend on the instantiations
// named here; ParseFloats in the example commands uses the float one.
template bool ParseIntegerText<std::int32_t>(std::string_view, std::int32_t&);
template bool ParseIntegerText<std::int64_t>(std::string_view, std::int64_t&);
template bool ParseFloatingText<float>(std::string_view, float&);

DefaultTypeParserDefination::ParserTable DefaultTypeParserDefination::DefaultTypeParser() {
  return {
      {typeid(std::int32_t), &TryParseInt},   {typeid(float), &TryParseFloat},
      {typeid(double), &TryParseDouble},      {typeid(bool), &TryParseBool},
      {typeid(std::string), &TryParseString}, {typeid(char16_t), &TryParseChar},
      {typeid(std::uint8_t), &TryParseByte},  {typeid(std::int8_t), &TryParseSByte},
      {typeid(std::int16_t), &TryParseShort}, {typeid(std::uint16_t), &TryParseUShort},
      {typeid(std::uint32_t), &TryParseUInt}, {typeid(std::int64_t), &TryParseLong},
      {typeid(std::uint64_t), &TryParseULong}, {typeid(engine::reflect::Decimal), &TryParseDecimal},
  };
}

// Every alias points at a type that has an entry in the parser table; keep the two in step when
// adding one.
DefaultTypeParserDefination::AliasTable DefaultTypeParserDefination::DefaultTypeAlias() {
  return {
      {"int", typeid(std::int32_t)},   {"float", typeid(float)},       {"double", typeid(double)},
      {"bool", typeid(bool)},          {"string", typeid(std::string)}, {"char", typeid(char16_t)},
      {"byte", typeid(std::uint8_t)},  {"sbyte", typeid(std::int8_t)}, {"short", typeid(std::int16_t)},
      {"ushort", typeid(std::uint16_t)}, {"uint", typeid(std::uint32_t)}, {"long", typeid(std::int64_t)},
      {"ulong", typeid(std::uint64_t)}, {"decimal", typeid(engine::reflect::Decimal)},
  };
}

bool DefaultTypeParserDefination::TryParseInt(const std::string& text, std::any& out) { return ParseInteger<std::int32_t>(text, out); }
// "300" is refused and out emptied, rather than wrapped to 44.
bool DefaultTypeParserDefination::TryParseByte(const std::string& text, std::any& out) { return ParseInteger<std::uint8_t>(text, out); }
bool DefaultTypeParserDefination::TryParseSByte(const std::string& text, std::any& out) { return ParseInteger<std::int8_t>(text, out); }
bool DefaultTypeParserDefination::TryParseShort(const std::string& text, std::any& out) { return ParseInteger<std::int16_t>(text, out); }
bool DefaultTypeParserDefination::TryParseUShort(const std::string& text, std::any& out) { return ParseInteger<std::uint16_t>(text, out); }
bool DefaultTypeParserDefination::TryParseUInt(const std::string& text, std::any& out) { return ParseInteger<std::uint32_t>(text, out); }
bool DefaultTypeParserDefination::TryParseLong(const std::string& text, std::any& out) { return ParseInteger<std::int64_t>(text, out); }
bool DefaultTypeParserDefination::TryParseULong(const std::string& text, std::any& out) { return ParseInteger<std::uint64_t>(text, out); }

bool DefaultTypeParserDefination::TryParseFloat(const std::string& text, std::any& out) {
  float value = 0;
  const bool ok = ParseFloatingText(text, value);
  return Store(ok, value, out);
}

bool DefaultTypeParserDefination::TryParseDouble(const std::string& text, std::any& out) {
  double value = 0;
  const bool ok = ParseFloatingText(text, value);
  return Store(ok, value, out);
}

// Accepts the two words in any letter case with blanks around them; "1" and "0" are refused.
bool DefaultTypeParserDefination::TryParseBool(const std::string& text, std::any& out) {
  const std::string_view word = Trim(text);
  if (EqualsIgnoreCase(word, "true")) return Store(true, true, out);
  if (EqualsIgnoreCase(word, "false")) return Store(true, false, out);
  return Store(false, false, out);
}

bool DefaultTypeParserDefination::TryParseString(const std::string& text, std::any& out) {
  out = text;
  return true;
}

bool DefaultTypeParserDefination::TryParseChar(const std::string& text, std::any& out) {
  const std::u16string units = ToUtf16(text);
  // Exactly one UTF-16 unit is required, so empty text fails, and so does a character beyond
  // U+FFFF, which takes two. Nothing is trimmed: a single blank is a valid char. Arguments are
  // evaluated before Store looks at the flag, hence the guard around units[0].
  return Store(units.size() == 1, units.empty() ? u'\0' : units[0], out);
}

bool DefaultTypeParserDefination::TryParseDecimal(const std::string& text, std::any& out) {
  const std::optional<engine::reflect::Decimal> value = engine::reflect::Decimal::Parse(text);
  // The default Decimal only fills the argument; Store discards it when parsing failed.
  return Store(value.has_value(), value.value_or(engine::reflect::Decimal()), out);
}

}  // namespace console
