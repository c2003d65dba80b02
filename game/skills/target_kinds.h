#pragma once
#include <cstdint>
#include <string>

#include "engine/core/math.h"
#include "game/combat/factions_type.h"
#include "game/skills/skill_kind_behaviour.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// The entity a selector works from: the caster, or the first of the context's `target` or
/// `trackTarget` list (read before the selector replaces it). Null when that list is empty.
engine::GameObject* SkillOrigin(SkillTargetType type, const TimeLineModel& context);

/// The entities in a circle around the origin, offset the way the origin faces.
struct EntitiesNearOriginTarget {
  static constexpr SkillFamily kFamily = SkillFamily::Target;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    float radius = 0;
    engine::Vec2 offset;
    bool hitCreator = false;
    bool hitFoe = true;
    bool hitAlly = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Select(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The entity that shot the casting bullet or made the casting area.
struct SelectBulletAoeCreatorTarget {
  static constexpr SkillFamily kFamily = SkillFamily::Target;
  enum class BulletOrAoe : std::int32_t { Bullet = 0, Aoe = 1 };
  struct Settings {
    BulletOrAoe damageOrBuff = BulletOrAoe::Bullet;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Select(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The target or creator of the triggering hit or buff.
struct SelectDamageBuffTarget {
  static constexpr SkillFamily kFamily = SkillFamily::Target;
  enum class DamageOrBuff : std::int32_t { DamageInfo = 0, BuffInfo = 1 };
  struct Settings {
    DamageOrBuff damageOrBuff = DamageOrBuff::DamageInfo;
    bool isTarget = true;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Select(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The nearest entity of a faction around the origin (the faction to find, not one relative
/// to the caster).
struct SelectNearEntityTarget {
  static constexpr SkillFamily kFamily = SkillFamily::Target;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    FactionsType factionsType = FactionsType::Friendly;
    float distance = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Select(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// A child object of the origin.
struct SelectPathTarget {
  static constexpr SkillFamily kFamily = SkillFamily::Target;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    std::string path;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Select(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Player characters, this client's own first.
struct SelectPlayersTarget {
  static constexpr SkillFamily kFamily = SkillFamily::Target;
  struct Settings {
    bool isSync = true;
    bool isMine = false;
    bool isAll = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Select(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The caster's top threat of another faction.
struct SelectThreatTarget {
  static constexpr SkillFamily kFamily = SkillFamily::Target;
  struct Settings {
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  static void Select(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The caster.
struct SelfTarget {
  static constexpr SkillFamily kFamily = SkillFamily::Target;
  struct Settings {
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  static void Select(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Registers the selectors' enums.
void RegisterTargetKindEnums(engine::reflect::Registry& registry);

}  // namespace game
