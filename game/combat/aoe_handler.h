#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/aoe_info.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/damage_info.h"
#include "game/combat/entity_roles.h"

namespace engine::net {
struct RemoteCallInfo;
template <class T>
class RemoteCallTable;
}  // namespace engine::net

namespace game {

struct ObjectShow;

class Entity;

/// A live area effect: the owning client moves it, tracks the entities and bullets inside it
/// and runs its hooks in the physics step; the other client only shows or hides its copy.
class AoeHandler : public engine::Component, public ShotEntityRole {
 public:
  /// "SyncShowAoe".
  static void RemoteCalls(engine::net::RemoteCallTable<AoeHandler>& calls);

  /// Set by the spawner before `Initialize`.
  std::optional<AoeInfo> aoeInfo;
  /// The record every hook gets, made by `Initialize` and kept for the area's life.
  DamageInfo damageInfo;

  /// Prepares the damage record (its creator is the area itself when `isDeath`), empties the
  /// in-range lists, runs OnCreate without targets and shows the area to the others.
  void Initialize(bool isDeath);
  /// One physics step on the owning client: lifetime, movement, scan, enter and leave, tick.
  /// Cost: one circle query and one pass over the "Entity"-tagged objects.
  void aoeUpdate();
  /// Removes the area once a life: OnRemove over what is inside, back to its pool, hidden on
  /// the others.
  void OnRemove();
  /// Whether the area is between `Initialize` and `OnRemove`.
  bool IsLive() const { return live_; }

  /// Gives `next` the in-range lists of the last life (Initialize empties them), or before the
  /// first life the ones sized with the object.
  void LendRangeStorage(AoeInfo& next);
  /// Entities or bullets inside one area that its buffers are sized for from the start.
  static constexpr std::size_t kCrowd = 32;
  /// Sizes the buffers a step reuses for a crowd, so that a pooled area allocates nothing on
  /// its first lives either.
  void Awake() override;
  void FixedUpdate() override { aoeUpdate(); }

  /// The owner's area shows and hides of a frame (see ObjectShowBatch), on the first one's view.
  /// Every named view must be the sender's and an area; a bad entry drops the whole call with
  /// one log line.
  void SyncShowAoe(const engine::net::RemoteCallInfo& info, std::string shows);
  /// Shows (at its place) or hides this copy as the owner said (one entry of SyncShowAoe).
  void TakeShow(const ObjectShow& show);

 private:
  using Targets = std::vector<engine::Handle<engine::GameObject>>;

  /// Runs every module of `hooks` over `targets` while this life lasts; false once it ended.
  bool RunHooks(const ActionModuleList& hooks, const Targets& targets, std::uint32_t life);
  bool RunHooksOn(const ActionModuleList& hooks, engine::Handle<engine::GameObject> target, std::uint32_t life);
  bool Lasts(std::uint32_t life) const { return live_ && life_ == life; }
  void SendShow(bool isShow);
  /// Fills `scannedEntities_` and `scannedBullets_`; false when ground removed the area.
  bool Scan();
  /// Whether `object` is an entity, no area, that this area's faction filter takes; `own` is
  /// this area's Entity.
  bool Passes(const engine::GameObject& object, const Entity* own) const;
  /// The faction filter alone, for an entity `other`.
  bool TakesFaction(const Entity& other, const Entity* own) const;
  /// The enter and leave passes of one list; false once the area's life ended.
  bool EnterAndLeave(InRangeList& inRange, const InRangeList& scanned, const ActionModuleList& onEnter,
                     const ActionModuleList& onLeave, const char* enterText, const char* leaveText, std::uint32_t life);

  bool live_ = false;
  std::uint32_t life_ = 0;  // counts initializations: a pooled area may start again inside a hook
  // Reused every step.
  InRangeList scannedEntities_, scannedBullets_;
  InRangeList spareEntities_, spareBullets_;  // the first life's in-range lists
  Targets snapshot_;
  std::vector<AoeManager::BulletSpot> nearBullets_;
  // The one-target list of enter and leave hooks, reused; taken while in use, so a hook that
  // runs this area's hooks again starts a list of its own.
  Targets hookTargets_;
  // What the OnRemove hooks get, reused the same way.
  Targets removedEntities_, removedBullets_;
  std::vector<engine::physics::RaycastHit2D> hits_;
};

}  // namespace game
