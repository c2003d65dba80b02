#pragma once
#include <optional>
#include <string>
#include <typeindex>

namespace console {

/// Marks a static function with the ValueParser signature as the parser of a type.
struct CommandValueParserAttribute {
  explicit CommandValueParserAttribute(std::type_index type, std::optional<std::string> alias = {})
      : type(type), Alias(std::move(alias)) {}

  /// The type the parser produces.
  std::type_index type;
  /// The name of the type in conversions; none: the type's short name.
  std::optional<std::string> Alias;
};

}  // namespace console
