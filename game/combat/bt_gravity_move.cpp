/*
 * Keeps the slope in movement.direction between steps and turns the bullet to it before gravity
 * bends it for the next step.
 */
#include "game/combat/bt_gravity_move.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_service.h"

namespace game {

namespace {

float WorldGravityY() {
  engine::World* world = engine::World::Current();
  const auto* physics = world ? engine::physics::PhysicsService::Find(*world) : nullptr;
  return physics ? physics->world().gravity().y : 0.0f;
}

}  // namespace

BulletMovement& BT_GravityMove::Move(engine::GameObject& bullet, BulletMovement& movement) const {
  engine::Vec2& d = movement.direction;
  // Applies on the first step only: startY 0.5 with accumulation 1.5 launches at y 0.75, while a y
  // of 1 or more is kept.
  if (movement.elapsedTime <= 0 && d.y < 1) d.y = startY * movement.accumulation;
  const float dt = StepTime();
  movement.elapsedTime += dt;
  bullet.SetRotation(std::atan2(d.y, d.x) * kRadToDeg);
  d.y += WorldGravityY() * gravity * dt;
  d.y = std::clamp(d.y, -direction.y, direction.y);
  // An x of 0 has no side to keep and stays 0.
  if (d.x < 0) d.x = -direction.x;
  else if (d.x > 0) d.x = direction.x;
  MoveAlongHeading(bullet, movement);
  return movement;
}

}  // namespace game
