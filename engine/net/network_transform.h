#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/protocol.h"
#include "engine/physics/physics_world.h"

namespace engine::reflect {
class Registry;
}

namespace engine::net {

class NetworkService;
class NetworkView;

/// Streams the pose of a networked object from its owner to the other clients. The owner
/// sends its local position, its body's velocity, its z rotation and scale, and those of the
/// listed children, at most `sendRate` times a second on ticks every object of that rate
/// shares, so that they go in one batch, and only when the copy would show it wrong: a copy
/// carries on along the sent velocity for `kCoastSeconds`, so an object that keeps its course
/// is sent again only at the last tick before that runs out. An object that stops or turns
/// back sharply and leaves the course its copy follows by more than `kUrgentError` (a landing)
/// goes in that frame's batch, off the tick. The listed children go with it when one of them
/// moved (by `kTickError` or a degree) and once a second; otherwise the root goes alone, and the
/// copy keeps its children as they were. A pose that comes to rest goes three times, and
/// a still object once a second, so that a lost last state is made good and a late joiner is
/// told. A body in free fall (its velocity gained its template's gravity since the last frame)
/// says so, and its copy coasts along the same curve; a body that starts or stops falling (a
/// landing) is sent off the tick, a landing even within half an interval of the last send, and
/// again in the next two frames if the contact has not stopped the body as the copy thinks. An
/// object enabled again (a pooled one taken) or moved `snapDistance` or more from its sent
/// pose (a respawn, a teleport) goes at once too. A
/// copy eases from where it shows the object toward each new state over one interval at
/// `sendRate`, far or near, as a longer glide cuts the corners of its way (a hidden copy, or
/// one the state puts `snapDistance` away, takes it at once), and ignores states older than
/// the newest it took. The body of a copy is kinematic: the owner's
/// simulation moves it, not this client's. Needs the object's NetworkView on the same object.
class NetworkTransform : public Component {
 public:
  /// Registers the component type and its fields for templates and scenes.
  static void RegisterType(reflect::Registry& registry);

  /// Seconds a copy carries on along the last sent velocity; what the owner's sends assume.
  static constexpr float kCoastSeconds = 0.5f;
  /// Ticks after the one that sent a pose that came to rest which send it again: a copy that
  /// lost it would coast on for `kCoastSeconds`.
  static constexpr int kRestRepeats = 2;
  /// World units a copy may stray from the owner's object before a tick sends it again.
  static constexpr float kTickError = 0.1f;
  /// World units past which the owner sends at once rather than wait for its tick, when the
  /// object's velocity changed by `kUrgentStop` units a second or more against its sent
  /// motion (a landing, a stop, a turn back).
  static constexpr float kUrgentError = 0.4f;
  static constexpr float kUrgentStop = 5.0f;

  /// States per second at most, 1 to 60.
  float sendRate = 20;
  /// Paths of children (under this object) whose local poses travel too, in this order.
  std::vector<std::string> children;
  /// A state this far (world units) or farther from where the copy shows the object is a
  /// teleport, a respawn or a reuse: the copy jumps there instead of gliding across. 0: never.
  float snapDistance = 0;
  /// Farther than this (world units) from every active watcher, the object goes at
  /// `farSendRate`: nobody looks at it closely. The copy tells it the same way from what it
  /// shows, so that it coasts as long as the owner's sends assume. 0: always `sendRate`.
  float farDistance = 0;
  /// States per second far from every watcher, 1 to 60.
  float farSendRate = 4;
  /// Whether the players look from this object (their characters): what `farDistance` is
  /// measured to.
  bool watcher = false;

  /// Seconds between two states at `sendRate`.
  float interval() const;
  /// Seconds between two states where the object is now: `interval()`, or that of
  /// `farSendRate` when it is far from every watcher. O(watchers).
  float CurrentInterval() const;
  /// Takes a state that the view's controller `sender` sent: the root's pose and each listed
  /// child's, or the root's alone. A state older than the newest taken from the same sender is
  /// ignored (a new controller numbers its own); one of the wrong shape or with a non-finite
  /// or out-of-range value is refused with one log line. True when taken.
  bool Receive(std::int32_t sender, std::uint32_t sequence, const std::vector<TransformSample>& samples);
  /// Whether this client runs the object: its view is ours or has no id (a local object), or
  /// we are not in a room.
  bool IsOwnedHere() const;
  /// On a copy, the velocity it is shown moving at: that of the newest state, bent by its fall,
  /// while it coasts; zero once the coast ran out, before any state, and on the owner.
  Vec2 shownVelocity() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  NetworkView* View() const;
  /// No other client can hear this one: no service, no room, or offline mode.
  bool Alone() const;
  /// The poses of the object and its synced children into `out`, which keeps its capacity.
  void Collect(std::vector<TransformSample>& out) const;
  /// Makes the body kinematic while a copy, and gives it back its authored type when owned.
  void FollowOwnership(bool owned);
  GameObject* Part(std::size_t index) const;
  /// Sets the poses `t` of the way from `from` to `to` carried `ahead` seconds along its velocity
  /// (and its fall).
  void Place(const std::vector<TransformSample>& from, const std::vector<TransformSample>& to, float t, float ahead);
  /// The acceleration (units/s²) of the body in free fall: the physics gravity times the
  /// template's gravity scale; zero without a body.
  Vec2 FallAcceleration() const;
  /// On the owner, once a frame: whether the body fell freely over the frame's fixed steps.
  void TrackFall();

  /// Whether the copy, following what was last sent, shows `collected_` closely enough:
  /// children and scale as they went; on a tick within `kTickError` now and at the next tick,
  /// `interval` on; off it, not past `kUrgentError` after a sharp stop or turn back.
  bool CopyFollows(double now, float interval, bool onTick) const;
  /// Whether the copy shows the children of `collected_` closely enough as they were last sent.
  bool ChildrenFollow() const;
  /// Queues `collected_` for the frame's batch (the root alone when the children follow and
  /// went within the last second) and keeps it as the sent pose.
  void SendCollected(NetworkService& service, std::int32_t viewId, double now);

  double lastSent_ = -1e9;
  double childrenSent_ = -1e9;
  int restRepeats_ = 0;  // ticks that send a pose that came to rest again
  std::int64_t lastTick_ = -1;
  std::vector<TransformSample> sent_;
  std::vector<TransformSample> collected_;  // reused by every send
  std::vector<TransformSample> rootOnly_;  // likewise
  // The copy's side: the pose shown when the newest state came, and that state.
  bool hasState_ = false;
  std::int32_t receivedFrom_ = 0;
  std::uint32_t received_ = 0;
  double receivedAt_ = 0;
  std::vector<TransformSample> from_;
  std::vector<TransformSample> to_;
  bool madeKinematic_ = false;
  physics::BodyType authoredType_ = physics::BodyType::Dynamic;
  float authoredGravity_ = 0;
  // The owner's body as of the last frame, to tell a free fall.
  Vec2 lastVelocity_;
  double lastStepAt_ = -1;
  bool falling_ = false;
  int settlingFrames_ = 0;  // frames after a landing sent, in which the copy is checked closely
  bool restarted_ = false;  // enabled since the last frame: sent at once
};

}  // namespace engine::net
