#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/physics_ids.h"
#include "engine/core/math.h"

namespace engine::physics {

enum class ContactPhase { Enter, Stay, Exit };

/// One touching pair of colliders in one step, from the set of touching pairs kept after each
/// step (not from Box2D's begin/end callbacks), so a pair always goes Enter, Stay..., Exit.
struct ContactEvent {
  ContactPhase phase = ContactPhase::Enter;
  /// Either collider is a trigger: no points, no response.
  bool trigger = false;
  ColliderId a, b;
  std::uint64_t ownerA = 0, ownerB = 0;
  /// World contact points of a collision (empty for triggers and on Exit).
  std::vector<Vec2> points;
  /// Collision normal, from a toward b.
  Vec2 normal;
  /// Velocity of b relative to a at the step's end.
  Vec2 relativeVelocity;
};

}  // namespace engine::physics
