/*
 * Parks entities, turns them, zeroes a timer or stops sideways motion. A target whose handle is
 * empty or that lacks the needed component is skipped. Parking and stopping pass through ActsHere
 * and so happen on the owning client, while the flip and the timer are written wherever the skill
 * runs. AddMovementKinds makes these known by name, along with the dash, push, teleport and shake
 * kinds.
 */
#include "game/skills/movement_kinds.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/acts_here.h"
#include "game/combat/entity.h"
#include "game/combat/summon_handler.h"
#include "game/skills/dash_skill.h"
#include "game/skills/push_skill.h"
#include "game/skills/shake_position_skill.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/teleport_skill.h"

namespace game {

namespace {

/// Only the client that owns an entity parks it: a copy parked here would come back with its
/// owner's next update, and the owner's object would be lost to its pool.
void PushOwnedEntity(engine::GameObject& object) {
  if (auto* entity = object.TryGet<Entity>(); entity && ActsHere(object)) entity->PushEntity();
}

}  // namespace

void EntityPushSkill::Act(const Settings&, TimeLineModel&, const SkillTargets& targets) {
  for (const auto& t : targets) {
    engine::GameObject* o = t.Get();
    auto* entity = o ? o->TryGet<Entity>() : nullptr;
    // The default target type is the creator, which may be a player, so players are sorted out
    // before anything is parked.
    if (entity && !entity->IsPlayerCharacter()) PushOwnedEntity(*o);
  }
}

void SummonsPushSkill::Act(const Settings&, TimeLineModel&, const SkillTargets&) {
  // The target list is ignored: the walk covers objects tagged "Entity" and picks those with a
  // SummonHandler, whoever summoned them.
  engine::World::Current()->ForEachWithTag("Entity", [](engine::GameObject& o) {
    if (o.TryGet<SummonHandler>()) PushOwnedEntity(o);
  });
}

void ForcedFlipSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  // copysign would take a sign even from zero or NaN, so values that name no side leave the scale
  // alone.
  if (s.flip == 0 || !std::isfinite(s.flip)) return;
  for (const auto& t : targets)
    if (engine::GameObject* o = t.Get()) {
      engine::Vec3 scale = o->transform().localScale;
      // Only the sign of `flip` counts: an x of -2 becomes 2 with flip 0.5 and stays -2 with flip
      // -3.
      scale.x = std::copysign(std::fabs(scale.x), s.flip);
      o->transform().localScale = scale;
    }
}

void BeHurtTimerSkill::Act(const Settings&, TimeLineModel&, const SkillTargets& targets) {
  for (const auto& t : targets)
    if (auto* entity = t.Get() ? t.Get()->TryGet<Entity>() : nullptr) entity->beHurtTimer = 0;
}

void StopMoveSkill::Act(const Settings&, TimeLineModel&, const SkillTargets& targets) {
  for (const auto& t : targets) {
    engine::GameObject* o = t.Get();
    auto* body = o ? o->TryGet<engine::physics::Rigidbody2D>() : nullptr;
    if (body && ActsHere(*o)) body->SetVelocity({0, body->velocity().y});
  }
}

void AddMovementKinds(engine::World& world) {
  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<DashSkill>("Dash", {.stemAliases = {"DashClip"}});
  kinds.Add<PushSkill>("PushSkill", {.stemAliases = {"Push"}});
  kinds.Add<EntityPushSkill>("EntityPush");
  kinds.Add<SummonsPushSkill>("SummonsPush");
  // "ForcedFilp" is spelt this way on purpose of matching: correcting it would drop that alias.
  kinds.Add<ForcedFlipSkill>("ForcedFlipSkill", {.stemAliases = {"ForcedFilpSkill", "ForcedFilp"}});
  kinds.Add<TeleportSkill>("TeleportSkill", {.stemAliases = {"Teleport"}});
  kinds.Add<ShakePositionSkill>("ShakePosition");
  kinds.Add<StopMoveSkill>("StopMove");
  kinds.Add<BeHurtTimerSkill>("BeHurtTimerSkill", {.stemAliases = {"BeHurtTimer"}});
}

}  // namespace game
