#pragma once
#include <optional>
#include <string>

namespace console {

/// Marks a static field or property as a console variable, read and written as `@name`. Every
/// variable registered this way has no tag and the description "property has no description".
struct CommandPropertyAttribute {
  CommandPropertyAttribute() = default;
  explicit CommandPropertyAttribute(std::string name) : Name(std::move(name)) {}

  /// The variable's name; none: the member's own name.
  std::optional<std::string> Name;
  std::optional<std::string> Tag;
  std::string Desc = "property has no description";
};

}  // namespace console
