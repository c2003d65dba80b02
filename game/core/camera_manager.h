#pragma once
#include <cstdint>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/camera_impulse_source.h"
#include "engine/tween/tween_handle.h"
#include "game/core/manager_instances.h"

namespace engine {
class GameObject;
namespace render {
class FollowCamera;
class MainCamera;
}  // namespace render
}  // namespace engine

namespace game {

/// Drives the follow camera on every client: what it follows and its size, the framing of the
/// local character (a ground offset above it and a look-ahead toward the front sight), watching
/// the other players while down, and camera shakes. A manager of the persistent scene.
class CameraManager : public BoundManager<CameraManager> {
 public:
  /// Orthographic size and seconds to reach it used by spectating and AutoTraceCamera.
  static constexpr float kTraceSize = 9;
  static constexpr float kTraceSeconds = 0.5f;
  /// Largest duration (seconds), force and velocity length that a peer's impulse may ask for.
  static constexpr float kMaxImpulseTime = 10;
  static constexpr float kMaxImpulseForce = 100;
  static constexpr float kMaxImpulseVelocity = 100;

  /// While set the camera leads toward the front sight and keeps the ground offset; while
  /// clear both offsets go to zero. Starts clear.
  bool isFrontSightTrace = false;
  /// The follow camera's framing component, added to the follow camera when the manager starts.
  engine::Handle<engine::render::FollowCamera> transposer;
  /// Accumulators of the 0.5 s ground-offset and 0.1 s look-ahead updates, in seconds.
  float offsetUpdateTimer = 0;
  float offsetFrontSightTimer = 0;
  /// The camera that renders the game and the follow camera's object (with its impulse
  /// source); both persistent, made when the manager starts unless already given.
  engine::Handle<engine::render::MainCamera> cameraMain;
  engine::Handle<engine::GameObject> cameraTrace;
  /// Enables the ground offset.
  bool hasCameraOffsetUpdate = true;
  /// The ground offset; only y is ever set.
  engine::Vec2 offset;
  /// The look-ahead toward the front sight.
  engine::Vec2 offsetFrontSight;
  /// Share of the remaining way the framing offset moves per physics step: 0.01 at start,
  /// 0.08 from the first look-ahead on.
  float moveSpeed = 0.01f;
  /// The running size tween; kept after it ends until the next `SetCameraTrace`.
  engine::TweenHandle sequence;
  /// Cooldown of the spectating toggle, seconds.
  float updateTimer = 0;
  /// Index of the watched player in the list of the other players.
  std::int32_t observeIndex = 0;
  /// What `SetCameraTrace` asked to follow; null or gone: the local character, looked up at
  /// every physics step.
  engine::Handle<engine::GameObject> traceTarget;

  /// The camera that renders the game, or null.
  static engine::render::MainCamera* GetMainCamera();
  /// The follow camera's object, or null.
  static engine::GameObject* GetTraceCamera();
  /// The bound manager's `isFrontSightTrace`; false without one.
  static bool IsFrontSightTrace();
  /// Nothing without a bound manager.
  static void SetIsFrontSightTrace(bool trace);
  /// Follows and looks at `target` (null: the local character) and tweens the follow camera's
  /// orthographic size from where it is to `size` over `time` seconds, linearly, stopping the
  /// previous tween. Nothing without a bound manager.
  static void SetCameraTrace(engine::Handle<engine::GameObject> target, float size, float time);
  /// One camera shake of predefined `shape` (0 to 4, see engine::render::ImpulseShape; 0 uses
  /// `curve`), lasting `time` seconds, of strength `force` along `velocity`, raised from the
  /// follow camera with uniform propagation, dissipation rate 0.25 over 100 units, at speed 343.
  /// An unknown shape is logged and shakes nothing.
  static void CreateImpulse(std::int32_t shape, const engine::render::ImpulseCurve& curve, float time, float force,
                            engine::Vec3 velocity);

  /// Moves on to the next other player, wrapping to the first, and follows it. Nothing with no
  /// other player.
  void ToggleObservePlayer();
  /// Spectating, once a frame: while the local player is down, holding "Skill Primary" moves on
  /// to the next player at most once per 0.5 s.
  void UpdateDeathCamera();
  /// The look-ahead: from 2 above the local character toward the front sight, 5/3 to 20/3 long.
  void CameraFrontSightMoveUpdate();
  /// A second look-ahead rule by control type, which the game's flow does not call.
  void CameraFrontSightUpdate();
  /// The ground offset: 2, raised to up to 3 as the character nears the ground below it, and
  /// held at 2 under a ceiling.
  void CameraOffsetUpdate();

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// The follow target now: `traceTarget`, or the local character when it is null or gone.
  engine::GameObject* Followed() const;
  /// From 2 above the local character toward the front sight's world point.
  struct Aim {
    engine::Vec2 direction;  // unit, or zero when the sight is there
    float distance = 0;
  };
  /// False without a local character, a front sight or the main camera.
  bool AimFromCharacter(Aim& out) const;
};

}  // namespace game
