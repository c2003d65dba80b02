/*
 * Reads and registers the bullet movement strategies and gives them the helpers they share. An
 * authored strategy's type name is looked up in a table of kinds, whose entry reads the fields
 * into the matching class. The helpers take the bullet and its movement state as arguments and
 * keep nothing between calls. Motion goes through the bullet's world pose and the current World's
 * fixed step, while the lookups turn missing or dying objects into null for the caller to test.
 */
#include "game/combat/bullet_tween.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/bt_adsorb_bullet_move.h"
#include "game/combat/bt_boss1_collide_move.h"
#include "game/combat/bt_creator_move.h"
#include "game/combat/bt_drillbit_move.h"
#include "game/combat/bt_drone_rise_move.h"
#include "game/combat/bt_gravity_move.h"
#include "game/combat/bt_missile_move.h"
#include "game/combat/bt_normal_move.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/inline_strategy.h"

namespace game {

namespace {

// Each kind has a row here and a record of the same name in Register, so adding one means touching
// both.
constexpr StrategyKind<BulletTween> kKinds[] = {
    {"BT_NormalMove", &ReadStrategyFields<BulletTween, BT_NormalMove>},
    {"BT_GravityMove", &ReadStrategyFields<BulletTween, BT_GravityMove>},
    {"BT_MissileMove", &ReadStrategyFields<BulletTween, BT_MissileMove>},
    {"BT_CreatorMove", &ReadStrategyFields<BulletTween, BT_CreatorMove>},
    {"BT_AdsorbBulletMove", &ReadStrategyFields<BulletTween, BT_AdsorbBulletMove>},
    {"BT_DrillbitMove", &ReadStrategyFields<BulletTween, BT_DrillbitMove>},
    {"BT_DroneRiseMove", &ReadStrategyFields<BulletTween, BT_DroneRiseMove>},
    {"BT_Boss1CollideMove", &ReadStrategyFields<BulletTween, BT_Boss1CollideMove>},
};

}  // namespace

std::shared_ptr<const BulletTween> BulletTween::Read(const nlohmann::ordered_json& json,
                                                     const engine::reflect::Registry& registry,
                                                     engine::reflect::ReadContext& ctx) {
  return ReadInlineStrategy(json, registry, ctx, kKinds, "BT_");
}

void BulletTween::Register(engine::reflect::Registry& registry) {
  registry.Record<BT_NormalMove>("BT_NormalMove", "game.BT_NormalMove");
  registry.Record<BT_GravityMove>("BT_GravityMove", "game.BT_GravityMove")
      .Field("startY", &BT_GravityMove::startY)
      .Field("direction", &BT_GravityMove::direction)
      .Field("gravity", &BT_GravityMove::gravity);
  registry.Record<BT_MissileMove>("BT_MissileMove", "game.BT_MissileMove")
      .Field("isRotate", &BT_MissileMove::isRotate)
      .Field("rotateSpeed", &BT_MissileMove::rotateSpeed);
  registry.Record<BT_CreatorMove>("BT_CreatorMove", "game.BT_CreatorMove").Field("offset", &BT_CreatorMove::offset);
  registry.Record<BT_AdsorbBulletMove>("BT_AdsorbBulletMove", "game.BT_AdsorbBulletMove")
      .Field("offset", &BT_AdsorbBulletMove::offset);
  registry.Record<BT_DrillbitMove>("BT_DrillbitMove", "game.BT_DrillbitMove")
      .Field("height", &BT_DrillbitMove::height)
      .Field("isRelative", &BT_DrillbitMove::isRelative);
  registry.Record<BT_DroneRiseMove>("BT_DroneRiseMove", "game.BT_DroneRiseMove").Field("endTime", &BT_DroneRiseMove::endTime);
  registry.Record<BT_Boss1CollideMove>("BT_Boss1CollideMove", "game.BT_Boss1CollideMove")
      .Field("height", &BT_Boss1CollideMove::height)
      .Field("offset", &BT_Boss1CollideMove::offset);
}

// Without a current World the step is 0: a bullet can still be turned, but it does not advance.
float BulletTween::StepTime() {
  engine::World* world = engine::World::Current();
  return world ? world->time().fixedDeltaTime : 0.0f;
}

// The turn has to come first, because MoveAlongHeading takes its heading from the bullet's pose
// and not from `direction`. A direction of (0, 2) turns it to 90 degrees, and the length 2 drops
// out; a zero direction gives 0 degrees.
void BulletTween::FlyStraight(engine::GameObject& bullet, const BulletMovement& movement) {
  bullet.SetRotation(std::atan2(movement.direction.y, movement.direction.x) * kRadToDeg);
  MoveAlongHeading(bullet, movement);
}

void BulletTween::MoveAlongHeading(engine::GameObject& bullet, const BulletMovement& movement) {
  // One walk up the parents for both the heading and the place.
  const engine::WorldPose pose = bullet.Pose();
  const float radians = pose.rotation * kDegToRad;
  // At speed 10 and a step of 0.02 s the bullet advances 0.2 units; at 90 degrees all of that goes
  // into y. The z is carried over unchanged.
  const float step = movement.curSpeed * StepTime();
  engine::Vec3 p = pose.position;
  p.x += std::cos(radians) * step;
  p.y += std::sin(radians) * step;
  bullet.SetPosition(p);
}

engine::GameObject* BulletTween::Existing(engine::Handle<engine::GameObject> object) {
  engine::GameObject* o = object.Get();
  // An object waiting to be destroyed can still be reached through its handle, so it is ruled out
  // here as well.
  return o && !o->isDestroyPending() ? o : nullptr;
}

BulletHandler* BulletTween::HandlerOf(engine::GameObject& bullet) {
  auto* handler = bullet.TryGet<BulletHandler>();
  // Checking `bulletInfo` here is what lets CreatorOf follow it without a test of its own.
  return handler && handler->bulletInfo ? handler : nullptr;
}

engine::GameObject* BulletTween::CreatorOf(engine::GameObject& bullet) {
  const BulletHandler* handler = HandlerOf(bullet);
  return handler ? Existing(handler->bulletInfo->creator) : nullptr;
}

void BulletTween::PlaceAt(engine::GameObject& object, engine::Vec3 p, engine::Vec2 offset) {
  const engine::Vec3 at{p.x + offset.x, p.y + offset.y, p.z};
  // The body takes only x and y, so the object is placed as well, which also sets z. An object
  // without a body just gets the second step.
  if (auto* body = object.TryGet<engine::physics::Rigidbody2D>()) body->Teleport({at.x, at.y});
  object.SetPosition(at);
}

}  // namespace game
