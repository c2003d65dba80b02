#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/net/value.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/bullet_info.h"
#include "game/combat/entity_roles.h"
#include "game/combat/factions_type.h"

namespace engine::net {
struct RemoteCallInfo;
template <class T>
class RemoteCallTable;
}  // namespace engine::net

namespace game {

/// A live bullet: the owning client moves it, finds its hits and removes it in the physics
/// step; the other client shows or hides its copy and mirrors its outline.
class BulletHandler : public engine::Component, public ShotEntityRole {
 public:
  /// Seconds between outline checks; the outline goes only when it changed since it last
  /// went, or when it last went `kOutlineRefreshSeconds` ago, so that a copy made for a late
  /// joiner (with the template's outline) is complete within that time.
  static constexpr float kOutlineSyncInterval = 0.5f;
  static constexpr double kOutlineRefreshSeconds = 5;
  /// Most entries an outline map may have.
  static constexpr std::size_t kMaxOutlineEntries = 8;

  /// "SyncShowBullet" and "SyncBulletOutline".
  static void RemoteCalls(engine::net::RemoteCallTable<BulletHandler>& calls);

  /// Set by the spawner before `Initialize`.
  std::optional<BulletInfo> bulletInfo;
  /// Animation controllers of "View Container/Sprite Main" by faction; empty keeps the template's.
  std::string friendlyAnimator;
  std::string hostileAnimator;
  float updateTimer = 0;  ///< outline sync countdown

  /// Runs the OnCreate hooks, takes the faction's controller, removes a player's shot fired from
  /// behind a wall, then shows the bullet to the others and sends its outline.
  void Initialize();
  /// One physics step on the owning client: lifetime, movement, hits.
  void BulletUpdate();
  /// Removes the bullet once a life: the effect when `isEffect`, the OnRemove hooks, back to
  /// its pool, hidden on the others.
  void OnRemove(bool isEffect);
  /// Sends the outline state to the others when it changed or is due again.
  void OutlineSync();
  /// Whether the bullet is between `Initialize` and `OnRemove`.
  bool IsLive() const { return live_; }

  void FixedUpdate() override { BulletUpdate(); }
  void Update() override;

  void SyncShowBullet(const engine::net::RemoteCallInfo& info, std::string uuid, bool isShow, engine::Vec3 position,
                      std::int32_t factionsType);
  void SyncBulletOutline(const engine::net::RemoteCallInfo& info, std::string uuid, engine::net::ValueMap statsList);

 private:
  struct Contact {
    engine::Handle<engine::GameObject> object;
    engine::Vec2 point;
    float distance = 0;
  };

  void RunHooks(const ActionModuleList& hooks, engine::Handle<engine::GameObject> target, DamageInfo* damage);
  void SetAnimatorFor(FactionsType faction);
  bool FiredThroughWall() const;
  void ShowEffect(engine::Vec3 at) const;
  void SendShow(bool isShow);
  /// Every object the bullet's circle touches this step, each once, nearest along the path first.
  void FindContacts(engine::Vec2 from, engine::Vec2 to);
  /// One contact; false when the step ends (the bullet is gone).
  bool HitContact(const Contact& contact);

  // What the last outline call carried, and when (realtime seconds).
  engine::net::ValueMap sentOutline_;
  double outlineSentAt_ = -1e9;
  bool live_ = false;
  std::vector<Contact> contacts_;                      // reused every step
  // The one-target list hooks get, reused; taken while in use, so a hook that runs this
  // bullet's hooks again starts a list of its own.
  std::vector<engine::Handle<engine::GameObject>> hookTargets_;
  // Reused every step: what the sweep met, and what the circle overlaps where it ended.
  std::vector<engine::physics::RaycastHit2D> hits_, endHits_;
};

}  // namespace game
