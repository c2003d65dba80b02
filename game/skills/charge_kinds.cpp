/*
 * Enters the accumulation clip's own types in the World's registry, then adds both clip kinds to
 * its SkillKinds under the names skill data uses.
 */
#include "game/skills/charge_kinds.h"

#include "engine/core/world.h"
#include "game/skills/accumulation_skill.h"
#include "game/skills/action_speed_skill.h"
#include "game/skills/skill_kinds.h"

namespace game {

void AddChargeKinds(engine::World& world) {
  AccumulationClip::RegisterTypes(world.registry());
  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<AccumulationClip>("Accumulation", {.stemAliases = {"AccumulationClip"}});
  kinds.Add<ActionSpeedClip>("ActionSpeed");
}

}  // namespace game
