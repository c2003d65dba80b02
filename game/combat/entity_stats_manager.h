#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "game/combat/modified_stats_data.h"
#include "game/core/manager_instances.h"

namespace game {

/// The registry of stat modifiers: every record of "Data/ModifiedStats", loaded once when the
/// manager starts (or earlier, when the buff registry needs them to resolve its hook lists).
class EntityStatsManager : public BoundManager<EntityStatsManager> {
 public:
  static constexpr std::string_view kDataKind = "ModifiedStats";

  /// In load order; records added before the load (tests, tools) stay ahead of the loaded ones.
  std::vector<std::shared_ptr<const ModifiedStatsData>> modifiedStatsDatasList;

  /// The first record with that id, or null. Linear.
  static std::shared_ptr<const ModifiedStatsData> GetModifiedStatsData(std::string_view id);

  void Start() override;
  /// Loads the records once. A file that does not read is logged, naming file and field, and skipped.
  void Load();

 private:
  bool loaded_ = false;
};

}  // namespace game
