/*
 * Steers the follow camera in two stages. Timers in `FixedUpdate` recompute two goals, the ground
 * offset and the look-ahead, while every physics step with a local character eases the real
 * framing offset toward their sum by `moveSpeed`. The target is looked up again each step, so a
 * lost one falls back to the local character. `Update` handles spectating, which goes through
 * `SetCameraTrace` like any other change of target. The static calls reach the bound manager and
 * do nothing without it; the size tween and the shakes also need the objects set up in `Start`.
 */
#include "game/core/camera_manager.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/camera_view.h"
#include "engine/render/follow_camera.h"
#include "engine/render/main_camera.h"
#include "engine/tween/tween_service.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/input_control_manager.h"
#include "game/core/network_manager.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/run/characters_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::render::FollowCamera;
using engine::render::MainCamera;

// At 0.02 s a step, the ground offset is renewed every 25 steps and the look-ahead every 5.
constexpr float kOffsetInterval = 0.5f;
constexpr float kFrontSightInterval = 0.1f;
// Fixed steps of 0.02 s add up to a hair under 0.5 or 0.1 in floats; without the slack an
// update would slip a step late.
constexpr float kTimerSlack = 1e-4f;

// The distance to the first hit of a ray on the ground layers whose object carries the ground tag.
std::optional<float> FirstGround(const std::vector<engine::physics::RaycastHit2D>& hits, const std::string& tag) {
  // Distances are not compared: the first tagged hit in the order given wins, so the result is the
  // nearest only if the list is sorted by distance.
  for (const auto& hit : hits)
    if (const GameObject* o = hit.gameObject(); o && o->tag() == tag) return hit.distance;
  return std::nullopt;
}

// The caller passes the length it already has; a tiny one gives zero instead of a division by
// nearly nothing.
Vec2 UnitOrZero(Vec2 v, float length) { return length <= 0.00001f ? Vec2{} : v / length; }

}  // namespace

MainCamera* CameraManager::GetMainCamera() {
  CameraManager* m = instance();
  return m ? m->cameraMain.Get() : nullptr;
}

GameObject* CameraManager::GetTraceCamera() {
  CameraManager* m = instance();
  return m ? m->cameraTrace.Get() : nullptr;
}

bool CameraManager::IsFrontSightTrace() {
  CameraManager* m = instance();
  return m && m->isFrontSightTrace;
}

void CameraManager::SetIsFrontSightTrace(bool trace) {
  if (CameraManager* m = instance()) m->isFrontSightTrace = trace;
}

void CameraManager::SetCameraTrace(engine::Handle<GameObject> target, float size, float time) {
  CameraManager* m = instance();
  if (!m) return;
  // Stored even when there is no framing component yet: `FixedUpdate` picks the target up later,
  // but the size change asked for here is not made up.
  m->traceTarget = target;
  FollowCamera* framing = m->transposer.Get();
  if (framing) {
    GameObject* followed = m->Followed();
    framing->target = followed ? followed->handle() : engine::Handle<GameObject>();
  }
  // Two live tweens would both write the size, so the old one ends before the new one is built.
  m->sequence.Kill();
  m->sequence = {};
  if (!framing) return;
  // The tween's callbacks may run after the component is gone, so they hold a handle and check it
  // each time. Going from size 5 to 9 over 0.5 s, the size is 7 at 0.25 s.
  const engine::Handle<FollowCamera> lens = m->transposer;
  m->sequence = engine::TweenService::Of(m->world())
                    .Sequence()
                    .Append(engine::Tween::Float([lens] { const FollowCamera* c = lens.Get();
                                                   return c ? c->orthographicSize : 0.0f; },
                                                 [lens](float v) {
                                                   if (FollowCamera* c = lens.Get()) c->orthographicSize = v;
                                                 },
                                                 size, time)
                                .SetEase(engine::Ease::Linear))
                    .KeepAfterComplete();
}

void CameraManager::CreateImpulse(std::int32_t shape, const engine::render::ImpulseCurve& curve, float time,
                                  float force, Vec3 velocity) {
  // Checked before the cast below, since the number may come from a peer and need not match an
  // enumerator.
  if (shape < 0 || shape >= engine::render::kImpulseShapeCount) {
    engine::LogWarning("[Camera] impulse shape {} is not one of 0 to {}: no shake", shape,
                       engine::render::kImpulseShapeCount - 1);
    return;
  }
  GameObject* trace = GetTraceCamera();
  auto* source = trace ? trace->TryGet<engine::render::CameraImpulseSource>() : nullptr;
  if (!source) return;
  // The single source is reused, so its definition and velocity must be written before
  // `GenerateImpulse` raises the shake.
  engine::render::ImpulseDefinition& d = source->definition;
  d.shape = static_cast<engine::render::ImpulseShape>(shape);
  d.customCurve = curve;
  d.duration = time;
  d.propagation = engine::render::ImpulsePropagation::Uniform;
  d.dissipationRate = 0.25f;
  d.dissipationDistance = 100;
  d.propagationSpeed = 343;
  source->defaultVelocity = velocity;
  source->GenerateImpulse(force);
}

