#pragma once
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "console/value_parser.h"

namespace console {

/// The built-in parsers and aliases every evaluator starts with: int, float, double, bool, string,
/// char, byte, sbyte, short, ushort, uint, long, ulong, decimal, in this order. Numbers are read in
/// the invariant culture ("." point, "," group separator, "Infinity", "NaN").
class DefaultTypeParserDefination {
 public:
  using ParserTable = std::vector<std::pair<std::type_index, ValueParser>>;
  using AliasTable = std::vector<std::pair<std::string, std::type_index>>;

  /// A new table from type to parser on every call.
  static ParserTable DefaultTypeParser();
  /// A new table from alias to type on every call.
  static AliasTable DefaultTypeAlias();

 private:
  static bool TryParseInt(const std::string& text, std::any& out);
  static bool TryParseFloat(const std::string& text, std::any& out);
  static bool TryParseDouble(const std::string& text, std::any& out);
  static bool TryParseBool(const std::string& text, std::any& out);
  static bool TryParseString(const std::string& text, std::any& out);
  static bool TryParseChar(const std::string& text, std::any& out);
  static bool TryParseByte(const std::string& text, std::any& out);
  static bool TryParseSByte(const std::string& text, std::any& out);
  static bool TryParseShort(const std::string& text, std::any& out);
  static bool TryParseUShort(const std::string& text, std::any& out);
  static bool TryParseUInt(const std::string& text, std::any& out);
  static bool TryParseLong(const std::string& text, std::any& out);
  static bool TryParseULong(const std::string& text, std::any& out);
  static bool TryParseDecimal(const std::string& text, std::any& out);
};

/// Integer form: optional blanks around, an optional sign, ASCII digits, within T's range.
template <class T>
bool ParseIntegerText(std::string_view text, T& out);
/// Floating form of float or double; false beyond the type's range.
template <class T>
bool ParseFloatingText(std::string_view text, T& out);

}  // namespace console
