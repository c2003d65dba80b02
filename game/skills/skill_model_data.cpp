#include "game/skills/skill_model_data.h"

#include "engine/reflect/registry.h"
#include "game/combat/entity_stats.h"
#include "game/combat/marked_stats_fields.h"
#include "game/skills/skill_target_type.h"

namespace game {

void SkillModelData::Apply(const std::vector<engine::Handle<engine::GameObject>>&, const BuffInfo*,
                           DamageInfo*) const {
  // Stand-in until the skill handler exists: firing spends a stack of the caster's info of this
  // skill, held by that handler, and a caster without one fires nothing.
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
