#pragma once
// Action clips that turn, despawn or calm the bodies of a skill's targets. They have no instant
// module twin: skills place them on their timelines.
#include "engine/reflect/registry.h"
#include "game/skills/skill_kind_behaviour.h"

namespace engine {
class World;
}

namespace game {

/// Despawns the targets that are entities but not player characters.
struct EntityPushSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Despawns every active summon.
struct SummonsPushSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Turns each target to face the way the sign of `flip` says, keeping the size of its scale.
struct ForcedFlipSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    float flip = 1;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("flip", &Settings::flip); }
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Restarts each target's wait before its shield regenerates.
struct BeHurtTimerSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Every frame inside the clip: the targets' bodies owned here lose their horizontal speed and
/// keep falling or rising.
struct StopMoveSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  static constexpr bool kEveryFrame = true;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Registers the kinds above with the World's skills.
void AddMovementKinds(engine::World& world);

}  // namespace game
