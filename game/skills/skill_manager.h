#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/physics/physics_2d.h"
#include "game/core/id_numbers.h"
#include "game/core/manager_instances.h"
#include "game/skills/skill_model_data.h"
#include "game/skills/skill_target_type.h"

namespace engine {
class GameObject;
}
namespace engine::reflect {
class Registry;
struct ReadContext;
}  // namespace engine::reflect
namespace engine::timeline {
class TimelineService;
}

namespace game {

class TimeLineModel;
class SkillKinds;

/// The registry of skills: every record of "Data/Skill", loaded once when the manager starts.
/// Waking, it adds the "Skill" track type that skill timelines are made of and the action-module
/// kind "SkillModel" through which hook lists fire skills.
class SkillManager : public BoundManager<SkillManager> {
 public:
  static constexpr std::string_view kDataKind = "Skill";
  static constexpr std::string_view kTrackType = "Skill";

  static constexpr std::string_view kMainAnimator = "View Container/Sprite Main";
  static constexpr std::string_view kGunAnimator = "View Container/Gun Point/Sprite Gun";
  static constexpr std::string_view kGunFirePoint = "View Container/Gun Point/Sprite Gun/Fire Point";

  /// In load order; records added before the load (tests, tools) stay ahead of the loaded ones.
  std::vector<std::shared_ptr<const SkillModelData>> SkillDatasList;
  /// Child paths of an entity's main sprite animator, gun sprite animator and muzzle.
  std::string mainAnimator{kMainAnimator};
  std::string gunAnimator{kGunAnimator};
  std::string gunFirePoint{kGunFirePoint};
  engine::Handle<engine::GameObject> timeLine;
  /// The deepest a skill fired as an action may fire skills in turn.
  static constexpr int kMaxApplyDepth = 8;
  /// Skills being fired as actions right now, one inside another.
  int applyDepth = 0;

  static SkillManager* Instance() { return instance(); }
  /// The first skill with that id, or null. Linear.
  static std::shared_ptr<const SkillModelData> GetSkillModelData(std::string_view id);
  /// How a remote call names a skill: its number among the registered ids, or its id text.
  static engine::net::Value SkillRef(std::string_view id);
  /// The skill a received SkillRef names, or null.
  static std::shared_ptr<const SkillModelData> FindSkillRef(const engine::net::Value& ref);
  /// A fresh list each call, so later changes to the context do not reach a list handed out.
  static std::vector<engine::Handle<engine::GameObject>> GetSkillTarget(SkillTargetType type,
                                                                        const TimeLineModel& timeLine);
  /// The same list written into `targets` (replacing what it held), in the storage it has.
  static void FillSkillTarget(SkillTargetType type, const TimeLineModel& timeLine,
                              std::vector<engine::Handle<engine::GameObject>>& targets);
  /// A buffer for a target selection's query, kept between selections so that a steady fight
  /// selects without heap allocation: the kept one, or an empty one while it is out (a selection
  /// inside another) or without a manager. Give it back with `ReturnHits`.
  static std::vector<engine::physics::RaycastHit2D> TakeHits();
  static void ReturnHits(std::vector<engine::physics::RaycastHit2D> hits);
  /// The child paths of the live instance; the defaults without one. Views of the instance's
  /// own fields, good until those change.
  static std::string_view GetMainAnimator();
  static std::string_view GetGunAnimator();
  static std::string_view GetGunFirePoint();
  static engine::Handle<engine::GameObject> GetTimeLine();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override { CheckIds(); }
  void Update() override { CheckIds(); }
  /// Timelines that were pooled for later; nothing queues them, so a cast never waits here.
  std::vector<engine::Handle<engine::GameObject>> timeLineQueue;
  /// Initializes the next queued timeline, when there is one.
  static void DequeueTimeLineQueue();

  /// Loads the records once, whichever registry that names skills asks first.
  void Load();
  /// Once, after every manager has started (so every registry has loaded): drops each loaded
  /// record naming a buff, bullet, area, particle, sound or skill id its registry lacks, with one
  /// load error naming its file and the field path.
  void CheckIds();

  /// Reads one skill record: `timeLine` inline or as the id of a file under assets/TimeLine,
  /// `skillModelType` by member name or number, `conditions` and `skills` through the World's
  /// skill kinds, the rest through the registry. Throws
  /// AssetError naming the file and field.
  static void ReadSkillModelData(const nlohmann::ordered_json& json, SkillModelData& record,
                                 const engine::reflect::Registry& registry, engine::timeline::TimelineService& timelines,
                                 const SkillKinds& kinds, engine::reflect::ReadContext& ctx);

 private:
  friend class CastContext;
  bool loaded_ = false;
  // The plain contexts of the casts in progress, the first `castContextsLent_` of them lent.
  std::vector<std::shared_ptr<TimeLineModel>> castContexts_;
  std::size_t castContextsLent_ = 0;
  std::vector<engine::physics::RaycastHit2D> hits_;
  IdNumbers skillNumbers_;
  bool idsChecked_ = false;
  /// The file of each record loaded.
  std::unordered_map<const SkillModelData*, std::string> files_;
};

}  // namespace game