// An object marked for destruction can still resolve, so it is counted as gone here. The result is
// null when there is no local character either.
GameObject* CameraManager::Followed() const {
  if (GameObject* t = traceTarget.Get(); t && !t->isDestroyPending()) return t;
  return NetworkManager::GetMinePlayer();
}

void CameraManager::Start() {
  engine::World& w = world();
  const int active = w.activeScene();
  // New objects join the active scene; making the cameras in the persistent one lets them outlive
  // level changes. The previous scene is restored below.
  w.SetActiveScene(engine::World::kPersistentScene);
  if (!cameraMain) {
    GameObject& main = w.CreateObject("Main Camera");
    cameraMain = main.AddComponent<MainCamera>().HandleAs<MainCamera>();
    main.AddComponent<engine::audio::AudioListener>();
  }
  if (!cameraTrace) {
    GameObject& trace = w.CreateObject("Trace Camera");
    trace.AddComponent<engine::render::CameraImpulseSource>();
    cameraTrace = trace.handle();
  }
  w.SetActiveScene(active);
  GameObject& trace = *cameraTrace.Get();
  FollowCamera* framing = trace.TryGet<FollowCamera>();
  if (!framing) framing = &trace.AddComponent<FollowCamera>();
  framing->output = cameraMain;
  transposer = framing->HandleAs<FollowCamera>();

  // A peer's impulse: its numbers are bounded here, its shape checked by CreateImpulse.
  BroadcastSinks::Of(w).cameraImpulse = [](std::int32_t shape, float time, float force, Vec3 velocity) {
    // Too long a velocity is scaled as a whole to keep its direction: (300, 400, 0) has length 500
    // and becomes (60, 80, 0).
    const float speed = velocity.Length();
    if (speed > kMaxImpulseVelocity) velocity = velocity * (kMaxImpulseVelocity / speed);
    // No curve comes with the event, so shape 0 gets a default one. Force keeps its sign: -250
    // becomes -100.
    CreateImpulse(shape, {}, std::clamp(time, 0.0f, kMaxImpulseTime),
                  std::clamp(force, -kMaxImpulseForce, kMaxImpulseForce), velocity);
  };
}

void CameraManager::OnDestroy() {
  sequence.Kill();
  // Looked up with `FindService`, because `Of` would add the service during teardown.
  if (auto* sinks = world().FindService<BroadcastSinks>()) sinks->cameraImpulse = {};
  BoundManager::OnDestroy();
}

void CameraManager::FixedUpdate() {
  FollowCamera* framing = transposer.Get();
  GameObject* followed = Followed();
  if (framing) framing->target = followed ? followed->handle() : engine::Handle<GameObject>();
  // Without a local character the offsets and timers stand still, though the target above is still
  // refreshed.
  if (!NetworkManager::GetMinePlayer()) return;

  if (framing) {
    // Held to 0..1 so that a step never passes the goal. With 0.08, an offset of 1 and a goal of 3
    // give 1.16. The z part has no goal and shrinks toward 0.
    const float k = std::clamp(moveSpeed, 0.0f, 1.0f);
    const Vec2 goal = offset + offsetFrontSight;
    Vec3& f = framing->framingOffset;
    f = {f.x + (goal.x - f.x) * k, f.y + (goal.y - f.y) * k, f.z - f.z * k};
  }
  const float dt = world().time().fixedDeltaTime;
  offsetUpdateTimer += dt;
  if (offsetUpdateTimer >= kOffsetInterval - kTimerSlack) {
    // Reset to zero, not reduced by the interval, so a long step causes one update and the excess
    // is dropped.
    offsetUpdateTimer = 0;
    if (isFrontSightTrace && hasCameraOffsetUpdate) CameraOffsetUpdate();
  }
  offsetFrontSightTimer += dt;
  if (offsetFrontSightTimer >= kFrontSightInterval - kTimerSlack) {
    offsetFrontSightTimer = 0;
    if (isFrontSightTrace) {
      CameraFrontSightMoveUpdate();
    } else {
      // Only the goals are cleared; the framing offset glides back over the next steps instead of
      // jumping.
      offsetFrontSight = {};
      offset = {};
    }
  }
}

void CameraManager::Update() { UpdateDeathCamera(); }

void CameraManager::CameraOffsetUpdate() {
  const GameObject* mine = NetworkManager::GetMinePlayer();
  if (!mine) return;
  const Vec3 p = mine->Position();
  const auto ground = TagLayerMaskManager::GetLayerGround();
  const std::string tag = TagLayerMaskManager::GetTagGround();
  offset.y = 2;
  using engine::physics::Physics2D;
  // The ray starts 0.5 above the character's position, so standing on the ground gives 3.5 - 0.5 =
  // 3, and 1 unit up gives 2. The value keeps falling with height until the ground is out of the
  // ray's reach of 5, where the 2 set above stays.
  if (const auto below = FirstGround(Physics2D::RaycastAll({p.x, p.y + 0.5f}, {0, -1}, 5, ground), tag)) {
    offset.y = 3.5f - *below;
  }
  // The ceiling ray is cast only when there is a raise to take back.
  if (offset.y > 2 && FirstGround(Physics2D::RaycastAll({p.x, p.y + 1}, {0, 1}, 5, ground), tag)) offset.y = 2;
}

