/*
 * Fills a context's trackTarget list, which later steps can read as their targets. Selectors
 * either start from SkillOrigin or read the caster, hit, buff or player directly, and then replace
 * the list, mostly through SelectOne. Since the origin can itself be the head of trackTarget, it
 * has to be read before the list is touched. A selector that finds no origin leaves the old
 * selection standing, whereas one that passes null to SelectOne empties it.
 */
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

// The selection of one object, or of none.
void SelectOne(TimeLineModel& context, const engine::GameObject* object) {
  // Assigning one handle drops the earlier selection, so the list never holds more than one entry
  // after this call.
  if (object) context.trackTarget.assign(1, object->handle());
  else context.trackTarget.clear();
}

const Entity* EntityOf(const engine::GameObject* object) { return object ? object->TryGet<Entity>() : nullptr; }

}  // namespace

engine::GameObject* SkillOrigin(SkillTargetType type, const TimeLineModel& context) {
  // The head of the list GetSkillTarget would give, without making the list.
  const auto head = [](const SkillTargets& list) { return list.empty() ? nullptr : list.front().Get(); };
  switch (type) {
    case SkillTargetType::Creator: return context.creator.Get();
    // Only the front handle is tried: if its object is gone the result is null, even when later
    // entries are alive.
    case SkillTargetType::Target: return head(context.target);
    case SkillTargetType::Track: return head(context.trackTarget);
  }
  // Reached only by a value outside the enum, which the selectors then handle like a missing
  // origin.
  return nullptr;
}

void EntitiesNearOriginTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("radius", &Settings::radius)
      .Field("offset", &Settings::offset)
      .Field("hitCreator", &Settings::hitCreator)
      .Field("hitFoe", &Settings::hitFoe)
      .Field("hitAlly", &Settings::hitAlly);
}

void EntitiesNearOriginTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const engine::GameObject* origin = SkillOrigin(s.skillTargetType, context);
  if (!origin) return;
  engine::Vec2 offset = s.offset;
  // A negative x scale means the origin faces left, so the circle moves to its other side: offset
  // (2, 1) becomes (-2, 1). The y part stays.
  if (origin->LossyScale().x < 0) offset.x = -offset.x;
  const engine::Vec2 centre = origin->Position().xy() + offset;
  ToolManager::DrawCircle({0, 0, 1, 1}, engine::Vec3(centre), s.radius, 0.25f, 100);

  const engine::GameObject* caster = context.creator.Get();
  const Entity* casterEntity = EntityOf(caster);
  // The origin may be the head of this list: it is read above, before the list is replaced.
  SkillTargets& taken = context.trackTarget;
  taken.clear();
  // The hit list is borrowed from SkillManager and moved back after the loop. An early return
  // added in between would skip handing it back.
  std::vector<engine::physics::RaycastHit2D> hits = SkillManager::TakeHits();
  engine::physics::Physics2D::OverlapCircleAll(centre, s.radius, {.layers = TagLayerMaskManager::GetLayerEntity()}, hits);
  for (const auto& hit : hits) {
    const engine::GameObject* x = hit.gameObject();
    if (!x) continue;
    const Entity* entity = EntityOf(x);
    // False also when either side has no Entity, so the foe test below must check both for itself
    // instead of relying on the negation.
    const bool sameFaction = entity && casterEntity && entity->factionsType == casterEntity->factionsType;
    // The caster shares its own faction, so it can never count as a foe, and the ally test
    // excludes it by name; only hitCreator takes it. With the default flags, only entities of
    // another faction pass. The hitCreator test compares objects alone and needs no Entity.
    const bool take = (s.hitCreator && x == caster) || (s.hitFoe && entity && casterEntity && !sameFaction) ||
                      (s.hitAlly && x != caster && sameFaction);
    // An object with several colliders in the circle (a boss's hitboxes) is one target.
    if (take && std::find(taken.begin(), taken.end(), x->handle()) == taken.end()) taken.push_back(x->handle());
  }
  SkillManager::ReturnHits(std::move(hits));
}

void SelectBulletAoeCreatorTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  // Both names are bound to the same member, so data written with either one sets it.
  b.Field("damageOrBuff", &Settings::damageOrBuff).Field("bullletOrAoe", &Settings::damageOrBuff);
}

void SelectBulletAoeCreatorTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const auto creatorOf = [&s](const engine::GameObject* caster) -> const engine::GameObject* {
    if (!caster) return nullptr;
    // The caster here is the bullet or area itself. A missing handler, missing info or dead
    // creator each give null, and the selection is then emptied.
    if (s.damageOrBuff == BulletOrAoe::Bullet) {
      const auto* bullet = caster->TryGet<BulletHandler>();
      return bullet && bullet->bulletInfo ? bullet->bulletInfo->creator.Get() : nullptr;
    }
    const auto* aoe = caster->TryGet<AoeHandler>();
    return aoe && aoe->aoeInfo ? aoe->aoeInfo->creator.Get() : nullptr;
  };
  SelectOne(context, creatorOf(context.creator.Get()));
}

void SelectDamageBuffTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("damageOrBuff", &Settings::damageOrBuff).Field("isTarget", &Settings::isTarget);
}

void SelectDamageBuffTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const engine::GameObject* picked = nullptr;
  // The chosen source is the only one consulted: with DamageInfo set and no hit in the context,
  // nothing is picked even if a buff is present.
  if (s.damageOrBuff == DamageOrBuff::DamageInfo) {
    if (context.damageInfo) picked = (s.isTarget ? context.damageInfo->target : context.damageInfo->creator).Get();
  } else if (context.buffInfo) {
    picked = (s.isTarget ? context.buffInfo->target : context.buffInfo->creator).Get();
  }
  SelectOne(context, picked);
}

void SelectNearEntityTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("factionsType", &Settings::factionsType).Field("distance", &Settings::distance);
}

void SelectNearEntityTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const engine::GameObject* origin = SkillOrigin(s.skillTargetType, context);
  if (!origin) return;
  // The origin only supplies the centre of the search, and no hit within `distance` that yields an
  // object means an empty selection.
  SelectOne(context, EntityCommand::GetNearEnemyTarget(origin->handle(), s.factionsType, s.distance).Get());
}

void SelectPathTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("path", &Settings::path); }

void SelectPathTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  const engine::GameObject* origin = SkillOrigin(s.skillTargetType, context);
  const engine::GameObject* child = origin ? origin->FindChild(s.path) : nullptr;
  // A missing child keeps the previous selection, unlike the selectors that clear it when they
  // find nothing.
  if (child) SelectOne(context, child);
}

void SelectPlayersTarget::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("isMine", &Settings::isMine).Field("isAll", &Settings::isAll);
}

void SelectPlayersTarget::Select(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  SkillTargets& out = context.trackTarget;
  const auto addOthers = [&out] { NetworkManager::ForEachPlayer([&out](const engine::GameObject& p) { out.push_back(p.handle()); }); };
  // Both branches reset the list before anything is appended. With isMine alone the result is this
  // client's player; with isAll that player comes first, followed by those ForEachPlayer visits;
  // with neither flag, only the visited ones are added.
  if (s.isMine || s.isAll) SelectOne(context, NetworkManager::GetMinePlayer());
  else out.clear();
  if (!s.isMine || s.isAll) addOthers();
}

void SelectThreatTarget::Select(const Settings&, TimeLineModel& context, const SkillTargets&) {
  // The caster is checked before the threat lookup, so a dead caster clears the selection without
  // asking for a threat.
  SelectOne(context, context.creator.Get() ? EntityCommand::GetEntityThreat(context.creator).Get() : nullptr);
}

void SelfTarget::Select(const Settings&, TimeLineModel& context, const SkillTargets&) {
  SelectOne(context, context.creator.Get());
}

void RegisterTargetKindEnums(engine::reflect::Registry& registry) {
  using BA = SelectBulletAoeCreatorTarget::BulletOrAoe;
  using DB = SelectDamageBuffTarget::DamageOrBuff;
  // Registration is skipped for an enum the registry already holds, so repeated calls add nothing.
  if (!registry.Get<BA>()) registry.Enum<BA>("BulletOrAoe", {{"Bullet", BA::Bullet}, {"Aoe", BA::Aoe}}, "game.BulletOrAoe");
  if (!registry.Get<DB>())
    registry.Enum<DB>("DamageOrBuff", {{"DamageInfo", DB::DamageInfo}, {"BuffInfo", DB::BuffInfo}}, "game.DamageOrBuff");
}

}  // namespace game
