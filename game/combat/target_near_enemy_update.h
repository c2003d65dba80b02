#pragma once
#include "engine/bt/shared_variable.h"
#include "engine/bt/task.h"
#include "game/combat/factions_type.h"

namespace game {

/// Locks on to the nearest object of a faction every 0.5 s: a new target replaces every earlier
/// attacker in the threat list, and the enemy turns to face it. Always running.
class TargetNearEnemyUpdate : public engine::bt::ActionTask {
 public:
  static constexpr float kUpdateInterval = 0.5f;
  /// The threat a new lock-on target is entered with, above any earlier attacker.
  static constexpr float kLockOnThreat = 99999.0f;

  engine::bt::Shared<engine::Handle<engine::GameObject>> target;
  FactionsType factionsType = FactionsType::Friendly;
  float distance = 24;
  float updateTimer = 0;

  void OnStart() override { Reload(); }
  engine::bt::TaskStatus OnUpdate() override;

 private:
  void Reload();
};

}  // namespace game
