#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "game/skills/transition_boss_death_skill.h"
#include "game/skills/transition_movie_mode_skill.h"
#include "game/skills/transition_skill.h"
#include "game/skills/transition_title_skill.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

void TransitionSkill::RegisterTypes(engine::reflect::Registry& registry) {
  if (registry.Get<TransitionType>()) return;
  registry.Enum<TransitionType>(
      "TransitionType", {{"CircleStart", TransitionType::CircleStart}, {"CircleEnd", TransitionType::CircleEnd}},
      "game.TransitionClip.TransitionType");
}

void TransitionSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("transitionType", &Settings::transitionType)
      .Field("offset", &Settings::offset)
      .Field("waitSize", &Settings::waitSize)
      .Field("waitTime", &Settings::waitTime)
      .Field("startTime", &Settings::startTime)
      .Field("endTime", &Settings::endTime);
}

// The wipe centres on the caster whatever the targets are: they only say how many to start.
void TransitionSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  TransitionMenuHandler* menu = UIManager::GetTransitionMenu();
  const engine::GameObject* creator = context.creator.Get();
  if (!menu || !creator) return;
  const engine::Vec3 at = creator->Position() + s.offset;
  const auto handle = menu->HandleAs<TransitionMenuHandler>();
  for (std::size_t i = 0; i < targets.size(); ++i)
    menu->StartRoutine(s.transitionType == TransitionType::CircleStart
                           ? TransitionMenuHandler::PlayCircleStart(handle, at, s.waitSize, s.waitTime, s.startTime,
                                                                    s.endTime)
                           : TransitionMenuHandler::PlayCircleEnd(handle, at, s.waitSize, s.waitTime, s.startTime,
                                                                  s.endTime));
}

void TransitionBossDeathSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("offset", &Settings::offset)
      .Field("waitTime1", &Settings::waitTime1)
      .Field("waitTime2", &Settings::waitTime2)
      .Field("waitTime3", &Settings::waitTime3);
}

void TransitionBossDeathSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  if (targets.empty()) return;
  if (TransitionMenuHandler* menu = UIManager::GetTransitionMenu())
    menu->PlayBossDeathStart({}, s.waitTime1, s.waitTime2, s.waitTime3);
}

void TransitionMovieModeSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("isMovieMode", &Settings::isMovieMode).Field("waitTime", &Settings::waitTime);
}

void TransitionMovieModeSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  TransitionMenuHandler* menu = UIManager::GetTransitionMenu();
  if (!menu) return;
  if (s.isMovieMode) menu->PlayStartMovieMode(s.waitTime);
  else menu->PlayExitMovieMode(s.waitTime);
}

void TransitionTitleSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("title", &Settings::title)
      .Field("titleSub", &Settings::titleSub)
      .Field("waitTime1", &Settings::waitTime1)
      .Field("waitTime2", &Settings::waitTime2);
}

void TransitionTitleSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  if (TransitionMenuHandler* menu = UIManager::GetTransitionMenu())
    menu->PlayTitle(s.title, s.titleSub, s.waitTime1, s.waitTime2);
}

}  // namespace game
