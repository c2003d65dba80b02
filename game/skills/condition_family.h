#pragma once
#include <optional>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "game/combat/entity.h"
#include "game/skills/skill_kind_behaviour.h"

namespace game {

/// The target's `Entity`, or null for a gone target or one without it.
inline Entity* EntityOf(engine::GameObject* target) { return target ? target->TryGet<Entity>() : nullptr; }

/// The clip's rule: every target is tested and must pass; an empty list passes.
template <class Pass>
bool EveryTargetPasses(const SkillTargets& targets, Pass pass) {
  bool all = true;
  for (const auto& t : targets)
    if (!pass(t.Get())) all = false;
  return all;
}

/// The module's rule: the first passing target decides; an empty list fails.
template <class Pass>
bool AnyTargetPasses(const SkillTargets& targets, Pass pass) {
  for (const auto& t : targets)
    if (pass(t.Get())) return true;
  return false;
}

/// The first target, or null for an empty list.
inline engine::GameObject* FirstTarget(const SkillTargets& targets) {
  return targets.empty() ? nullptr : targets.front().Get();
}

/// An authored expression evaluated for one target: "{entity.*}" reads the target's `Entity`
/// and "{buff.*}" the buff that fired the skill. None (logged) when it does not evaluate.
std::optional<float> TargetExpression(std::string_view expression, const TimeLineModel& context,
                                      engine::GameObject* target);

/// A condition tested target by target with `K::Pass(settings, context, target)` (target may be
/// null): the clip needs every target, the module one.
template <class K>
struct PerTargetCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  template <class S>
  static bool Test(const S& s, TimeLineModel& context, const SkillTargets& targets) {
    return AnyTargetPasses(targets, [&](engine::GameObject* o) { return K::Pass(s, context, o); });
  }
  template <class S>
  static bool ClipTest(const S& s, TimeLineModel& context, const SkillTargets& targets) {
    return EveryTargetPasses(targets, [&](engine::GameObject* o) { return K::Pass(s, context, o); });
  }
};

/// A condition that only the first target decides: an empty list passes the clip and fails
/// the module.
template <class K>
struct FirstTargetCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  template <class S>
  static bool Test(const S& s, TimeLineModel& context, const SkillTargets& targets) {
    return !targets.empty() && K::Pass(s, context, FirstTarget(targets));
  }
  template <class S>
  static bool ClipTest(const S& s, TimeLineModel& context, const SkillTargets& targets) {
    return targets.empty() || K::Pass(s, context, FirstTarget(targets));
  }
};

/// The settings of a test that takes nothing but `isReverse`.
struct ReverseConditionSettings {
  SkillTargetType skillTargetType = SkillTargetType::Creator;
  SkillConditionType skillConditionType = SkillConditionType::Cancel;
  bool isReverse = false;
  static void Bind(engine::reflect::TypeBuilder<ReverseConditionSettings>& b) {
    b.Field("isReverse", &ReverseConditionSettings::isReverse);
  }
};

}  // namespace game
