#pragma once
#include <string>

#include "game/combat/modified_stats.h"

namespace engine::reflect {
class Registry;
}  // namespace engine::reflect

namespace game {

/// One spreadsheet row of a stat modifier (`ModifiedStatsData`) holding a single entry: its
/// `key`, `statsType` and `expression`, and the entry's stat block as the text `modifiedStats`.
/// Unlike the other rows, no field is marked.
struct ModifiedStatsDataEntity {
  std::string id;
  std::string statsName;
  bool isForever = false;
  std::string duration = "0";
  std::string key;
  ModifiedStatsType statsType = ModifiedStatsType::Float;
  std::string expression;
  std::string modifiedStats;

  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
