/*
 * Passes one registry to the Register function of each of three types in turn, keeping no state
 * itself.
 */
#include "game/skills/skill_types.h"

#include "game/skills/skill_model_data.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/time_line_model.h"

namespace game {

void RegisterSkillTypes(engine::reflect::Registry& registry) {
  SkillModelData::Register(registry);
  TimeLineModel::Register(registry);
  SkillModelHandler::Register(registry);
}

}  // namespace game
