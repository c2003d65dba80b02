#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/skills/skill_kind_behaviour.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// One volley of bullets per entity of the source, on the client that owns the cast.
struct BulletCreateSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  /// Where a volley starts.
  enum class BulletPath : std::int32_t { GunFire = 0, None = 1, Ccustom = 2, Target = 3 };
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    BulletPath bulletPath = BulletPath::GunFire;
    bool isTarget = false;
    std::string path;  ///< the child of the caster for `Ccustom`
    engine::Vec3 offset;
    engine::Vec2 direction;  ///< (0, 0): aimed
    engine::Vec3 targetOffset;
    std::vector<std::string> bullets;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  /// The launch point and direction of the volley aimed at `entity`; none when the caster lacks
  /// the child its placement reads.
  struct Volley {
    engine::Vec3 position;
    engine::Vec2 direction;
  };
  static std::optional<Volley> Aim(const Settings& s, const engine::GameObject& caster, const engine::GameObject& entity);
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// A set of areas per entity of the source.
struct AoeCreateSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  enum class AoePath : std::int32_t { None = 0, Ccustom = 1 };
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isDeath = false;
    AoePath aoePath = AoePath::None;
    std::string path;
    engine::Vec3 offset;
    engine::Vec2 direction;  ///< (0, 0) stands for (1, 0)
    std::vector<std::string> aoes;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// A particle per entity of the source, shown on every client and following the entity.
struct ParticleCreateSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  /// Where an effect is shown; the effect and sound clips share it.
  enum class EffectPath : std::int32_t { GunFire = 0, None = 1, Ccustom = 2, DamageInfo = 3 };
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    std::string particleID;
    EffectPath particlePath = EffectPath::GunFire;
    std::string path;
    engine::Vec3 offset;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Removes, with their removal effect, the bullets among the targets (a module only).
struct RemoveBulletSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Registers the placement enums.
void RegisterSpawnKindEnums(engine::reflect::Registry& registry);

}  // namespace game
