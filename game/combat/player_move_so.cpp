/*
 * Turns a JSON movement record into tuning ready for use. LoadPlayerMoveSO reads records through
 * the fields that Register lists and passes just the requested one, with the world's gravity, to
 * Derive, which checks it and computes gravity, jump impulse and run rates. Register must have run
 * on the world's registry first, or the type lookup finds nothing and the load returns null.
 */
#include "game/combat/player_move_so.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_service.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"
#include "game/combat/record_files.h"

namespace game {
namespace {

constexpr std::string_view kDataKind = "PlayerMove";

void RequireNonZero(float value, const char* field, engine::reflect::ReadContext& ctx) {
  if (value != 0) return;
  // A named object, so the field name is still in force when Fail runs; an unnamed temporary would
  // end before it.
  engine::reflect::ReadContext::Scope scope(ctx, field);
  ctx.Fail("must not be 0 (the movement divides by it)");
}

void RequireRange(float value, float lo, float hi, const char* field, engine::reflect::ReadContext& ctx) {
  // Both ends count as inside. A NaN fails too, since neither comparison holds for it.
  if (value >= lo && value <= hi) return;
  engine::reflect::ReadContext::Scope scope(ctx, field);
  ctx.Fail(fmt::format("{} is outside {} to {}", value, lo, hi));
}

}  // namespace

void PlayerMoveSO::Derive(float worldGravityY, engine::reflect::ReadContext& ctx) {
  RequireNonZero(runMaxSpeed, "runMaxSpeed", ctx);
  RequireNonZero(jumpTimeToApex, "jumpTimeToApex", ctx);
  RequireNonZero(worldGravityY, "gravity", ctx);
  RequireRange(accelInAir, 0, 1, "accelInAir", ctx);
  RequireRange(deccelInAir, 0, 1, "deccelInAir", ctx);
  RequireRange(jumpHangGravityMult, 0, 1, "jumpHangGravityMult", ctx);
  RequireRange(coyoteTime, 0.01f, 0.5f, "coyoteTime", ctx);
  RequireRange(jumpInputBufferTime, 0.01f, 0.5f, "jumpInputBufferTime", ctx);

  // Constant-gravity motion solved for the entered height and time: height 3 and apex time 0.5
  // give -6 / 0.25 = -24. With world gravity -10 the scale is 2.4, and the take-off speed below is
  // 24 * 0.5 = 12.
  gravityStrength = -(2 * jumpHeight) / (jumpTimeToApex * jumpTimeToApex);
  gravityScale = gravityStrength / worldGravityY;
  jumpForce = std::abs(gravityStrength) * jumpTimeToApex;
  // The rates come from the values as entered; only then are those clamped.
  runAccelAmount = 50 * runAcceleration / runMaxSpeed;
  // With runMaxSpeed 10 and an entered value of 20 the rate is 100; clamping first would cut the
  // 20 to 10 and halve the rate.
  runDeccelAmount = 50 * runDecceleration / runMaxSpeed;
  // The outer max wins, so the result is at least 0.01 even when runMaxSpeed is smaller.
  runAcceleration = std::max(std::min(runAcceleration, runMaxSpeed), 0.01f);
  runDecceleration = std::max(std::min(runDecceleration, runMaxSpeed), 0.01f);
}

void PlayerMoveSO::Register(engine::reflect::Registry& registry) {
  // The five derived fields have no entry, which leaves Derive as their source. A new tunable
  // needs a line here to be read.
  registry.Record<PlayerMoveSO>("PlayerMoveSO", "game.PlayerMoveSO")
      .Field("id", &PlayerMoveSO::id)
      .Field("entityLayer", &PlayerMoveSO::entityLayer)
      .Field("groundLayer", &PlayerMoveSO::groundLayer)
      .Field("fallGravityMult", &PlayerMoveSO::fallGravityMult)
      .Field("maxFallSpeed", &PlayerMoveSO::maxFallSpeed)
      .Field("fastFallGravityMult", &PlayerMoveSO::fastFallGravityMult)
      .Field("maxFastFallSpeed", &PlayerMoveSO::maxFastFallSpeed)
      .Field("maxUpSpeed", &PlayerMoveSO::maxUpSpeed)
      .Field("runMaxSpeed", &PlayerMoveSO::runMaxSpeed)
      .Field("runAcceleration", &PlayerMoveSO::runAcceleration)
      .Field("runDecceleration", &PlayerMoveSO::runDecceleration)
      .Field("slopeMaxAngle", &PlayerMoveSO::slopeMaxAngle)
      .Field("accelInAir", &PlayerMoveSO::accelInAir)
      .Field("deccelInAir", &PlayerMoveSO::deccelInAir)
      .Field("doConserveMomentum", &PlayerMoveSO::doConserveMomentum)
      .Field("noFriction", &PlayerMoveSO::noFriction)
      .Field("angleFriction", &PlayerMoveSO::angleFriction)
      .Field("jumpEffect", &PlayerMoveSO::jumpEffect)
      .Field("jumpAudioClip", &PlayerMoveSO::jumpAudioClip)
      .Field("jumpHeight", &PlayerMoveSO::jumpHeight)
      .Field("jumpTimeToApex", &PlayerMoveSO::jumpTimeToApex)
      .Field("jumpCutGravityMult", &PlayerMoveSO::jumpCutGravityMult)
      .Field("jumpHangGravityMult", &PlayerMoveSO::jumpHangGravityMult)
      .Field("jumpHangTimeThreshold", &PlayerMoveSO::jumpHangTimeThreshold)
      .Field("jumpHangAccelerationMult", &PlayerMoveSO::jumpHangAccelerationMult)
      .Field("jumpHangMaxSpeedMult", &PlayerMoveSO::jumpHangMaxSpeedMult)
      .Field("coyoteTime", &PlayerMoveSO::coyoteTime)
      .Field("jumpInputBufferTime", &PlayerMoveSO::jumpInputBufferTime);
}

std::shared_ptr<const PlayerMoveSO> LoadPlayerMoveSO(engine::World& world, std::string_view id) {
  auto* physics = engine::physics::PhysicsService::Find(world);
  // Without a physics service gravity counts as 0, which Derive reports as a failure of the
  // requested record.
  const float gravityY = physics ? physics->world().gravity().y : 0.0f;
  const engine::reflect::Registry& registry = world.registry();
  const auto* type = registry.Get<PlayerMoveSO>();
  if (!type) {
    engine::LogError("[PlayerMove] the record type is not registered");
    return nullptr;
  }
  auto loaded = LoadRecordFiles<PlayerMoveSO>(
      world, kDataKind, "PlayerMove",
      [&](const nlohmann::ordered_json& json, PlayerMoveSO& record, engine::reflect::ReadContext& ctx) {
        // Must come before the id test below, because this call fills record.id.
        registry.ReadFields(*type, &record, json, ctx);
        // Only the record asked for: a bad neighbour is not this character's fault.
        if (record.id == id) record.Derive(gravityY, ctx);
      });
  // The neighbours were read but not derived, so their gravity and rates are still 0 and they must
  // not be returned. If several records share the id, the first one loaded wins.
  std::erase_if(loaded, [&](const auto& r) { return r->id != id; });
  if (loaded.empty()) {
    engine::LogError("[PlayerMove] no movement record \"{}\" in Data/{}", id, kDataKind);
    return nullptr;
  }
  return loaded.front();
}

}  // namespace game
