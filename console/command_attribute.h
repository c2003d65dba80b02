#pragma once
#include <optional>
#include <string>

namespace console {

/// Marks a static function as a console command (see CommandTypeBuilder::Command).
struct CommandAttribute {
  CommandAttribute() = default;
  explicit CommandAttribute(std::string name) : Name(std::move(name)) {}

  /// The command's name in the language; none: the method's own name.
  std::optional<std::string> Name;
  /// Shown beside the name in suggestions.
  std::string Desc = "command has no description";
  /// Group word for tag-filtered command queries.
  std::optional<std::string> Tag;
};

}  // namespace console
