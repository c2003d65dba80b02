#pragma once
#include <optional>
#include <string>
#include <typeindex>

namespace engine::reflect {
class Registry;
}

namespace console {

/// What kind of name the caret is in.
enum class SuggestionType : std::int32_t { None = 0, Variable = 1, Member = 2, Command = 3 };

/// The auto-complete's verdict: the kind of suggestion wanted and the partial word typed so far;
/// for members, the type whose members are wanted.
struct SuggestionQuery {
  static SuggestionQuery None() { return {}; }

  /// "Variable -> \"pl\"", "Member -> \"Vector3.x\"", "Command -> \"ad\"" or "No Suggestions".
  std::string ToString(const engine::reflect::Registry& registry) const;

  bool operator==(const SuggestionQuery&) const = default;

  SuggestionType suggestionType = SuggestionType::None;
  std::u16string queryStr;
  std::optional<std::type_index> queryType;
};

}  // namespace console
