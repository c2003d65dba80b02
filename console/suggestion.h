#pragma once
#include <string>

namespace console {

/// One entry of the suggestion panel: the text that replaces the partial word (UTF-8) and the
/// text shown beside it.
struct Suggestion {
  Suggestion(std::string primary, std::string description = {})
      : primary(std::move(primary)), description(std::move(description)) {}

  /// The primary alone, or primary + " :" + description.
  std::string ToString() const { return description.empty() ? primary : primary + " :" + description; }

  bool operator==(const Suggestion&) const = default;

  std::string primary;
  std::string description;
};

}  // namespace console
