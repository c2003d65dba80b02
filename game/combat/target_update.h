#pragma once
#include "engine/bt/shared_variable.h"
#include "engine/bt/task.h"
#include "game/combat/factions_type.h"

namespace game {

/// Hunts a faction: follows the highest threat every 0.5 s, and every 2 s gives an enemy that
/// every player has left more than 48 away back to the director, refunding its cost. Always
/// running.
class TargetUpdate : public engine::bt::ActionTask {
 public:
  static constexpr float kUpdateInterval = 0.5f;
  static constexpr float kRecycleInterval = 2.0f;
  static constexpr float kRecycleDistance = 48.0f;
  /// How far the faction search reaches.
  static constexpr float kSearchDistance = 100.0f;

  engine::bt::Shared<engine::Handle<engine::GameObject>> target;
  FactionsType factionsType = FactionsType::Friendly;
  bool isRecycle = true;
  float updateTimer = 0;
  float recycleTimer = 0;

  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

 private:
  void Reload();
  void Recycle();
};

}  // namespace game
