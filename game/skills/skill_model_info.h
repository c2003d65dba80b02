#pragma once
#include <memory>

#include "engine/core/handle.h"
#include "game/skills/skill_model_data.h"

namespace engine {
class GameObject;
}

namespace game {

/// The state of one skill of one caster, read by the skill bar and the placeholder texts.
struct SkillModelInfo {
  SkillModelInfo(std::shared_ptr<const SkillModelData> skill, engine::Handle<engine::GameObject> caster)
      : skillModelData(std::move(skill)), creator(caster) {}

  std::shared_ptr<const SkillModelData> skillModelData;
  engine::Handle<engine::GameObject> creator;
  int maxStack = 1;
  int curStack = 1;
  float cooldownTimer = 0;    ///< seconds until the next stack
  float continuousTimer = 0;  ///< this skill's own lock-out, seconds
};

}  // namespace game
