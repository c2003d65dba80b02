/*
 * Answers yes-or-no questions about the state of the run and about where caster and targets stand.
 * Conditions with an `isReverse` setting compare their result with it by `!=`, which negates the
 * answer when it is set. The radius tests decide some missing objects before that step, so
 * reversing does not turn those failures into passes. Of the bodies here, only
 * NearEntityTargetCondition changes the context: it leaves what it found as the track target.
 */
#include "game/skills/run_conditions.h"

#include <limits>

#include "engine/core/world.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/entity_command.h"
#include "game/combat/player_command.h"
#include "game/run/coeff_manager.h"

namespace game {

namespace {

/// The 3-D distance between two objects; infinite when either is gone.
float DistanceBetween(engine::GameObject* a, engine::GameObject* b) {
  // Infinity is below no radius, so a missing object counts as out of range.
  if (!a || !b) return std::numeric_limits<float>::infinity();
  return (a->Position() - b->Position()).Length();
}

/// Whether the ray from the caster (moved by `offset`) to the target's middle meets a layer of
/// `mask`. Its length is the caster-to-target distance, offset and middle left out.
bool LineClear(engine::GameObject* creator, engine::GameObject* target, engine::physics::LayerMask mask, engine::Vec2 offset) {
  // Without both ends there is no line to judge, and the answer is false, the same as for a
  // blocked one.
  if (!creator || !target) return false;
  const engine::Vec3 c = creator->Position();
  const engine::Vec3 t = target->Position();
  const engine::Vec2 from{c.x + offset.x, c.y + offset.y};
  const engine::Vec2 aim{t.x, t.y + 0.5f};
  const engine::Vec2 toAim = aim - from;
  // A direction this short cannot be normalised reliably; the two points as good as coincide, so
  // nothing can stand between them.
  if (toAim.Length() <= 1e-5f) return true;
  // With no offset, a caster at (0, 0) and a target at (3, 4) give a ray of 5, while the aim at
  // (3, 4.5) is about 5.41 away.
  const float length = engine::Vec2::Distance({c.x, c.y}, {t.x, t.y});
  // True means that the ray met nothing on the mask.
  return !engine::physics::Physics2D::Raycast(from, toAim.Normalized(), length, mask);
}

engine::physics::LayerMask LayerMaskOf(const std::vector<std::string>& names) {
  const engine::LayerTable& layers = engine::World::Current()->layers();
  engine::physics::LayerMask mask = 0;
  // Each name adds one bit, so a repeated name changes nothing and an empty list leaves the mask
  // at 0.
  for (const auto& name : names) mask |= engine::physics::LayerBit(layers.NameToLayer(name));
  return mask;
}

}  // namespace

void ExtendCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("extendType", &Settings::extendType).Field("isReverse", &Settings::isReverse);
}

bool ExtendCondition::Test(const Settings& s, TimeLineModel&, const SkillTargets&) {
  bool on = false;
  // With no run in progress the flag stays off: the plain test fails and the reversed one passes.
  if (const CoeffManager* run = CoeffManager::instance()) switch (s.extendType) {
      case ExtendType::Greed: on = run->extendGreed; break;
      case ExtendType::Delusion: on = run->extendDelusion; break;
      case ExtendType::Swarming: on = run->extendSwarming; break;
      case ExtendType::Nightmare: on = run->extendNightmare; break;
      case ExtendType::Evolve: on = run->extendEvolve; break;
      case ExtendType::Demon: on = run->extendDemon; break;
    }
  return on != s.isReverse;
}

bool IsBossKillCondition::Test(const Settings& s, TimeLineModel&, const SkillTargets&) {
  const CoeffManager* run = CoeffManager::instance();
  // Mind the sense: with `isReverse` off the condition passes while the boss has not been killed,
  // and also when there is no CoeffManager.
  const bool bossAlive = !(run && run->isBossKill);
  return bossAlive != s.isReverse;
}

