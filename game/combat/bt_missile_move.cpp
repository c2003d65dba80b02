#include "game/combat/bt_missile_move.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/entity.h"
#include "game/combat/entity_command.h"
#include "game/combat/entity_registry.h"

namespace game {

namespace {

constexpr float kCloseEnough = 0.00001f;

float DistanceSquared(engine::Vec3 a, engine::Vec3 b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

// Where a missile steers: the middle of the target's collider. Its origin is at its feet, so a
// missile steering there on a grounded target dives into the floor in front of it.
engine::Vec2 HomingPoint(const engine::GameObject& target) {
  if (const auto* collider = target.TryGet<engine::physics::Collider2D>()) return target.TransformPoint(collider->offset);
  return target.Position().xy();
}

}  // namespace

void BT_MissileMove::EntityNearBubbleSort(const engine::GameObject& reference, std::vector<engine::GameObject*>& objects) {
  const engine::Vec3 at = reference.Position();
  std::stable_sort(objects.begin(), objects.end(), [at](const engine::GameObject* a, const engine::GameObject* b) {
    return DistanceSquared(a->Position(), at) < DistanceSquared(b->Position(), at);
  });
}

engine::GameObject* BT_MissileMove::GetTarget(engine::GameObject& bullet) {
  const BulletHandler* handler = HandlerOf(bullet);
  engine::World* world = engine::World::Current();
  if (!handler || !world) return nullptr;
  const BulletData& data = *handler->bulletInfo->bulletData;
  const engine::GameObject* creator = CreatorOf(bullet);
  const Entity* side = creator ? creator->TryGet<Entity>() : bullet.TryGet<Entity>();
  if (!side) return nullptr;
  // The nearest that the record may hit, in one pass: of equal distances the first in tag order,
  // as a stable sort by distance would give.
  const engine::Vec3 at = bullet.Position();
  engine::GameObject* best = nullptr;
  float bestDistance = 0;
  // The registry's entities are the tagged objects bar the shots, which are never a target.
  EntityRegistry::Of(*world).ForEachFiled(*world, [&](engine::GameObject& o) {
    if (!EntityCommand::IsTaggedLive(o)) return;
    const float d = DistanceSquared(o.Position(), at);
    if (best && !(d < bestDistance)) return;
    const Entity* entity = o.TryGet<Entity>();
    if (!entity || o.TryGet<ShotEntityRole>()) return;
    const bool same = entity->factionsType == side->factionsType;
    if ((data.hitFoe && !same) || (data.hitAlly && same)) {
      best = &o;
      bestDistance = d;
    }
  });
  return best;
}

BulletMovement& BT_MissileMove::Move(engine::GameObject& bullet, BulletMovement& movement) const {
  const engine::GameObject* followed = Existing(movement.followingTarget);
  if (!followed || !followed->activeInHierarchy()) {
    if (engine::GameObject* found = GetTarget(bullet)) {
      movement.followingTarget = found->handle();
    } else if (BulletHandler* handler = HandlerOf(bullet)) {
      // Lost its prey: back to the creator, expiring soon.
      movement.followingTarget = handler->bulletInfo->creator;
      handler->bulletInfo->durationTimer /= 10;
    }
    followed = Existing(movement.followingTarget);
  }
  engine::Vec2 aim;
  if (followed) {
    const engine::Vec3 from = bullet.Position();
    const engine::Vec2 to = HomingPoint(*followed);
    const engine::Vec2 delta{to.x - from.x, to.y - from.y};
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    if (length >= kCloseEnough) aim = {delta.x / length, delta.y / length};
  }
  const float dt = StepTime();
  if (!isRotate) {
    bullet.SetRotation(0);
    engine::Vec3 p = bullet.Position();
    p.x += aim.x * movement.curSpeed * dt;
    p.y += aim.y * movement.curSpeed * dt;
    bullet.SetPosition(p);
    return movement;
  }
  const float goal = std::atan2(aim.y, aim.x) * kRadToDeg;
  const float current = bullet.Rotation();
  // The shorter way round, in (-180, 180].
  const float turn = std::remainder(goal - current, 360.0f);
  const float most = rotateSpeed * dt;
  bullet.SetRotation(std::fabs(turn) <= most ? goal : current + std::copysign(most, turn));
  MoveAlongHeading(bullet, movement);
  return movement;
}

}  // namespace game
