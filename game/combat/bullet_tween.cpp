#include "game/combat/bullet_tween.h"

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

namespace game {

namespace {

using Reader = std::function<std::shared_ptr<const BulletTween>(const nlohmann::ordered_json&,
                                                               const engine::reflect::Registry&,
                                                               engine::reflect::ReadContext&)>;

template <class T>
std::shared_ptr<const BulletTween> ReadKind(const nlohmann::ordered_json& fields, const engine::reflect::Registry& registry,
                                            engine::reflect::ReadContext& ctx) {
  auto tween = std::make_shared<T>();
  registry.ReadFields(*registry.Get<T>(), tween.get(), fields, ctx);
  return tween;
}

const std::vector<std::pair<std::string_view, Reader>>& Kinds() {
  static const std::vector<std::pair<std::string_view, Reader>> kKinds = {
      {"BT_NormalMove", &ReadKind<BT_NormalMove>},
      {"BT_GravityMove", &ReadKind<BT_GravityMove>},
      {"BT_MissileMove", &ReadKind<BT_MissileMove>},
      {"BT_CreatorMove", &ReadKind<BT_CreatorMove>},
      {"BT_AdsorbBulletMove", &ReadKind<BT_AdsorbBulletMove>},
      {"BT_DrillbitMove", &ReadKind<BT_DrillbitMove>},
      {"BT_DroneRiseMove", &ReadKind<BT_DroneRiseMove>},
      {"BT_Boss1CollideMove", &ReadKind<BT_Boss1CollideMove>},
  };
  return kKinds;
}

}  // namespace

std::shared_ptr<const BulletTween> BulletTween::Read(const nlohmann::ordered_json& json,
                                                     const engine::reflect::Registry& registry,
                                                     engine::reflect::ReadContext& ctx) {
  if (!json.is_object() || !json.contains("type") || !json["type"].is_string())
    ctx.Fail("expected {\"type\": \"BT_...\"} with the strategy's fields");
  const std::string type = json["type"].get<std::string>();
  nlohmann::ordered_json fields = json;
  fields.erase("type");
  for (const auto& [name, read] : Kinds())
    if (name == type) return read(fields, registry, ctx);
  ctx.Fail("unknown movement strategy \"" + type + "\"");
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

float BulletTween::StepTime() {
  engine::World* world = engine::World::Current();
  return world ? world->time().fixedDeltaTime : 0.0f;
}

void BulletTween::FlyStraight(engine::GameObject& bullet, const BulletMovement& movement) {
  bullet.SetRotation(std::atan2(movement.direction.y, movement.direction.x) * kRadToDeg);
  MoveAlongHeading(bullet, movement);
}

void BulletTween::MoveAlongHeading(engine::GameObject& bullet, const BulletMovement& movement) {
  const float radians = bullet.Rotation() * kDegToRad;
  const float step = movement.curSpeed * StepTime();
  engine::Vec3 p = bullet.Position();
  p.x += std::cos(radians) * step;
  p.y += std::sin(radians) * step;
  bullet.SetPosition(p);
}

engine::GameObject* BulletTween::Existing(engine::Handle<engine::GameObject> object) {
  engine::GameObject* o = object.Get();
  return o && !o->isDestroyPending() ? o : nullptr;
}

BulletHandler* BulletTween::HandlerOf(engine::GameObject& bullet) {
  auto* handler = bullet.TryGet<BulletHandler>();
  return handler && handler->bulletInfo ? handler : nullptr;
}

engine::GameObject* BulletTween::CreatorOf(engine::GameObject& bullet) {
  const BulletHandler* handler = HandlerOf(bullet);
  return handler ? Existing(handler->bulletInfo->creator) : nullptr;
}

void BulletTween::PlaceAt(engine::GameObject& object, engine::Vec3 p, engine::Vec2 offset) {
  const engine::Vec3 at{p.x + offset.x, p.y + offset.y, p.z};
  if (auto* body = object.TryGet<engine::physics::Rigidbody2D>()) body->Teleport({at.x, at.y});
  object.SetPosition(at);
}

}  // namespace game
