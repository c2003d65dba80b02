#pragma once
#include <cstdint>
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

/// One enemy of entry `index` of the stage's kinds per entity of the source (the entities only
/// count the spawns), brought by the master's director.
struct SpawnEntitySkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    int index = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// A wave of `ratio` × the stage's enemy credits from the master's director, once per clip.
struct StartInstantaneousEnemyDirectorSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    float ratio = 1;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  /// (int)(ratio × credits), saturated to the 32-bit range (NaN gives 0).
  static std::int32_t WaveCredits(float ratio, std::int32_t enemysCredits);
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Registers the kinds that change the run and the world.
void AddWorldKinds(engine::World& world);

}  // namespace game
