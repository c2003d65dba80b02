#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/net/value.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/bullet_info.h"
#include "game/combat/bullet_show.h"
#include "game/combat/entity_roles.h"
#include "game/combat/factions_type.h"
#include "game/combat/shot_layers.h"
#include "game/combat/show_queue.h"

namespace engine::net {
struct RemoteCallInfo;
template <class T>
class RemoteCallTable;
}  // namespace engine::net

namespace game {

/// A live bullet: the owning client moves it, finds its hits and removes it in the physics
/// step; the other client shows or hides its copy, mirrors its outline, and flies the copy
/// itself from the course the show carries (record, heading, speed, target): no pose streams.
/// The owner sends the course again when its bullet takes a new target, and now and then, so
/// that a copy that went astray or was made for a late joiner is set right. A copy that holds
/// a course counts its lifetime down as the owner does and ends by itself, effect and all.
class BulletHandler : public engine::Component, public ShotEntityRole {
 public:
  /// Seconds between outline checks; the outline goes, with a show, only when it changed since
  /// it last went, or when it last went `kOutlineRefreshSeconds` ago, so that a copy made for a
  /// late joiner (with the template's outline) is complete within that time.
  static constexpr float kOutlineSyncInterval = 0.5f;
  static constexpr double kOutlineRefreshSeconds = 4;
  /// Most entries an outline map may have.
  static constexpr std::size_t kMaxOutlineEntries = 8;
  /// Seconds between two courses of a live bullet that kept to its own; with the outline's,
  /// so that both go in one show, and within the 5 s a late joiner waits at most.
  static constexpr double kCourseRefreshSeconds = kOutlineRefreshSeconds;

  /// "SyncShowBullet" and "SyncBulletOutline".
  static void RemoteCalls(engine::net::RemoteCallTable<BulletHandler>& calls);

  /// Set by the spawner before `Initialize`.
  std::optional<BulletInfo> bulletInfo;
  /// Animation controllers of "View Container/Sprite Main" by faction; empty keeps the template's.
  std::string friendlyAnimator;
  std::string hostileAnimator;
  float updateTimer = 0;  ///< outline sync countdown

  /// Runs the OnCreate hooks, takes the faction's controller, removes a player's shot fired from
  /// behind a wall, then shows the bullet with its course, and its outline when due, to the others.
  void Initialize();
  /// One physics step on the owning client: lifetime, movement, hits. The manager steps its
  /// live bullets itself, all at once (see BulletManager::FixedUpdate).
  void BulletUpdate();
  /// The first part of the owner's step: lifetime, then movement. The circle to look for hits
  /// with (swept along the step when it moved farther than its radius), or none when the
  /// bullet is not live here or is gone.
  std::optional<engine::physics::CircleQuery> Advance(const ShotLayers& layers);
  /// The rest of the step: the hits among what `query` answered, `cast` along the way and
  /// `atEnd` where it ended, each object once and nearest along the path first, until the
  /// bullet is removed.
  void HitAlong(const engine::physics::CircleQuery& query, std::span<const engine::physics::RaycastHit2D> cast,
                std::span<const engine::physics::RaycastHit2D> atEnd, const ShotLayers& layers);
  /// Counts the bullet's lives, so that a step can tell a bullet fired again while it ran.
  std::uint32_t life() const { return life_; }
  /// Removes the bullet once a life: the effect when `isEffect`, the OnRemove hooks, back to
  /// its pool, hidden on the others.
  void OnRemove(bool isEffect);
  /// Sends the outline state to the others, with a show, when it changed or is due again.
  void OutlineSync();
  /// Whether the bullet is between `Initialize` and `OnRemove`.
  bool IsLive() const { return live_; }

  /// The owner's step (`BulletUpdate`); a copy flies along the last course it took.
  /// Targets one bullet is sized for meeting (along a step, and hit in a life) from the start.
  static constexpr std::size_t kMetAtOnce = 8;
  /// The hit list of the next life, emptied: the last life's storage, or before the first life
  /// the one sized with the object.
  BulletHits TakeHitStorage();
  /// Sizes the buffers a step reuses for what a bullet meets in a life, so that a pooled
  /// bullet allocates nothing on its first flights either.
  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

