/*
 * Binds the data fields of the boss-death transition and starts its flash through the transition
 * menu, once per action however many targets there are.
 */
#include "engine/reflect/registry.h"
#include "game/skills/transition_boss_death_skill.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

void TransitionBossDeathSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("offset", &Settings::offset)
      .Field("waitTime1", &Settings::waitTime1)
      .Field("waitTime2", &Settings::waitTime2)
      .Field("waitTime3", &Settings::waitTime3);
}

void TransitionBossDeathSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  if (targets.empty()) return;
  // The empty first argument is passed in place of the offset, and without a menu nothing plays.
  if (TransitionMenuHandler* menu = UIManager::GetTransitionMenu())
    menu->PlayBossDeathStart({}, s.waitTime1, s.waitTime2, s.waitTime3);
}

}  // namespace game
