/*
 * Makes the condition tests known to a World by name. It first enters two enums in the World's
 * reflection registry, each only if absent, then adds the kinds to the World's SkillKinds. The
 * options beside a name carry what is special about that kind: an id field, a second stem, or
 * staying off the skill track.
 */
#include "game/skills/condition_kinds.h"

#include "engine/core/world.h"
#include "game/skills/entity_conditions.h"
#include "game/skills/run_conditions.h"
#include "game/skills/skill_kinds.h"

namespace game {

void AddConditionKinds(engine::World& world) {
  engine::reflect::Registry& registry = world.registry();
  // RegisterDamageRecordKindEnums enters this enum under the same guard, so either function may
  // run first; keep both lists alike, since the first to run decides the names and values.
  if (!registry.Get<DamageCause>())
    registry.Enum<DamageCause>(
        "DamageCause", {{"None", DamageCause::None}, {"Entity", DamageCause::Entity}, {"Magic", DamageCause::Magic}},
        "game.DamageCause");
  if (!registry.Get<ExtendCondition::ExtendType>()) {
    using E = ExtendCondition::ExtendType;
    registry.Enum<E>("ExtendType",
                     {{"Greed", E::Greed}, {"Delusion", E::Delusion}, {"Swarming", E::Swarming},
                      {"Nightmare", E::Nightmare}, {"Evolve", E::Evolve}, {"Demon", E::Demon}},
                     "game.ExtendClip.ExtendType");
  }
  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<AmmoCondition>("Ammo");
  kinds.Add<ChanceCondition>("Chance");
  kinds.Add<CombatCondition>("Combat");
  kinds.Add<DamageCauseCondition>("DamageCause");
  // Declares `buffID` to be an id from the buff registry, not a plain value.
  kinds.Add<HasBuffCondition>(
      "HasBuff", {.idFields = {IdField("buffID", SkillIdRegistry::Buff, &HasBuffCondition::Settings::buffID)}});
  kinds.Add<HasBuffTagCondition>("HasBuffTag", {.stemAliases = {"HasBuffTagTag"}});
  kinds.Add<HasBulletTagCondition>("HasBulletTag");
  kinds.Add<HasStatueBuffCondition>("HasStatueBuff");
  // Without a clip on the skill track, this test serves the instant condition lists only.
  kinds.Add<IsGroundCondition>("IsGround", {.onSkillTrack = false});
  kinds.Add<IsValueGreaterValueCondition>("IsValueGreaterValue");
  kinds.Add<ExtendCondition>("Extend");
  kinds.Add<IsBossKillCondition>("IsBossKill");
  kinds.Add<IsMultiplayerCondition>("IsMultiplayer");
  kinds.Add<MapStageCondition>("MapStage");
  kinds.Add<LineObstacleCondition>("LineObstacle");
  kinds.Add<NearEntityTargetCondition>("NearEntityTarget",
                                       {.onSkillTrack = false, .stemAliases = {"NearEntityTargetCondition"}});
  kinds.Add<RadiusCondition>("Radius");
  kinds.Add<RadiusNearPlayerCondition>("RadiusNearPlayer");
}

}  // namespace game