bool IsMultiplayerCondition::Test(const Settings& s, TimeLineModel&, const SkillTargets&) {
  return (CoeffManager::PlayerCount() >= 2) != s.isReverse;
}

void MapStageCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("minStage", &Settings::minStage).Field("maxStage", &Settings::maxStage).Field("isReverse", &Settings::isReverse);
}

bool MapStageCondition::Test(const Settings& s, TimeLineModel&, const SkillTargets&) {
  const float stage = CoeffManager::statics().StagesCompleted;
  // Both ends belong to the range: with 2 to 4, stage 4 passes and stage 5 fails, and `isReverse`
  // swaps the two.
  return (s.minStage <= stage && stage <= s.maxStage) != s.isReverse;
}

void LineObstacleCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("groundLayer", &Settings::groundLayer).Field("offset", &Settings::offset);
}

bool LineObstacleCondition::ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  const engine::physics::LayerMask mask = LayerMaskOf(s.groundLayer);
  // The clip form is the stricter one: it asks for a clear line to every target and leaves
  // `offset` out, whereas Test is content with one target and starts its ray at the offset.
  return EveryTargetPasses(targets, [&](engine::GameObject* t) { return LineClear(context.creator.Get(), t, mask, {}); });
}

bool LineObstacleCondition::Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  const engine::physics::LayerMask mask = LayerMaskOf(s.groundLayer);
  const engine::Vec2 offset{s.offset.x, s.offset.y};
  return AnyTargetPasses(targets, [&](engine::GameObject* t) { return LineClear(context.creator.Get(), t, mask, offset); });
}

void NearEntityTargetCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("factionsType", &Settings::factionsType).Field("distance", &Settings::distance);
}

bool NearEntityTargetCondition::Test(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  engine::Handle<engine::GameObject> origin;
  switch (s.skillTargetType) {
    case SkillTargetType::Creator: origin = context.creator; break;
    case SkillTargetType::Target:
      // Just the first entry serves as origin; an empty list leaves the handle null, which fails
      // below.
      if (!context.target.empty()) origin = context.target.front();
      break;
    case SkillTargetType::Track:
      if (!context.trackTarget.empty()) origin = context.trackTarget.front();
      break;
  }
  // A null origin would mean the local player to the query: no origin finds nothing.
  if (!origin.Get()) return false;
  const engine::Handle<engine::GameObject> found = EntityCommand::GetNearEnemyTarget(origin, s.factionsType, s.distance);
  if (!found.Get()) return false;
  // Replaces the whole list, and only on success: a failed search keeps the earlier track targets.
  // The origin may have come from this list, but it was copied out before.
  context.trackTarget = {found};
  return true;
}

void RadiusCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("radius", &Settings::radius).Field("isReverse", &Settings::isReverse);
}

bool RadiusCondition::Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target) {
  // A missing target fails even when reversed. A missing caster does not stop here: its distance
  // is infinite, so the plain test fails and the reversed one passes.
  if (!target) return false;
  // The radius itself lies outside: at radius 5 a distance of 5 fails, and passes when reversed.
  return (DistanceBetween(context.creator.Get(), target) < s.radius) != s.isReverse;
}

bool RadiusCondition::ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  // An empty list is refused up front, so a clip with no targets cannot pass.
  return !targets.empty() && PerTargetCondition<RadiusCondition>::ClipTest(s, context, targets);
}

void RadiusNearPlayerCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("RadiusNearPlayer", &Settings::RadiusNearPlayer).Field("isReverse", &Settings::isReverse);
}

bool RadiusNearPlayerCondition::Test(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  engine::GameObject* creator = context.creator.Get();
  // A missing caster fails in both senses, but a missing player counts as infinitely far away,
  // which the reversed test accepts.
  if (!creator) return false;
  const float d = DistanceBetween(creator, PlayerCommand::GetNearPlayer(context.creator, 0).Get());
  return (d < s.RadiusNearPlayer) != s.isReverse;
}

}  // namespace game
