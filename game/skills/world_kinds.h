#pragma once
#include <string>

#include "engine/core/math.h"
#include "game/skills/skill_kind_behaviour.h"

namespace engine {
class World;
}

namespace game {

/// `amount` summons of the template per entity of the source, around each entity, for the
/// running skill's creator (on the client that owns the cast).
struct SummonsSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    std::string summon;  ///< template name under "Entity/Summon/"
    int amount = 0;
    engine::Vec2 offset;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Registers the kinds that change the run and the world.
void AddWorldKinds(engine::World& world);

}  // namespace game
