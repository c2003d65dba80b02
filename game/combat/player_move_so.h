#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/physics/collider_shape.h"
#include "game/combat/effect_type.h"

namespace engine {
class World;
namespace reflect {
class Registry;
struct ReadContext;
}  // namespace reflect
}  // namespace engine

namespace game {

/// The movement tuning of a player character, from "Data/PlayerMove" (found by `id`). Speeds in
/// units/s, times in s, multipliers of the base gravity scale. The derived fields are computed
/// when the record loads and never read from the file.
struct PlayerMoveSO {
  std::string id;
  std::uint32_t entityLayer = 0;  ///< read by the walking enemies, not by the player's movement
  std::uint32_t groundLayer = 0;  ///< ground box, slope rays and ground ray
  float gravityStrength = 0;      ///< derived: -2 jumpHeight / jumpTimeToApex^2
  float gravityScale = 0;         ///< derived: gravityStrength / world gravity y
  float fallGravityMult = 1;
  float maxFallSpeed = 0;
  float fastFallGravityMult = 1;
  float maxFastFallSpeed = 0;
  float maxUpSpeed = 0;
  float runMaxSpeed = 0;
  float runAcceleration = 0;
  float runAccelAmount = 0;  ///< derived: 50 runAcceleration / runMaxSpeed
  float runDecceleration = 0;
  float runDeccelAmount = 0;  ///< derived: 50 runDecceleration / runMaxSpeed
  float slopeMaxAngle = 60;   ///< degrees
  float accelInAir = 1;       ///< 0 to 1
  float deccelInAir = 1;      ///< 0 to 1
  bool doConserveMomentum = true;
  engine::physics::PhysicsMaterial noFriction{0, 0};     ///< moving, or off a slope
  engine::physics::PhysicsMaterial angleFriction{1, 0};  ///< standing still on a slope
  EffectType jumpEffect = EffectType::EntityJump;
  std::string jumpAudioClip;  ///< effect sound name
  float jumpHeight = 0;
  float jumpTimeToApex = 0;
  float jumpForce = 0;  ///< derived: |gravityStrength| jumpTimeToApex, an impulse per kg
  float jumpCutGravityMult = 1;
  float jumpHangGravityMult = 1;  ///< 0 to 1
  float jumpHangTimeThreshold = 0;
  float jumpHangAccelerationMult = 1;
  float jumpHangMaxSpeedMult = 1;
  float coyoteTime = 0.1f;           ///< 0.01 to 0.5
  float jumpInputBufferTime = 0.1f;  ///< 0.01 to 0.5

  /// Checks the ranges and fills the derived fields, in this order: gravityStrength,
  /// gravityScale, jumpForce, the two rates from the entered acceleration and deceleration, and
  /// last those two clamped to [0.01, runMaxSpeed]. A zero runMaxSpeed, jumpTimeToApex or
  /// `worldGravityY`, or a value out of its range, fails `ctx` naming the field.
  void Derive(float worldGravityY, engine::reflect::ReadContext& ctx);

  static void Register(engine::reflect::Registry& registry);
};

/// The record of "Data/PlayerMove" with that id, read and derived against the World's physics
/// gravity; null, with one log line, when it is missing or does not load. Reads the folder.
std::shared_ptr<const PlayerMoveSO> LoadPlayerMoveSO(engine::World& world, std::string_view id);

}  // namespace game
