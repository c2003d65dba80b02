/*
 * Keeps parsers by exact type and aliases by name in two separate maps. A caller turns an alias
 * into a type with QueryType, then parses text for that type with TryParse or TryParseSafe.
 */
#include "console/value_parser_manager.h"


namespace console {

ValueParserManager::ValueParserManager(const DefaultTypeParserDefination::ParserTable& parsers,
                                       const DefaultTypeParserDefination::AliasTable& typeAlias) {
  for (const auto& [type, parser] : parsers) this->parsers.insert_or_assign(type, parser);
  for (const auto& [alias, type] : typeAlias) this->typeAlias.insert_or_assign(alias, type);
}

// Aliases given earlier for the same type stay in place and now lead to the new parser.
void ValueParserManager::RegisterParser(std::type_index type, ValueParser parser, const std::string& alias) {
  parsers.insert_or_assign(type, std::move(parser));
  typeAlias.insert_or_assign(alias, type);
}

bool ValueParserManager::TryParse(std::type_index type, const std::string& text, std::any& value) const {
  value.reset();
  auto it = parsers.find(type);
  // An empty std::function counts as no parser, since calling it would throw
  // std::bad_function_call.
  if (it == parsers.end() || !it->second) return false;
  const bool ok = it->second(text, value);
  // Drops whatever a failing parser left behind.
  if (!ok) value.reset();
  return ok;
}

bool ValueParserManager::TryParseSafe(std::type_index type, const std::string& text, std::any& value) const {
  try {
    return TryParse(type, text, value);
  } catch (...) {  // a game parser may throw anything; that is a failed parse
    value.reset();
    return false;
  }
}

std::optional<std::type_index> ValueParserManager::QueryType(const std::string& alias) const {
  auto it = typeAlias.find(alias);
  if (it == typeAlias.end()) return std::nullopt;
  return it->second;
}

}  // namespace console
