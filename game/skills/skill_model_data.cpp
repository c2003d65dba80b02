/*
 * Fires a skill as an action of a hook list and describes the skill record to the reflection
 * registry. Apply takes the caster from the buff or damage info, finds or creates that skill's
 * entry in the caster's SkillModelHandler, then tests the conditions, runs the modules, spends a
 * stack and starts the timeline, in that order. The entries are shared with the handler's own slot
 * casts, so both draw on the same stacks and recharge. The nesting depth is counted on the
 * SkillManager, across all casters.
 */
#include "game/skills/skill_model_data.h"

#include "engine/reflect/registry.h"
#include "game/combat/entity_stats.h"
#include "game/combat/marked_stats_fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/combat/entity.h"
#include "game/skills/cast_context.h"
#include "game/skills/skill_cast.h"
#include "game/skills/skill_condition_type.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/skill_target_type.h"
#include "game/skills/time_line_model.h"

namespace game {

void SkillModelData::Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const BuffInfo* buffInfo,
                           DamageInfo* damageInfo) const {
  // The buff's creator wins when both infos are given; with neither, the handle is empty and
  // nothing fires.
  const engine::Handle<engine::GameObject> caster =
      buffInfo ? buffInfo->creator : damageInfo ? damageInfo->creator : engine::Handle<engine::GameObject>{};
  engine::GameObject* object = caster.Get();
  if (!object) return;
  if (const auto* entity = object->TryGet<Entity>(); entity && entity->groupStats.entityStats.noCallback > 0) return;
  auto* handler = object->TryGet<SkillModelHandler>();
  SkillManager* manager = SkillManager::Instance();
  if (!handler || !manager) return;
  // Looked up again by id because the handler's infos are built from the registry's shared
  // pointer, which `this` cannot supply. A record the manager does not hold is therefore never
  // fired.
  const auto skill = SkillManager::GetSkillModelData(id);
  if (!skill) return;
  // A skill that fires itself, or a hook skill that adds its own buff, would recurse forever.
  if (manager->applyDepth >= SkillManager::kMaxApplyDepth) {
    engine::LogWarning("[Skill] '{}' fired {} levels deep by its own effects: not fired", id, manager->applyDepth);
    return;
  }
  ++manager->applyDepth;
  // Lowers the depth on every way out, including the early returns below; a missed decrement would
  // use up one of the eight levels for good.
  struct DepthScope {
    SkillManager& m;
    ~DepthScope() { --m.applyDepth; }
  } depth{*manager};

  // A skill without a recharge time fires every time, on a transient info, so that repeated
  // firing leaves nothing behind in the caster's list.
  std::optional<SkillModelInfo> transient;
  // An index rather than the pointer from FindSkillModel, since running the modules can grow the
  // caster's list and move its elements.
  std::optional<std::size_t> held;
  SkillModelInfo* found = handler->FindSkillModel(id);
  if (found && found->skillModelData->cooldown > 0) {
    held = static_cast<std::size_t>(found - handler->skillModelInfos.data());
  } else if (skill->cooldown > 0) {
    handler->skillModelInfos.emplace_back(skill, caster);
    held = handler->skillModelInfos.size() - 1;
  } else {
    transient.emplace(skill, caster);
  }
  // Resolves the entry afresh at each use, so no reference is kept across RunSkillModules.
  const auto info = [&]() -> SkillModelInfo& { return held ? handler->skillModelInfos[*held] : *transient; };
  if (info().curStack <= 0) return;

  CastContext lent;
  TimeLineModel& context = lent.get();
  context.creator = caster;
  context.target = targets;
  context.skillModelData = info().skillModelData;
  context.skillCastType = SkillModelType::None;
  if (damageInfo) context.damageInfo = *damageInfo;
  if (buffInfo) context.buffInfo = *buffInfo;
  // Tested before anything is spent: a refused skill keeps its stack and its timer.
  if (!TestSkillConditions(*context.skillModelData, context)) return;
  RunSkillModules(*context.skillModelData, context);
  // The modules may have fired skills that changed the caster's list.
  if (held && *held >= handler->skillModelInfos.size()) return;
  // Restarts the full recharge on every firing, even if part of the previous one had already
  // elapsed. For a transient info these two writes are simply discarded.
  info().cooldownTimer = context.skillModelData->cooldown;
  --info().curStack;
  StartSkillTimeLine(context);
}

std::vector<const engine::reflect::Field*> SkillModelData::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<SkillModelData>(registry);
}

void SkillModelData::Register(engine::reflect::Registry& registry) {
  if (registry.Get<SkillModelData>()) return;
  registry.Enum<SkillModelType>("SkillModelType",
                                {{"None", SkillModelType::None},
                                 {"Primary", SkillModelType::Primary},
                                 {"Secondary", SkillModelType::Secondary},
                                 {"Utility", SkillModelType::Utility},
                                 {"Special", SkillModelType::Special},
                                 {"ReloadAmmo", SkillModelType::ReloadAmmo}},
                                "game.SkillModelType");
  registry.Enum<SkillTargetType>(
      "SkillTargetType",
      {{"Creator", SkillTargetType::Creator}, {"Target", SkillTargetType::Target}, {"Track", SkillTargetType::Track}},
      "game.SkillTargetType");
  registry.Enum<SkillConditionType>(
      "SkillConditionType", {{"None", SkillConditionType::None}, {"Cancel", SkillConditionType::Cancel}},
      "game.SkillConditionType");
  // One mark list serves every field; a field registered without it would be missing from what
  // GetStatsFields returns.
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  registry.Record<SkillModelData>("SkillModelData", "game.SkillModelData")
      .Field("id", &SkillModelData::id, mark)
      .Field("skillName", &SkillModelData::skillName, mark)
      .Field("description", &SkillModelData::description, mark)
      .Field("icon", &SkillModelData::icon, mark)
      .Field("skillModelType", &SkillModelData::skillModelType, mark)
      .Field("timeLine", &SkillModelData::timeLine, mark)
      .Field("cooldown", &SkillModelData::cooldown, mark)
      .Field("continuous", &SkillModelData::continuous, mark)
      .Field("tags", &SkillModelData::tags, mark)
      .Field("conditions", &SkillModelData::conditions, mark)
      .Field("skills", &SkillModelData::skills, mark);
}

}  // namespace game
