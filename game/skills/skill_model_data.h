#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/timeline/timeline_asset.h"
#include "game/combat/base_action_module.h"
#include "game/skills/skill_model_type.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

class BaseConditionModule;
class BaseSkillModule;

/// An authored skill, from "Data/Skill": its slot, recharge, lock-out and tags, the modules that
/// run when it is cast and the timeline that plays afterwards. Any hook list fires it as an
/// action module of the kind "SkillModel". Every field is a marked stat field of the record.
class SkillModelData : public BaseActionModule {
 public:
  std::string id;
  std::string skillName;
  std::string description;  ///< shown by the interface; may hold tokens and expression blocks
  engine::render::Sprite icon;
  SkillModelType skillModelType = SkillModelType::None;
  std::shared_ptr<const engine::timeline::TimelineAsset> timeLine;  ///< none: the skill only runs its modules
  float cooldown = 0;    ///< seconds to recharge one stack; 0 or less: no recharge limit
  float continuous = 0;  ///< seconds of lock-out a slot cast puts on its caster and on this skill
  std::vector<std::string> tags;
  std::vector<std::shared_ptr<const BaseConditionModule>> conditions;
  std::vector<std::shared_ptr<const BaseSkillModule>> skills;

  void Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const BuffInfo* buffInfo,
             DamageInfo* damageInfo) const override;

  /// The marked fields in declaration order: all eleven of them.
  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  /// Registers the two skill enums and the record, every field marked "StatsField". Once per registry.
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