bool CameraManager::AimFromCharacter(Aim& out) const {
  const GameObject* mine = NetworkManager::GetMinePlayer();
  const GameObject* sight = UIManager::GetFrontSight();
  const MainCamera* camera = cameraMain.Get();
  if (!mine || !sight || !camera) return false;
  // The sight's position is a screen point and must be turned into a world point before it is
  // measured against the character.
  const Vec2 s = engine::render::SteadyView(*camera).ScreenToWorldPoint(sight->Position().xy());
  const Vec2 a = mine->Position().xy() + Vec2{0, 2};
  out.distance = Vec2::Distance(a, s);
  out.direction = UnitOrZero(s - a, out.distance);
  return true;
}

void CameraManager::CameraFrontSightMoveUpdate() {
  Aim aim;
  if (!AimFromCharacter(aim)) return;
  // A sight 1 unit away gives (1 + 5) / 3 = 2, and from 15 units on the length stays at 20 / 3. A
  // sight exactly on the aim point has no direction and gives zero.
  offsetFrontSight = aim.direction * (std::min(aim.distance + 5, 20.0f) / 3);
  // Stays in force after tracing is switched off, so the way back to zero runs at this rate too.
  moveSpeed = 0.08f;
}

void CameraManager::CameraFrontSightUpdate() {
  Aim aim;
  if (!AimFromCharacter(aim)) return;
  const float c = aim.distance;
  const Vec2 v = aim.direction;
  moveSpeed = 0.08f;
  switch (InputControlManager::GetControlType()) {
    case ControlType::Controller: {
      const PlayerInputControl* controls = InputControlManager::GetInputControls();
      const Vec2 r = controls ? controls->PlayerControl().Rotate().ReadVector() : Vec2{};
      // The stick counts only when an axis passes 0.8; below that the look-ahead goes back to
      // zero. Missing controls read as a centred stick and end here too.
      if (std::fabs(r.y) <= 0.8f && std::fabs(r.x) <= 0.8f) {
        offsetFrontSight = {};
        return;
      }
      float k = 12, m = 0.6f;
      // A mainly sideways push looks further and moves faster: (1, 0) gives 20 / 3 at speed 0.064,
      // whereas (0, 1) with a ground offset of 3 gives 4 at 0.048.
      if (std::fabs(r.y) <= 0.8f) {
        k = 20;
        m = 0.8f;
      } else if (r.y < -0.3f && offset.y > 4) {
        k = 25;
      } else if (r.y > 0.3f && offset.y > 4) {
        k = 5;
      }
      moveSpeed *= m;
      offsetFrontSight = r * (k / 3);
      return;
    }
    case ControlType::Keyboard: {
      float d = std::min(c + 5, 20.0f);
      if (std::fabs(v.y) > 0.45f) {
        if (v.y < -0.3f && offset.y > 4) {
          d *= 1.5f;
        } else if (v.y > 0.3f && offset.y > 4) {
          d *= 0.25f;
        } else {
          // With direction (0.6, 0.8), distance 10 and a ground offset of 3, d goes from 15 to
          // 11.25, the look-ahead is (2.25, 3) and the speed 0.064.
          d *= 0.75f;
        }
        moveSpeed = std::fabs(v.y) * 0.08f;
      } else {
        moveSpeed = std::fabs((v.x + v.y) / 1.5f) * 0.08f;
      }
      offsetFrontSight = v * (d / 3);
      return;
    }
    case ControlType::Joystick:
      return;
  }
}

void CameraManager::UpdateDeathCamera() {
  if (CharactersManager::GetPlayerDeath() != CharactersManager::PlayerDeath::Death) return;
  const PlayerInputControl* controls = InputControlManager::GetInputControls();
  const bool held = controls && controls->PlayerControl().SkillPrimary().IsPressed();
  if (held && updateTimer <= 0) {
    // The cooldown equals the length of the size tween, so holding the button lets one tween run
    // its time before the next player is chosen. It counts down only while the player is down.
    updateTimer = kTraceSeconds;
    ToggleObservePlayer();
  }
  if (updateTimer > 0) updateTimer -= world().time().deltaTime;
}

void CameraManager::ToggleObservePlayer() {
  const std::vector<GameObject*> players = NetworkManager::GetPlayers();
  if (players.empty()) return;
  // Advanced before use: from the initial 0 with three players, the order is 1, 2, 0.
  ++observeIndex;
  // The list may have shrunk since the last toggle (a player left): wrap from anywhere past it.
  if (observeIndex < 0 || observeIndex >= static_cast<std::int32_t>(players.size())) observeIndex = 0;
  // The look-ahead is measured from the local character, so it would shift the view off the
  // watched player.
  isFrontSightTrace = false;
  SetCameraTrace(players[static_cast<std::size_t>(observeIndex)]->handle(), kTraceSize, kTraceSeconds);
}

}  // namespace game
