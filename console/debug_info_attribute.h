#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"

namespace console {

/// Marks a field or property for debug dumps: the row label (the member's name when empty) and
/// the row colour. Attached to a reflected member as a Mark: `.Field("hp", &T::hp, {DebugInfoAttribute("hp")})`.
struct DebugInfoAttribute {
  static constexpr const char* kMarkName = "DebugInfo";

  DebugInfoAttribute() = default;
  explicit DebugInfoAttribute(std::string key, std::string color = "#ffffff")
      : Key(std::move(key)), Color(std::move(color)) {}

  operator engine::reflect::Mark() const { return {kMarkName, {Key, Color}}; }
  /// The attribute among a member's marks, if there is one.
  static std::optional<DebugInfoAttribute> Find(const std::vector<engine::reflect::Mark>& marks);

  std::string Key;
  std::string Color = "#ffffff";
};

/// Marks a type whose values are dumped member by member when they appear inside another dump.
struct DebugObjectAttribute {
  static constexpr const char* kMarkName = "DebugObject";

  DebugObjectAttribute() = default;
  explicit DebugObjectAttribute(std::string title) : Title(std::move(title)) {}

  operator engine::reflect::Mark() const {
    return Title ? engine::reflect::Mark{kMarkName, {*Title}} : engine::reflect::Mark{kMarkName, {}};
  }

  std::optional<std::string> Title;
};

}  // namespace console
