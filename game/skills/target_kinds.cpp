#include "game/skills/target_kinds.h"

#include <algorithm>

#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/reflect/registry.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/entity.h"
#include "game/combat/entity_command.h"
#include "game/core/network_manager.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/core/tool_manager.h"
#include "game/skills/skill_manager.h"

namespace game {

namespace {

SkillTargets One(const engine::GameObject* object) {
  if (!object) return {};
  return {object->handle()};
}

const Entity* EntityOf(const engine::GameObject* object) { return object ? object->TryGet<Entity>() : nullptr; }

}  // namespace

engine::GameObject* SkillOrigin(SkillTargetType type, const TimeLineModel& context) {
  // The head of the list GetSkillTarget would give, without making the list.
  const auto head = [](const SkillTargets& list) { return list.empty() ? nullptr : list.front().Get(); };
  switch (type) {
    case SkillTargetType::Creator: return context.creator.Get();
    case SkillTargetType::Target: return head(context.target);
    case SkillTargetType::Track: return head(context.trackTarget);
  }
  return nullptr;
}

void EntitiesNearOriginTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("radius", &Settings::radius)
      .Field("offset", &Settings::offset)
      .Field("hitCreator", &Settings::hitCreator)
      .Field("hitFoe", &Settings::hitFoe)
      .Field("hitAlly", &Settings::hitAlly);
}

SkillTargets EntitiesNearOriginTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const engine::GameObject* origin = SkillOrigin(s.skillTargetType, context);
  if (!origin) return context.trackTarget;
  engine::Vec2 offset = s.offset;
  if (origin->LossyScale().x < 0) offset.x = -offset.x;
  const engine::Vec2 centre = origin->Position().xy() + offset;
  ToolManager::DrawCircle({0, 0, 1, 1}, engine::Vec3(centre), s.radius, 0.25f, 100);

  const engine::GameObject* caster = context.creator.Get();
  const Entity* casterEntity = EntityOf(caster);
  SkillTargets taken;
  for (const auto& hit : engine::physics::Physics2D::OverlapCircleAll(centre, s.radius, TagLayerMaskManager::GetLayerEntity())) {
    const engine::GameObject* x = hit.gameObject();
    if (!x) continue;
    const Entity* entity = EntityOf(x);
    const bool sameFaction = entity && casterEntity && entity->factionsType == casterEntity->factionsType;
    const bool take = (s.hitCreator && x == caster) || (s.hitFoe && entity && casterEntity && !sameFaction) ||
                      (s.hitAlly && x != caster && sameFaction);
    // An object with several colliders in the circle (a boss's hitboxes) is one target.
    if (take && std::find(taken.begin(), taken.end(), x->handle()) == taken.end()) taken.push_back(x->handle());
  }
  return taken;
}

void SelectBulletAoeCreatorTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("damageOrBuff", &Settings::damageOrBuff).Field("bullletOrAoe", &Settings::damageOrBuff);
}

SkillTargets SelectBulletAoeCreatorTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const engine::GameObject* caster = context.creator.Get();
  if (!caster) return {};
  if (s.damageOrBuff == BulletOrAoe::Bullet) {
    if (const auto* bullet = caster->TryGet<BulletHandler>(); bullet && bullet->bulletInfo)
      return One(bullet->bulletInfo->creator.Get());
  } else if (const auto* aoe = caster->TryGet<AoeHandler>(); aoe && aoe->aoeInfo) {
    return One(aoe->aoeInfo->creator.Get());
  }
  return {};
}

void SelectDamageBuffTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("damageOrBuff", &Settings::damageOrBuff).Field("isTarget", &Settings::isTarget);
}

SkillTargets SelectDamageBuffTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  if (s.damageOrBuff == DamageOrBuff::DamageInfo) {
    if (context.damageInfo) return One((s.isTarget ? context.damageInfo->target : context.damageInfo->creator).Get());
  } else if (context.buffInfo) {
    return One((s.isTarget ? context.buffInfo->target : context.buffInfo->creator).Get());
  }
  return {};
}

void SelectNearEntityTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("factionsType", &Settings::factionsType).Field("distance", &Settings::distance);
}

SkillTargets SelectNearEntityTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const engine::GameObject* origin = SkillOrigin(s.skillTargetType, context);
  if (!origin) return context.trackTarget;
  return One(EntityCommand::GetNearEnemyTarget(origin->handle(), s.factionsType, s.distance).Get());
}

void SelectPathTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("path", &Settings::path); }

SkillTargets SelectPathTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const engine::GameObject* origin = SkillOrigin(s.skillTargetType, context);
  const engine::GameObject* child = origin ? origin->FindChild(s.path) : nullptr;
  if (!child) return context.trackTarget;
  return One(child);
}

void SelectPlayersTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("isMine", &Settings::isMine).Field("isAll", &Settings::isAll);
}

SkillTargets SelectPlayersTarget::Select(const Settings& s, TimeLineModel&, const SkillTargets&) {
  SkillTargets out;
  const auto addOthers = [&out] {
    for (const engine::GameObject* p : NetworkManager::GetPlayers()) out.push_back(p->handle());
  };
  if (s.isMine) out = One(NetworkManager::GetMinePlayer());
  else addOthers();
  if (s.isAll) {
    out = One(NetworkManager::GetMinePlayer());
    addOthers();
  }
  return out;
}

SkillTargets SelectThreatTarget::Select(const Settings&, TimeLineModel& context, const SkillTargets&) {
  if (!context.creator.Get()) return {};
  return One(EntityCommand::GetEntityThreat(context.creator).Get());
}

SkillTargets SelfTarget::Select(const Settings&, TimeLineModel& context, const SkillTargets&) {
  return One(context.creator.Get());
}

void RegisterTargetKindEnums(engine::reflect::Registry& registry) {
  using BA = SelectBulletAoeCreatorTarget::BulletOrAoe;
  using DB = SelectDamageBuffTarget::DamageOrBuff;
  if (!registry.Get<BA>()) registry.Enum<BA>("BulletOrAoe", {{"Bullet", BA::Bullet}, {"Aoe", BA::Aoe}}, "game.BulletOrAoe");
  if (!registry.Get<DB>())
    registry.Enum<DB>("DamageOrBuff", {{"DamageInfo", DB::DamageInfo}, {"BuffInfo", DB::BuffInfo}}, "game.DamageOrBuff");
}

}  // namespace game
