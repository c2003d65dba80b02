#pragma once
#include <string>
#include <vector>

#include "game/skills/skill_model_type.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// One spreadsheet row of a skill (`SkillModelData`): the same fields by name, with the icon,
/// the timeline and the tags as text cells. Only the import tool reads it; every field is marked.
struct SkillModelDataEntity {
  std::string id;
  std::string skillName;
  std::string description;
  std::string icon;
  SkillModelType skillModelType = SkillModelType::None;
  std::string timeLine;
  float cooldown = 0;
  float continuous = 0;
  std::string tags;

  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
