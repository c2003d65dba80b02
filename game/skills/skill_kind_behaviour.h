#pragma once
#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/timeline/clip_behaviour.h"
#include "game/combat/acts_here.h"
#include "game/skills/base_condition_module.h"
#include "game/skills/base_skill_module.h"
#include "game/skills/skill_condition_type.h"
#include "game/skills/skill_manager.h"
#include "game/skills/time_line_model.h"

namespace game {

/// The three families of skill elements.
enum class SkillFamily { Condition, Target, Action };

using SkillTargets = std::vector<engine::Handle<engine::GameObject>>;

/// A kind of skill element `K` declares, once:
///   `static constexpr SkillFamily kFamily;` and `struct Settings` (defaults in its members, its own
///   fields bound by `static void Bind(engine::reflect::TypeBuilder<Settings>&)`; the shared
///   `skillTargetType`, `isSync` and `skillConditionType` are bound when present), then its action:
///   Condition `static bool Test(const Settings&, TimeLineModel&, const SkillTargets&)` and
///   optionally `static void Commit(...)` with the same parameters (and, where the clip combines
///   its targets otherwise than the module, `static bool ClipTest(...)`: the clip's whole test
///   with its own effects, in place of `Test` and `Commit`); Target `static void Select(...)`,
///   which replaces the context's `trackTarget` in the storage it has (or leaves it as it is),
///   or `static SkillTargets Select(...)`, whose fresh list becomes the `trackTarget`; Action
///   `static void Act(...)`. The caster is the context's `creator`.
template <class K>
concept HasTargetType = requires(typename K::Settings s) { s.skillTargetType; };
template <class K>
concept HasSync = requires(typename K::Settings s) { s.isSync; };
/// A kind that declares `static constexpr bool kEveryClient = true;` acts on every client.
template <class K>
concept ActsOnEveryClient = requires { requires K::kEveryClient; };
template <class K>
concept HasClipTest = requires(const typename K::Settings& s, TimeLineModel& m, const SkillTargets& t) {
  { K::ClipTest(s, m, t) } -> std::convertible_to<bool>;
};
/// An action that acts in every frame the playhead is inside its clip (`static constexpr bool
/// kEveryFrame = true;`), not once per play.
template <class K>
concept ActsEveryFrame = requires { requires K::kEveryFrame; };
/// A kind whose clips play a behaviour of its own (`using Behaviour = B;`, made as `B(const
/// Settings&)`) in place of the common once-per-play step; it has no instant module twin.
template <class K>
concept HasOwnBehaviour = requires { typename K::Behaviour; };
/// A kind that refuses clips laid wrongly on their timeline: `static std::optional<std::string>
/// CheckClip(const Settings&, double start, double duration)`.
template <class K>
concept ChecksClip = requires(const typename K::Settings& s) {
  { K::CheckClip(s, 0.0, 0.0) } -> std::convertible_to<std::optional<std::string>>;
};
template <class K>
concept HasCommit = requires(const typename K::Settings& s, TimeLineModel& m, const SkillTargets& t) { K::Commit(s, m, t); };

/// The entities a kind works on: a fresh list from the context, or none for a kind without a
/// target type.
template <class K>
SkillTargets KindTargets(const typename K::Settings& settings, const TimeLineModel& context) {
  if constexpr (HasTargetType<K>) return SkillManager::GetSkillTarget(settings.skillTargetType, context);
  return {};
}
/// The same list written into `targets`, in the storage it has.
template <class K>
void FillKindTargets(const typename K::Settings& settings, const TimeLineModel& context, SkillTargets& targets) {
  if constexpr (HasTargetType<K>) SkillManager::FillSkillTarget(settings.skillTargetType, context, targets);
  else targets.clear();
}

/// The clip's action once the targets are known (the condition's verdict is handled by the caller).
template <class K>
void RunKindAction(const typename K::Settings& settings, TimeLineModel& context, const SkillTargets& targets) {
  if constexpr (K::kFamily == SkillFamily::Condition) {
    if constexpr (HasClipTest<K>) {
      // A clip that fails for several targets cancels once: a second cancel changes nothing.
      if (!K::ClipTest(settings, context, targets) && settings.skillConditionType == SkillConditionType::Cancel)
        context.CancelSkillCast(context.creator);
      return;
    }
    if (!K::Test(settings, context, targets)) {
      if (settings.skillConditionType == SkillConditionType::Cancel) context.CancelSkillCast(context.creator);
      return;
    }
    if constexpr (HasCommit<K>) K::Commit(settings, context, targets);
  } else if constexpr (K::kFamily == SkillFamily::Target) {
    if constexpr (std::is_void_v<decltype(K::Select(settings, context, targets))>) K::Select(settings, context, targets);
    else context.trackTarget = K::Select(settings, context, targets);
  } else {
    K::Act(settings, context, targets);
  }
}

/// The behaviour a clip of kind `K` makes for each play: it acts in its first frame, once per
/// play, on the client that owns the skill-timeline object (on every client with `isSync`).
template <class K>
class SkillKindBehaviour : public engine::timeline::ClipBehaviour {
 public:
  engine::Handle<TimeLineModel> timeLine;
  engine::Handle<engine::GameObject> owner;
  SkillTargets target;
  bool isTrigger = false;
  typename K::Settings settings;

