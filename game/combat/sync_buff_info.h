#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/net/value.h"

namespace game {

class BuffHandler;

/// One buff as the entity's state sync carries it: JSON text {"id", "stack", "priority"}, the
/// priority being the definition's `iconPriority` (the order of the icons), not its list priority.
struct SyncBuffInfo {
  std::string id;
  std::int32_t stack = 0;
  std::int32_t priority = 0;

  std::string ToJson() const;
  /// None, with the reason in `error`, for text that is not such an object or whose stack or
  /// priority is not a 32-bit integer.
  static std::optional<SyncBuffInfo> FromJson(const std::string& json, std::string& error);

  /// The position a buff map's key names, or none for a key that is no decimal number.
  static std::optional<std::size_t> Position(const std::string& key);
  /// The buff map of the state sync: key = the buff's position in the list as decimal text.
  static engine::net::ValueMap BuildBuffMap(const BuffHandler& buffs);
  /// Replaces the handler's list with display copies (no creator, no target, no hooks run) in
  /// position order. A copy of an id the registry lacks has no definition. Entries that are not
  /// text, not such JSON, or under a key that is not a position are skipped; returns how many.
  static int ApplyBuffMap(BuffHandler& buffs, const engine::net::ValueMap& map);
};

}  // namespace game
