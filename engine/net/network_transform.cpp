#include "engine/net/network_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/net/pose_codec.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/reflect/registry.h"

namespace engine::net {

namespace {

// Bounds of what a peer may claim: far past any map, speed or size the game has.
constexpr float kMaxCoordinate = 100000;
constexpr float kMaxSpeed = 10000;
constexpr float kMaxScale = 1000;
constexpr float kMaxRotation = 100000;
// A still object repeats its state this often, so that the copy heals a lost last state.
constexpr double kRefreshSeconds = 1.0;
// Frames after a landing in which the copy is held to a tick's precision.
constexpr int kSettlingFrames = 2;
// Degrees a copy's part may be turned from its object's before a send makes it good.
constexpr float kTurnError = 1.0f;

float Length(Vec2 v) { return std::hypot(v.x, v.y); }

bool Within(float v, float limit) { return std::isfinite(v) && std::abs(v) <= limit; }

bool Within(Vec3 v, float limit) { return Within(v.x, limit) && Within(v.y, limit) && Within(v.z, limit); }

bool Acceptable(const TransformSample& s) {
  return Within(s.position, kMaxCoordinate) && Within(s.velocity.x, kMaxSpeed) && Within(s.velocity.y, kMaxSpeed) &&
         Within(s.rotation, kMaxRotation) && Within(s.scale, kMaxScale);
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Where a copy following `s` shows it `seconds` on: along its velocity, and when it falls along
// the curve of `fall`, as the physics integrates it in steps of `step` seconds.
Vec3 Coasted(const TransformSample& s, float seconds, Vec2 fall, float step) {
  Vec2 way = s.velocity * seconds;
  if (s.falls) way += fall * (0.5f * seconds * (seconds + step));
  return s.position + Vec3(way);
}

Vec2 CoastedVelocity(const TransformSample& s, float seconds, Vec2 fall) {
  return s.falls ? s.velocity + fall * seconds : s.velocity;
}

bool TurnedAlike(float a, float b) { return std::abs(std::remainder(a - b, 360.0f)) <= kTurnError; }

// Whether a synced child shown as `was` looks as it does as `is`.
bool Alike(const TransformSample& is, const TransformSample& was) {
  const Vec3 d = is.position - was.position;
  return is.scale == was.scale && TurnedAlike(is.rotation, was.rotation) &&
         std::hypot(d.x, d.y, d.z) <= NetworkTransform::kTickError;
}

// Share of a step's gravity by which a body's velocity may differ from it and still fall freely:
// what float rounding and a light drag leave.
constexpr float kFallTolerance = 0.05f;

// The short way round, so that 350 to 10 turns by 20 degrees.
float LerpAngle(float a, float b, float t) {
  const float delta = std::remainder(b - a, 360.0f);
  return a + delta * t;
}

}  // namespace

void NetworkTransform::RegisterType(reflect::Registry& registry) {
  registry.Component<NetworkTransform>("NetworkTransform")
      .Field("sendRate", &NetworkTransform::sendRate)
      .Field("children", &NetworkTransform::children)
      .Field("snapDistance", &NetworkTransform::snapDistance)
      .Field("farDistance", &NetworkTransform::farDistance)
      .Field("farSendRate", &NetworkTransform::farSendRate)
      .Field("watcher", &NetworkTransform::watcher);
}

float NetworkTransform::interval() const { return 1.0f / std::clamp(sendRate, 1.0f, 60.0f); }

float NetworkTransform::CurrentInterval() const {
  NetworkService* service = farDistance > 0 ? world().FindService<NetworkService>() : nullptr;
  if (service == nullptr) return interval();
  const Vec3 at = gameObject().Position();
  bool anyWatcher = false;
  for (const Handle<GameObject>& w : service->watchers()) {
    const GameObject* o = w.Get();
    if (o == nullptr || !o->activeInHierarchy()) continue;
    anyWatcher = true;
    const Vec3 d = o->Position() - at;
    if (d.x * d.x + d.y * d.y <= farDistance * farDistance) return interval();
  }
  // With nobody to look (a room before its characters come), every object is near.
  return anyWatcher ? 1.0f / std::clamp(farSendRate, 1.0f, 60.0f) : interval();
}

void NetworkTransform::OnEnable() {
  // A pooled object taken again starts a new path, which its copy learns at once.
  lastStepAt_ = -1;
  falling_ = false;
  restarted_ = true;
  if (!watcher) return;
  if (NetworkService* service = world().FindService<NetworkService>()) service->AddWatcher(gameObject().handle());
}

void NetworkTransform::OnDisable() {
  if (!watcher) return;
  if (NetworkService* service = world().FindService<NetworkService>()) service->RemoveWatcher(gameObject().handle());
}

NetworkView* NetworkTransform::View() const { return gameObject().TryGet<NetworkView>(); }

bool NetworkTransform::IsOwnedHere() const {
  NetworkService* service = world().FindService<NetworkService>();
  if (service == nullptr || !service->client().InRoom()) return true;
  // A view without an id is no network object: a local copy of a networked template.
  NetworkView* view = View();
  return view == nullptr || view->viewId() == 0 || view->isMine();
}

bool NetworkTransform::Alone() const {
  NetworkService* service = world().FindService<NetworkService>();
  return service == nullptr || !service->client().InRoom() || service->client().IsOfflineMode();
}

GameObject* NetworkTransform::Part(std::size_t index) const {
  if (index == 0) return &gameObject();
  return gameObject().FindChild(children[index - 1]);
}

void NetworkTransform::Collect(std::vector<TransformSample>& samples) const {
  samples.assign(children.size() + 1, TransformSample{});
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const GameObject* part = Part(i);
    if (part == nullptr) continue;
    const Transform& t = part->transform();
    samples[i] = {t.localPosition, {}, t.localRotation, t.localScale};
  }
  // The copy coasts in real time: a slowed or stopped clock slows the object's way as much.
  if (auto* body = gameObject().TryGet<physics::Rigidbody2D>()) samples[0].velocity = body->velocity() * world().time().timeScale;
}

void NetworkTransform::Awake() {
  // Taken before anything else on the object can make a copy's body kinematic.
  if (auto* body = gameObject().TryGet<physics::Rigidbody2D>()) {
    authoredType_ = body->bodyType;
    authoredGravity_ = body->gravityScale;
  }
}

Vec2 NetworkTransform::FallAcceleration() const {
  if (authoredGravity_ == 0) return {};
  const physics::PhysicsService* physics = physics::PhysicsService::Find(world());
  return physics == nullptr ? Vec2{} : physics->world().gravity() * authoredGravity_;
}

void NetworkTransform::TrackFall() {
  const auto* body = gameObject().TryGet<physics::Rigidbody2D>();
  const Time& time = world().time();
  // No step this frame: the body moved no further, and falls as it did.
  if (body == nullptr || time.fixedTime == lastStepAt_) return;
  const Vec2 v = body->velocity();
  const Vec2 fall = FallAcceleration();
  const float g = fall.Length();
  const float dt = static_cast<float>(time.fixedTime - lastStepAt_);
  // The copy coasts in real time: a scaled clock bends the curve, which it cannot know.
  falling_ = lastStepAt_ >= 0 && g > 0 && body->bodyType == physics::BodyType::Dynamic && time.timeScale == 1 &&
             std::abs(Vec2::Dot(v - lastVelocity_ - fall * dt, fall) / g) <= kFallTolerance * g * dt;
  lastVelocity_ = v;
  lastStepAt_ = time.fixedTime;
}

void NetworkTransform::FollowOwnership(bool owned) {
  auto* body = gameObject().TryGet<physics::Rigidbody2D>();
  if (body == nullptr) return;
  if (!owned && !madeKinematic_) {
    madeKinematic_ = true;
    body->SetBodyType(physics::BodyType::Kinematic);
    body->SetVelocity({});
  } else if (owned && madeKinematic_) {
    madeKinematic_ = false;
    body->SetBodyType(authoredType_);
  }
}

bool NetworkTransform::Receive(std::int32_t sender, std::uint32_t sequence, const std::vector<TransformSample>& samples) {
  const bool rootOnly = samples.size() == 1;
  if (samples.size() != children.size() + 1 && !rootOnly) {
    LogWarning("[net] dropped a transform state for {}: {} poses, {} expected", gameObject().Path(), samples.size(),
               children.size() + 1);
    return false;
  }
  if (!std::all_of(samples.begin(), samples.end(), Acceptable)) {
    LogWarning("[net] dropped a transform state for {}: a value is not finite or out of range", gameObject().Path());
    return false;
  }
  // Unreliable states may come late or twice; the difference tells order across wrap-around.
  if (hasState_ && sender == receivedFrom_ && static_cast<std::int32_t>(sequence - received_) <= 0) return false;
  // The root alone: the children stay as the last state put them, or as they are shown.
  if (!rootOnly || to_.size() != children.size() + 1) {
    if (rootOnly) Collect(to_);
    else to_ = samples;
  }
  to_[0] = samples[0];
  // A hidden copy is not moved by Update, so what it holds is where it was last shown, perhaps
  // across the map: it takes the state at once, to be shown there, not glide from there.
  bool jump = !isActiveAndEnabled();
  if (!jump) {
    Collect(from_);
    const Vec3 d = to_[0].position - from_[0].position;
    jump = snapDistance > 0 && std::hypot(d.x, d.y, d.z) >= snapDistance;
  }
  if (jump) {
    Place(to_, to_, 1, 0);
    from_ = to_;
  }
  receivedFrom_ = sender;
  received_ = sequence;
  receivedAt_ = world().time().realtimeSinceStartup;
  hasState_ = true;
  return true;
}

Vec2 NetworkTransform::shownVelocity() const {
  if (!hasState_ || to_.empty()) return {};
  const float age = static_cast<float>(world().time().realtimeSinceStartup - receivedAt_);
  if (age > std::max(CurrentInterval(), kCoastSeconds)) return {};
  return CoastedVelocity(to_[0], std::max(age, 0.0f), FallAcceleration());
}

void NetworkTransform::Update() {
  // Alone, the object is ours and this client its only viewer; a copy's state left from a room
  // is still undone below.
  if (Alone() && !madeKinematic_ && !hasState_) return;
  const bool owned = IsOwnedHere();
  FollowOwnership(owned);
  if (owned) {
    hasState_ = false;
    return;
  }
  if (!hasState_) return;
  const float age = static_cast<float>(world().time().realtimeSinceStartup - receivedAt_);
  const float span = CurrentInterval();
  const float t = std::clamp(age / interval(), 0.0f, 1.0f);
  Place(from_, to_, t, std::clamp(age, 0.0f, std::max(span, kCoastSeconds)));
}

void NetworkTransform::Place(const std::vector<TransformSample>& from, const std::vector<TransformSample>& to, float t,
                             float ahead) {
  const Vec2 fall = ahead > 0 ? FallAcceleration() : Vec2{};
  const float step = world().time().fixedDeltaTime;
  for (std::size_t i = 0; i < to.size(); ++i) {
    GameObject* part = Part(i);
    if (part == nullptr) continue;
    const TransformSample& a = from[i];
    const TransformSample& b = to[i];
    Transform& tr = part->transform();
    tr.localPosition = Lerp(a.position, Coasted(b, ahead, fall, step), t);
    tr.localRotation = LerpAngle(a.rotation, b.rotation, t);
    // Scale is taken as sent: a turn flips its x sign, which must not shrink through zero.
    tr.localScale = b.scale;
  }
}

bool NetworkTransform::CopyFollows(double now, float interval, bool onTick) const {
  if (!ChildrenFollow()) return false;
  const TransformSample& is = collected_[0];
  const TransformSample& was = sent_[0];
  if (is.scale != was.scale || !TurnedAlike(is.rotation, was.rotation)) return false;
  const float coasted = static_cast<float>(std::min(now - lastSent_, static_cast<double>(kCoastSeconds)));
  const Vec2 fall = FallAcceleration();
  const Vec3 off = is.position - Coasted(was, coasted, fall, world().time().fixedDeltaTime);
  const float error = std::hypot(off.x, off.y, off.z);
  const Vec2 course = CoastedVelocity(was, coasted, fall);
  const Vec2 turn = is.velocity - course;
  // A fall that starts or ends bends the copy's way from now on: the sooner it knows, the less
  // it strays.
  if (is.falls != was.falls) return false;
  // Off the tick only a sharp check of the sent motion counts (a landing, a stop, a turn back),
  // after which the coasting copy shows the object where it never was. A copy behind a sudden
  // start (a knock-back from rest) still shows a place the object held, and a body pressed
  // against a wall or a crowd reports a speed it does not make: those wait for the tick.
  if (!onTick)
    return error <= kUrgentError || Length(turn) < kUrgentStop || Vec2::Dot(turn, course) >= 0;
  // At the next tick the copy is off by the difference of the velocities too, while it coasts.
  const float drift = std::hypot(turn.x, turn.y) * (coasted < kCoastSeconds ? interval : 0.0f);
  return error <= kTickError && drift <= kTickError;
}

bool NetworkTransform::ChildrenFollow() const {
  if (collected_.size() != sent_.size()) return false;
  for (std::size_t i = 1; i < collected_.size(); ++i)
    if (!Alike(collected_[i], sent_[i])) return false;
  return true;
}

void NetworkTransform::SendCollected(NetworkService& service, std::int32_t viewId, double now) {
  const bool atRest = collected_[0].velocity == Vec2{};
  if (!atRest) restRepeats_ = 0;
  else if (!sent_.empty() && sent_[0].velocity != Vec2{}) restRepeats_ = kRestRepeats;
  else if (restRepeats_ > 0) --restRepeats_;
  lastSent_ = now;
  if (collected_.size() > 1 && ChildrenFollow() && now - childrenSent_ < kRefreshSeconds) {
    rootOnly_.assign(1, collected_[0]);
    service.QueuePose(viewId, rootOnly_);
    sent_[0] = collected_[0];
    return;
  }
  service.QueuePose(viewId, collected_);
  std::swap(sent_, collected_);
  childrenSent_ = now;
}

void NetworkTransform::LateUpdate() {
  // Offline a state would go nowhere: nothing is collected.
  if (Alone()) return;
  if (!IsOwnedHere()) return;
  NetworkService* service = world().FindService<NetworkService>();
  NetworkView* view = View();
  if (service == nullptr || view == nullptr || !service->client().InRoom()) return;
  const double now = world().time().realtimeSinceStartup;
  // Ticks counted from time zero are the same for every object of one rate.
  const float interval = CurrentInterval();
  const auto tick = static_cast<std::int64_t>(std::floor(now / interval));
  const bool onTick = tick != lastTick_;
  lastTick_ = tick;
  TrackFall();
  // A copy coasting down a fall that ended sinks through the ground: a landing goes at once,
  // once for each fall sent. The contact takes a frame or two to stop the body, and the
  // copy then coasts on the speed of the first: those frames are held to a tick's precision.
  const bool landed = !falling_ && !sent_.empty() && sent_[0].falls;
  const bool settling = settlingFrames_ > 0;
  if (settling) --settlingFrames_;
  // A respawn or a teleport: the copy, perhaps shown already, would stand in the old place
  // until the tick.
  const bool restarted = restarted_;
  restarted_ = false;
  const Vec3 moved = sent_.empty() ? Vec3{} : gameObject().transform().localPosition - sent_[0].position;
  const bool jumped = restarted || (snapDistance > 0 && !sent_.empty() && std::hypot(moved.x, moved.y, moved.z) >= snapDistance);
  // Off the tick, no closer than half an interval to the last send: a jostled object sends
  // no faster than twice its rate.
  if (!onTick && !landed && !settling && !jumped && now - lastSent_ < 0.5 * interval) return;
  Collect(collected_);
  collected_[0].falls = falling_;
  // A moving copy gets its next pose before its coast would run out at the next tick.
  const bool coastEnds = !sent_.empty() && sent_[0].velocity != Vec2{} && now - lastSent_ + interval > kCoastSeconds;
  const bool due = onTick && (restRepeats_ > 0 || coastEnds || now - lastSent_ >= kRefreshSeconds);
  if (!due && !landed && !jumped && CopyFollows(now, interval, onTick || settling)) return;
  if (landed) settlingFrames_ = kSettlingFrames;
  SendCollected(*service, view->viewId(), now);
}

}  // namespace engine::net
