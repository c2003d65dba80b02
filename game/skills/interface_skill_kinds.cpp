/*
 * Adds one kind, the boss-death transition, to the World's SkillKinds under the name
 * "TransitionBossDeath".
 */
#include "game/skills/interface_skill_kinds.h"

#include "game/skills/skill_kinds.h"
#include "game/skills/transition_boss_death_skill.h"

namespace game {

void AddInterfaceSkillKinds(engine::World& world) {
  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<TransitionBossDeathSkill>("TransitionBossDeath");
}

}  // namespace game
