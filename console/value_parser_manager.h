#pragma once
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "console/default_type_parser_defination.h"
#include "console/value_parser.h"

namespace console {

/// A set of value parsers by produced type, and the aliases that name those types in conversions.
class ValueParserManager {
 public:
  ValueParserManager() = default;
  ValueParserManager(const DefaultTypeParserDefination::ParserTable& parsers,
                     const DefaultTypeParserDefination::AliasTable& typeAlias);

  /// Sets the type's parser and points the alias at the type (both added or replaced).
  void RegisterParser(std::type_index type, ValueParser parser, const std::string& typeAlias);
  /// The answer of the parser registered for exactly that type; false without one.
  bool TryParse(std::type_index type, const std::string& text, std::any& value) const;
  /// As TryParse, but a parser that throws counts as a failed parse.
  bool TryParseSafe(std::type_index type, const std::string& text, std::any& value) const;
  std::optional<std::type_index> QueryType(const std::string& alias) const;

 private:
  std::unordered_map<std::type_index, ValueParser> parsers;
  std::unordered_map<std::string, std::type_index> typeAlias;
};

}  // namespace console
