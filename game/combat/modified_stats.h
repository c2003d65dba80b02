#pragma once
#include <cstdint>
#include <string>

#include "game/combat/entity_stats.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// Which modifier map an entry writes into.
enum class ModifiedStatsType : std::int32_t {
  Float = 0,    ///< `modifiedStats`: flat values
  Percent = 1,  ///< `modifiedPercentStats`: percentages of `totalStats`
};

/// One entry of a modifier: a stat block stored under `key` in the target's map of its type.
/// A second modifier writing the same key replaces the first one's block.
struct ModifiedStats {
  std::string key;
  ModifiedStatsType statsType = ModifiedStatsType::Float;
  /// When not empty, its value replaces every field of the block above 0, and the other fields
  /// become 0: the block then only names the stats it changes.
  std::string expression;
  EntityStats entityStats;

  /// Registers the enum and the record.
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
