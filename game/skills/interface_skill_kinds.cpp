#include "game/skills/interface_skill_kinds.h"

#include "game/skills/change_quest_skill.h"
#include "game/skills/play_front_sight_skill.h"
#include "game/skills/send_message_skill.h"
#include "game/skills/set_boss_bar_skill.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/transition_boss_death_skill.h"
#include "game/skills/transition_movie_mode_skill.h"
#include "game/skills/transition_skill.h"
#include "game/skills/transition_title_skill.h"

namespace game {

void AddInterfaceSkillKinds(engine::World& world) {
  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<TransitionBossDeathSkill>("TransitionBossDeath");
  TransitionSkill::RegisterTypes(world.registry());
  kinds.Add<ChangeQuestSkill>("ChangeQuest");
  kinds.Add<SendMessageSkill>("SendMessage");
  kinds.Add<SetBossBarSkill>("SetBossBar");
  kinds.Add<PlayFrontSightSkill>("PlayFrontSight");
  kinds.Add<TransitionSkill>("Transition");
  kinds.Add<TransitionMovieModeSkill>("TransitionMovieMode");
  kinds.Add<TransitionTitleSkill>("TransitionTitle");
}

}  // namespace game
