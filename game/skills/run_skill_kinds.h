#pragma once
// The skill kinds that change the run, the saved profile or a caster's skills.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/registry.h"
#include "game/combat/item_rarity.h"
#include "game/run/coeff_manager.h"
#include "game/skills/skill_kind_behaviour.h"

namespace engine {
class World;
}

namespace game {

/// The unlock currency of this client's saved profile: raised by `value` and saved at once,
/// with a pickup line on this client's message bar.
struct AddDataPointSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  static constexpr const char* kMessage = "你拾取到了 <color=#ff7faa>{0}个衡晶碎片</color>";
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = true;
    std::int32_t value = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// One more of the saved profile's counter `id`, saved at once.
struct AddDataStatisticsSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = true;
    std::string id;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// An item pickup of three items of one rarity at each target, drawn by the master.
struct CreateItemSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    ItemRarity itemRarity = ItemRarity::White;
    engine::Vec2 offset;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Edits the run's statue points or gate flags once; the targets are not used.
struct EditStatuePointSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    StatuePointType statuePointType = StatuePointType::Add;
    std::int32_t value = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Adds statue points; from 3 points on, the quest points at the open door and `audioClip`
/// plays at the caster for everybody.
struct StatueAddValueSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  static constexpr const char* kDoorQuest = "找到被开启的大门";
  static constexpr int kDoorPoints = 3;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    std::int32_t value = 0;
    std::string audioClip;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Experience (bit 2 of `giveType`) then gold (bit 4) from the caster to each target, or to
/// the caster's last attacker with `isKillTarget`. A `value` of 0 or less lets the receiving
/// client compute the reward from the caster's `value` stat.
struct GiveExpOrGoldSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isKillTarget = false;
    std::int32_t giveType = 0;  ///< bit flags of `GiveType`
    std::int32_t value = -1;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The buff hook list a pull-back runs; only the missile hook has one.
enum class PullBackName : std::int32_t { OnMissile = 0 };

/// Runs the `OnMissile` hook of every buff of each target.
struct OnBuffPullBackSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    PullBackName pullBackName = PullBackName::OnMissile;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Sets the stack of skill `skillID` of each target to the whole part of the expression
/// `value`, held in [0, the skill's `maxStack`]. Acts on every client.
struct SetSkillStackSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  static constexpr bool kEveryClient = true;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    std::string skillID;
    std::string value;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
  /// The stack an expression's value gives: truncated, then held in [0, maxStack]; NaN is 0.
  static int StackOf(float value, int maxStack);
};

/// Registers the run kinds and the enums they name.
void AddRunSkillKinds(engine::World& world);

}  // namespace game
