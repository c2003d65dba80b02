/*
 * Registers the text-cell form of a skill record with the reflection registry and lists its marked
 * fields.
 */
#include "game/skills/skill_model_data_entity.h"

#include "engine/reflect/registry.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> SkillModelDataEntity::GetStatsFields(
    const engine::reflect::Registry& registry) {
  return MarkedStatsFields<SkillModelDataEntity>(registry);
}

void SkillModelDataEntity::Register(engine::reflect::Registry& registry) {
  // Every field carries the mark that GetStatsFields selects by. No enum is registered here; the
  // names of SkillModelType come from SkillModelData::Register. Nothing checks for an earlier
  // registration, so call this once per registry.
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  using E = SkillModelDataEntity;
  registry.Record<E>("SkillModelDataEntity", "game.SkillModelDataEntity")
      .Field("id", &E::id, mark)
      .Field("skillName", &E::skillName, mark)
      .Field("description", &E::description, mark)
      .Field("icon", &E::icon, mark)
      .Field("skillModelType", &E::skillModelType, mark)
      .Field("timeLine", &E::timeLine, mark)
      .Field("cooldown", &E::cooldown, mark)
      .Field("continuous", &E::continuous, mark)
      .Field("tags", &E::tags, mark);
}

}  // namespace game
