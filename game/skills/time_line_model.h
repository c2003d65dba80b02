#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/net/value.h"
#include "engine/timeline/timeline_player.h"
#include "game/combat/buff_info.h"
#include "game/combat/damage_info.h"
#include "game/skills/kept_optional.h"
#include "game/skills/skill_model_data.h"
#include "game/skills/skill_model_type.h"

namespace engine {
class GameObject;
}
namespace engine::net {
struct RemoteCallInfo;
template <class T>
class RemoteCallTable;
}  // namespace engine::net
namespace engine::reflect {
class Registry;
}

namespace game {

/// The context of one running skill. On the pooled skill-timeline object it is the component
/// that plays the skill's timeline on the caster's client and has the other clients replay it;
/// made as a plain value it is the context a cast hands its condition and skill modules.
class TimeLineModel : public engine::Component {
 public:
  static constexpr const char* kTemplatePath = "SkillTimeLine/Skill TimeLine";
  static constexpr const char* kTag = "TimeLine";
  /// Seconds between two action-speed messages of a playing copy.
  static constexpr float kUpdateInterval = 1.0f;
  /// Longest skill id accepted from a peer.
  static constexpr std::size_t kMaxSkillIdBytes = 256;
  /// Targets a cast's lists have room for from the start (an area hands on its crowd).
  static constexpr std::size_t kTargetsAtOnce = 32;

  engine::Handle<engine::timeline::TimelinePlayer> playableDirector;  ///< none in the plain form
  std::shared_ptr<const SkillModelData> skillModelData;
  SkillModelType skillCastType = SkillModelType::None;  ///< None when fired as an action
  float actionSpeed = 1;  ///< the creator's actionSpeed stat, refreshed on every copy
  float accumulation = 0;  ///< charge ratio, 0 to 1
  engine::Handle<engine::GameObject> creator;
  std::vector<engine::Handle<engine::GameObject>> target;
  std::vector<engine::Handle<engine::GameObject>> trackTarget;  ///< chosen by the last target clip or module
  std::optional<DamageInfo> damageInfo;
  KeptOptional<BuffInfo> buffInfo;  ///< keeps its lists across casts
  std::vector<DamageInfo> buffDamageInfos;
  /// The plain form's scratch: the list an instant condition or skill module works on, filled
  /// afresh for each module and kept for its storage.
  std::vector<engine::Handle<engine::GameObject>> moduleTargets;
  float updateTimer = 0;  ///< seconds to the next action-speed message

  /// "SyncInitializeTimeLine", "SyncUpdateTimeLine" and "SyncShowTimeLine" on the object's view.
  static void RemoteCalls(engine::net::RemoteCallTable<TimeLineModel>& calls);
  static void Register(engine::reflect::Registry& registry);

  /// Every field back to a new context's value (the player handle stays): a pooled object
  /// starts each cast and each replay from nothing of its last use.
  void ResetContext();
  /// Resets, then takes what a cast gives from its plain context: creator, target list (the
  /// same list), skill, slot and the triggering records.
  void BeginCast(const TimeLineModel& context);

  /// On the owner, after a cast filled the fields and put the skill's timeline on the player:
  /// time 0, skill tracks bound to this object, play and evaluate time 0 at once, the replay
  /// sent to the others; a slot cast then ends its caster's other primary timelines.
  void Initialize();
  /// Cancels the running cast: the caster's slot is given back, the player paused, the copies
  /// hidden at once; the next physics step pools the object.
  void CancelSkillCast(engine::Handle<engine::GameObject> target);
  /// On the owner, for a cast cut short: stops the player, hides the copies and returns the
  /// object to its pool.
  void StopAndPool();

  /// Sizes the target lists, so that a pooled timeline's first casts allocate nothing either.
  void Awake() override;
  void FixedUpdate() override;

  /// `creator` is an entity reference (see EntityRefOf), `skill` a SkillManager::SkillRef.
  void SyncInitializeTimeLine(const engine::net::RemoteCallInfo& info, engine::net::Value creator,
                              engine::net::Value skill);
  void SyncUpdateTimeLine(const engine::net::RemoteCallInfo& info);
  void SyncShowTimeLine(const engine::net::RemoteCallInfo& info, bool isShow);

 private:
  engine::timeline::TimelinePlayer* Player();
  /// Time 0, skill tracks bound to this object, play, and time 0 evaluated now.
  void PlayFromStart(engine::timeline::TimelinePlayer& player);
  void SendShow(bool isShow);
  /// On the owner: stops the player and returns the object to its pool, hiding the copies
  /// first when `hideCopies` (their replays end by themselves when the timeline does).
  void Pool(bool hideCopies);

  bool replaying_ = false;  ///< on a copy: showing a replay that has not ended
  void RefreshActionSpeed();
};

}  // namespace game
