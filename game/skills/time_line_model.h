#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/timeline/timeline_player.h"
#include "game/combat/buff_info.h"
#include "game/combat/damage_info.h"
#include "game/skills/skill_model_data.h"
#include "game/skills/skill_model_type.h"

namespace engine {
class GameObject;
}

namespace game {

/// The context of one running skill. On the pooled skill-timeline object it is the component
/// that plays the skill's timeline; made as a plain value it is the context a cast hands its
/// condition and skill modules.
class TimeLineModel : public engine::Component {
 public:
  engine::Handle<engine::timeline::TimelinePlayer> playableDirector;  ///< none in the plain form
  std::shared_ptr<const SkillModelData> skillModelData;
  SkillModelType skillCastType = SkillModelType::None;  ///< None when fired as an action
  float actionSpeed = 1;
  float accumulation = 0;  ///< charge ratio, 0 to 1
  engine::Handle<engine::GameObject> creator;
  std::vector<engine::Handle<engine::GameObject>> target;
  std::vector<engine::Handle<engine::GameObject>> trackTarget;  ///< chosen by the last target clip or module
  std::optional<DamageInfo> damageInfo;
  std::optional<BuffInfo> buffInfo;
  std::vector<DamageInfo> buffDamageInfos;
  float updateTimer = 0;  ///< seconds to the next action-speed message
};

}  // namespace game
