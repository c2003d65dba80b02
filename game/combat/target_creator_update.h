#pragma once
#include "engine/bt/shared_variable.h"
#include "engine/bt/task.h"
#include "engine/core/math.h"

namespace game {

/// Keeps a summon on its creator: the creator is its target, and every 4 s a summon that the
/// nearest player has left more than `distance` away teleports to a free spot within 10 of the
/// creator. Always running.
class TargetCreatorUpdate : public engine::bt::ActionTask {
 public:
  static constexpr float kUpdateInterval = 0.5f;
  static constexpr float kTeleportInterval = 4.0f;
  /// The threat the creator is entered with, so the summon never turns on it for another.
  static constexpr float kCreatorThreat = 1e9f;
  static constexpr int kTeleportAttempts = 11;
  /// Candidate draws in one attempt; an attempt that reaches it fails.
  static constexpr int kDrawsPerAttempt = 30;
  /// How far from the creator a teleport lands at most.
  static constexpr float kTeleportRadius = 10.0f;

  engine::bt::Shared<engine::Handle<engine::GameObject>> target;
  bool isTeleport = true;
  float size = 2;       ///< clearance radius of a teleport point
  float distance = 32;  ///< teleport threshold, to the nearest player
  float updateTimer = 0;
  float TeleportTimer = 0;

  void OnStart() override { Reload(); }
  engine::bt::TaskStatus OnUpdate() override;

 private:
  void Reload();
  void Teleport();
  /// A point within kTeleportRadius of `center` whose circle of `size` is clear of the
  /// director's ground layer, in at most kDrawsPerAttempt draws; false when none was found.
  bool DrawClearPoint(engine::Vec2 center, engine::Vec2& point) const;
};

}  // namespace game
