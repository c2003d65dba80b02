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
#include "game/combat/bt_normal_move.h"

namespace game {

namespace {

constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 0.017453292519943295f;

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
}

float BulletTween::StepTime() {
  engine::World* world = engine::World::Current();
  return world ? world->time().fixedDeltaTime : 0.0f;
}

void BulletTween::FlyStraight(engine::GameObject& bullet, const BulletMovement& movement) {
  const float degrees = std::atan2(movement.direction.y, movement.direction.x) * kRadToDeg;
  bullet.SetRotation(degrees);
  const float step = movement.curSpeed * StepTime();
  engine::Vec3 p = bullet.Position();
  p.x += std::cos(degrees * kDegToRad) * step;
  p.y += std::sin(degrees * kDegToRad) * step;
  bullet.SetPosition(p);
}

}  // namespace game