  explicit SkillKindBehaviour(const typename K::Settings& s) : settings(s) {
    // Room for what the cast hands on, so that a new graph's first play allocates nothing.
    if constexpr (HasTargetType<K>)
      target.reserve(s.skillTargetType == SkillTargetType::Creator ? 1 : TimeLineModel::kTargetsAtOnce);
  }
  /// As new from `s`, keeping the storage of the last play.
  void Remake(const typename K::Settings& s) {
    timeLine = {};
    owner = {};
    target.clear();
    isTrigger = false;
    settings = s;
  }

  void ProcessFrame(const engine::timeline::FrameInfo&, const engine::timeline::TrackBinding& bound) override {
    if (isTrigger && !ActsEveryFrame<K>) return;
    owner = bound.object ? bound.object->handle() : engine::Handle<engine::GameObject>{};
    isTrigger = true;
    engine::GameObject* object = owner.Get();
    if (!object) return;
    bool sync = false;
    if constexpr (HasSync<K>) sync = settings.isSync;
    if constexpr (ActsOnEveryClient<K>) sync = true;
    if (!sync && !ActsHere(*object)) return;
    target.clear();
    TimeLineModel* context = object->TryGet<TimeLineModel>();
    if (!context) return;
    timeLine = context->HandleAs<TimeLineModel>();
    FillKindTargets<K>(settings, *context, target);
    RunKindAction<K>(settings, *context, target);
  }
};

/// The behaviour a clip of kind `K` plays: its own, or the common one.
template <class K>
struct ClipBehaviourFor {
  using Type = SkillKindBehaviour<K>;
};
template <HasOwnBehaviour K>
struct ClipBehaviourFor<K> {
  using Type = typename K::Behaviour;
};
template <class K>
using ClipBehaviourOf = typename ClipBehaviourFor<K>::Type;

/// The instant form of an action or target kind.
template <class K>
class SkillKindModule : public BaseSkillModule {
 public:
  typename K::Settings settings;
  explicit SkillKindModule(const typename K::Settings& s) : settings(s) {}
  void Skill(TimeLineModel& context) const override {
    FillKindTargets<K>(settings, context, context.moduleTargets);
    RunKindAction<K>(settings, context, context.moduleTargets);
  }
  const void* KindSettings() const override { return &settings; }
  std::type_index KindSettingsType() const override { return typeid(typename K::Settings); }
};

/// The instant form of a condition kind: it tests and, when told, spends; it never cancels.
template <class K>
class SkillKindConditionModule : public BaseConditionModule {
 public:
  typename K::Settings settings;
  explicit SkillKindConditionModule(const typename K::Settings& s) : settings(s) {}
  bool Condition(TimeLineModel& context) const override {
    FillKindTargets<K>(settings, context, context.moduleTargets);
    return K::Test(settings, context, context.moduleTargets);
  }
  void Commit(TimeLineModel& context) const override {
    if constexpr (HasCommit<K>) {
      FillKindTargets<K>(settings, context, context.moduleTargets);
      K::Commit(settings, context, context.moduleTargets);
    }
  }
  const void* KindSettings() const override { return &settings; }
  std::type_index KindSettingsType() const override { return typeid(typename K::Settings); }
};

}  // namespace game
