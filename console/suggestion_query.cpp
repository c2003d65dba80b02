/*
 * Formats a suggestion query as one line of text, with the partial word converted to UTF-8 and
 * quoted but not escaped.
 */
#include "console/suggestion_query.h"

#include "console/unicode.h"
#include "engine/reflect/registry.h"

namespace console {

std::string SuggestionQuery::ToString(const engine::reflect::Registry& registry) const {
  switch (suggestionType) {
    case SuggestionType::Variable: return "Variable -> \"" + ToUtf8(queryStr) + "\"";
    case SuggestionType::Member:
      // Without queryType the type name is empty: for "x" the text is Member -> ".x".
      return "Member -> \"" + (queryType ? registry.ShortName(*queryType) : std::string()) + "." + ToUtf8(queryStr) +
             "\"";
    case SuggestionType::Command: return "Command -> \"" + ToUtf8(queryStr) + "\"";
    case SuggestionType::None: break;
  }
  return "No Suggestions";
}

}  // namespace console
