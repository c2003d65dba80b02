#pragma once
#include <string>
#include <vector>

#include "game/combat/base_action_module.h"
#include "game/combat/modified_stats.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// An authored stat modifier, from "Data/ModifiedStats"; also an action module, so a hook list
/// can apply one. Skill clips make them at run time ("SyncCreateModifiedStats").
class ModifiedStatsData : public BaseActionModule {
 public:
  std::string id;         ///< registry key, and the identity of the active modifier on an entity
  std::string statsName;  ///< display name only
  bool isForever = false;
  std::string duration = "0";  ///< expression text, seconds, evaluated with the target as context
  std::vector<ModifiedStats> modifiedStats;

  /// Asks each target's owner to add this modifier ("SyncAddModifiedStats" to all on the target's
  /// view with the buff's id, or "" without a buff). A target without a view, or offline or with
  /// no room to send through, is handed the modifier here when it is owned here. Targets without
  /// an Entity are skipped.
  void Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const BuffInfo* buffInfo,
             DamageInfo* damageInfo) const override;

  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