  /// The owner's shows of a frame (see BulletShowBatch): each entry the difference of its view
  /// id from the one before (the first from this view's), then its packed BulletShow. Every
  /// named view must be the sender's and a bullet; one that is gone here is passed over. A bad
  /// entry drops the whole call with one log line.
  void SyncShowBullet(const engine::net::RemoteCallInfo& info, std::string shows);
  /// Shows or hides this copy as the owner said (one entry of SyncShowBullet).
  void TakeShow(const BulletShow& show);
  /// The outline alone, by name; this game's own outlines ride on the shows.
  void SyncBulletOutline(const engine::net::RemoteCallInfo& info, std::string uuid, engine::net::ValueMap statsList);

 private:
  struct Contact {
    engine::Handle<engine::GameObject> object;
    engine::Vec2 point;
    float distance = 0;
  };

  /// `OnRemove`; the others are told unless `copyEndsItself`.
  void Remove(bool isEffect, bool copyEndsItself);
  /// Ends the copy whose lifetime ran out, with the record's effect, as the owner ended its own.
  void EndCopy();
  void RunHooks(const ActionModuleList& hooks, engine::Handle<engine::GameObject> target, DamageInfo* damage);
  void SetAnimatorFor(FactionsType faction);
  bool FiredThroughWall() const;
  /// The record's effect on every client.
  void ShowEffect(engine::Vec3 at);
  /// Names the record's effect on a hide or spark, by the record when the copy knows it.
  void SetEffect(BulletShow& show) const;
  /// An effect on this client only.
  static void ShowEffectHere(engine::Vec3 at, EffectType effect);
  /// Shows or hides the copy on the others; a show takes the outline along when it is due.
  void SendShow(bool isShow);
  /// The outline as it is drawn here; none without an EffectSpriteOutline.
  std::optional<BulletShow::Outline> CurrentOutline() const;
  /// Whether `outline` is to go: it changed since it last went, or went long enough ago.
  bool OutlineDue(const std::optional<BulletShow::Outline>& outline) const;
  void MarkOutlineSent(const std::optional<BulletShow::Outline>& outline);
  /// The course of the owner's bullet as it travels; none when the copy could not fly it.
  std::optional<BulletShow::Course> Course() const;
  /// The lifetime a copy counts down to end on the step the owner's ends.
  float LifeForCopy() const;
  /// Takes a course sent by the owner, its record checked.
  void TakeCourse(const BulletShow::Course& course);
  /// One contact; false when the step ends (the bullet is gone).
  bool HitContact(const Contact& contact, const ShotLayers& layers);

  // What the last outline call carried, and when (realtime seconds).
  std::optional<BulletShow::Outline> sentOutline_;
  double outlineSentAt_ = -1e9;
  double courseSentAt_ = -1e9;
  // Where the coming removal shows the record's effect, if it does.
  std::optional<engine::Vec3> removalEffectAt_;
  // A copy flies while it holds a course.
  bool flying_ = false;
  // The owner's last show carried a course: the copy counts its lifetime down itself.
  bool copyFliesCourse_ = false;
  bool live_ = false;
  std::uint32_t life_ = 0;
  // Whether the manager's step runs this live bullet's, in place of its own FixedUpdate.
  bool steppedByManager_ = false;
  // Where the bullet stands in the manager's live list while live, so leaving it costs no search.
  std::size_t liveSlot_ = 0;
  friend class BulletManager;
  BulletHits spareHits_;  // the first life's hit list, sized with the object
  std::vector<Contact> contacts_;                      // reused every step
  std::vector<TakenShow<BulletShow>> takenShows_;      // reused by every show call taken here
  // The one-target list hooks get, reused; taken while in use, so a hook that runs this
  // bullet's hooks again starts a list of its own.
  std::vector<engine::Handle<engine::GameObject>> hookTargets_;
  // Reused by a step the bullet takes alone: its query, and the hits and where they lie.
  std::vector<engine::physics::CircleQuery> ownQuery_;
  std::vector<engine::physics::RaycastHit2D> ownHits_;
  std::vector<engine::physics::CircleQueryRange> ownRanges_;
};

}  // namespace game
