/*
 * Carries out the steps of a cast on one shared TimeLineModel context: testing and paying for the
 * conditions, running the instant modules, and starting the skill's timeline on a pooled network
 * object. The functions do not call each other, so the caller picks the steps and their order.
 */
#include "game/skills/skill_cast.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/network_manager.h"
#include "game/skills/base_condition_module.h"
#include "game/skills/base_skill_module.h"
#include "game/skills/time_line_model.h"

namespace game {

bool TestSkillConditions(const SkillModelData& skill, TimeLineModel& context) {
  bool held = true;
  for (const auto& condition : skill.conditions)
    if (condition && !condition->Condition(context)) held = false;
  // Commits wait for a second pass so that one failure stops them all: with the first condition
  // true and the second false, neither commits.
  if (!held) return false;
  for (const auto& condition : skill.conditions)
    if (condition) condition->Commit(context);
  return true;
}

void RunSkillModules(const SkillModelData& skill, TimeLineModel& context) {
  for (const auto& module : skill.skills)
    if (module) module->Skill(context);
}

TimeLineModel* StartSkillTimeLine(const TimeLineModel& context) {
  if (!context.skillModelData || !context.skillModelData->timeLine) return nullptr;
  engine::GameObject* object = NetworkManager::GetNetworkObject(TimeLineModel::kTemplatePath);
  if (!object) return nullptr;
  auto* model = object->TryGet<TimeLineModel>();
  auto* player = object->TryGet<engine::timeline::TimelinePlayer>();
  if (!model || !player) {
    engine::LogError("[Skill] {} lacks its TimeLineModel or timeline player", TimeLineModel::kTemplatePath);
    // The object has already been taken from the pool, so this failure path hands it back.
    NetworkManager::PushObject(*object);
    return nullptr;
  }
  if (const engine::GameObject* caster = context.creator.Get()) object->SetPosition(caster->Position());
  model->BeginCast(context);
  player->SetAsset(context.skillModelData->timeLine);
  model->Initialize();
  return model;
}

}  // namespace game
