#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/net/value.h"

namespace game {

class BuffHandler;

/// One buff as the entity's state sync carries it: the list [buff, stack], the buff named by
/// BuffManager::BuffRef. The copy takes the icon order and everything else from its own
/// registry's definition.
struct SyncBuffInfo {
  std::string id;
  std::int32_t stack = 0;

  engine::net::Value ToValue() const;
  /// None, with the reason in `error`, for a value that is not such a list, names no buff id
  /// or whose stack is not a 32-bit integer.
  static std::optional<SyncBuffInfo> FromValue(const engine::net::Value& value, std::string& error);

  /// The position a buff map's key names, or none for a key that is no decimal number.
  static std::optional<std::size_t> Position(const std::string& key);
  /// The buff map of the state sync: key = the buff's position in the list as decimal text.
  static engine::net::ValueMap BuildBuffMap(const BuffHandler& buffs);
  /// Replaces the handler's list with display copies (no creator, no target, no hooks run) in
  /// position order. A copy of an id the registry lacks has no definition. Entries that are not
  /// such lists, or under a key that is not a position, are skipped; returns how many.
  static int ApplyBuffMap(BuffHandler& buffs, const engine::net::ValueMap& map);
};

}  // namespace game
