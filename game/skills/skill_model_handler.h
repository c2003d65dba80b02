#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/combat/entity_roles.h"
#include "game/combat/entity_stats.h"
#include "game/skills/skill_model_info.h"

namespace engine::reflect {
class Registry;
}

namespace game {

class Entity;

/// The skills of one caster: one info per skill, the recharge of their stacks, the poll of the
/// cast buttons (or a timer for a computer-controlled caster) and the cast of a slot. Every
/// client builds the infos; only the caster's owner polls, recharges and casts.
class SkillModelHandler : public engine::Component, public SkillHandlerStacks {
 public:
  static constexpr float kPlayerPollInterval = 0.05f;
  static constexpr float kPollInterval = 0.5f;
  static constexpr float kFastestPollInterval = 0.25f;
  /// Seconds between two removals of the repeated infos that fired actions leave.
  static constexpr float kExcludeInterval = 3.0f;
  static constexpr const char* kChargedTag = "蓄力技能";

  /// Two infos are equal when their skills' ids are.
  struct SkillModelInfoComparer {
    bool operator()(const SkillModelInfo& a, const SkillModelInfo& b) const;
    std::size_t operator()(const SkillModelInfo& info) const;
  };

  float castTimer = 0;  ///< seconds to the next poll
  std::vector<std::string> skillList;  ///< authored skill ids, in slot order
  std::vector<SkillModelInfo> skillModelInfos;
  float continuousTimer = 0;  ///< the handler-wide lock-out, seconds
  float updateTimer = 0;      ///< seconds to the next removal of repeated infos

  static void Register(engine::reflect::Registry& registry);

  /// Builds the infos from `skillList` (ids the registry lacks are left out); a skill with a
  /// recharge time starts empty.
  void Start() override;
  /// A computer-controlled caster, on its owner, reserves the skill timelines its slot casts can
  /// play at once in the timeline pool (made now, where it grows), and gives them back when
  /// disabled.
  void OnEnable() override;
  void OnDisable() override;
  /// The poll, on the owner.
  void Update() override;
  /// The recharge, on the owner.
  void FixedUpdate() override;

  /// Casts every ready skill of the slot.
  void CastSkillModel(SkillModelType castSkillType);
  /// Gives the slot's spent stack back: its timers and the lock-out cleared.
  void CancelSkillCast(SkillModelType castSkillType);
  /// The first info of that skill id, or null; valid until the list changes.
  SkillModelInfo* FindSkillModel(std::string_view SkillDatasID);
  /// The first info of that slot, or null; valid until the list changes.
  SkillModelInfo* FindSkillModel(SkillModelType skillModelType);
  /// Keeps the first info of each skill id, in order.
  void ExcludeRepeatSkillModelInfo();

  std::optional<Stack> GetSkillStack(SkillStackSlot slot) const override;

  /// Seconds between two polls of a computer-controlled caster with these final stats.
  static float PollInterval(const EntityStats* stats);
  /// How fast the slot's recharge timer runs (per second of game time); 0 for `None`.
  static float RechargeRate(SkillModelType slot, const EntityStats* stats);
  /// The stacks a stack stat gives: its whole part after adding 0.9.
  static int MaxStackOf(float stackStat);
  /// How many timelines the slot skills of `skillList` can play at once: a slot cast locks
  /// every slot for its `continuous` seconds, so the longest timeline over the shortest lock,
  /// rounded up; one per skill when none locks; 0 without a timeline.
  std::size_t TimeLinesAtOnce() const;

 private:
  /// The caster's Entity: found by a scan of the object's components once, then through its
  /// handle, since the poll and the recharge ask for it every step.
  const Entity* Caster() const;
  const EntityStats* Stats() const;
  bool IsPlayer() const;
  void Poll(float dt);
  void Recharge(float dt);

  std::size_t reservedTimeLines_ = 0;
  mutable engine::Handle<Entity> caster_;
};

}  // namespace game
