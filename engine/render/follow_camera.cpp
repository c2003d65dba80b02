/*
 * Moves the follow object toward its framed point, then copies its position and size to the output
 * camera, so the output shows this frame's place. The shake is read at the new position and stored
 * apart from it, so it never feeds into the next step.
 */
#include "engine/render/follow_camera.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera_impulse_source.h"
#include "engine/render/main_camera.h"

namespace engine::render {

namespace {
// ln(100): the share of the way left after `damping` seconds is exp(-kDampingRate) = 1 %.
constexpr float kDampingRate = 4.60517019f;
}  // namespace

Vec3 FollowCamera::FramedPoint() const {
  const GameObject* followed = target.Get();
  return followed ? followed->Position() + framingOffset : gameObject().Position();
}

void FollowCamera::LateUpdate() {
  GameObject& self = gameObject();
  const Vec3 goal = FramedPoint();
  const float dt = world().time().deltaTime;
  if (damping <= 0) {
    self.SetPosition(goal);
  } else {
    // Depends on elapsed time, not on the number of frames: with damping 0.3, two steps of 0.15 s
    // each leave 10 %, together the same 1 % as one step of 0.3 s.
    const float share = 1 - std::exp(-kDampingRate * dt / damping);
    const Vec3 at = self.Position();
    self.SetPosition(at + (goal - at) * share);
  }
  MainCamera* camera = output.Get();
  if (!camera) return;
  const Vec3 position = self.Position();
  camera->gameObject().SetPosition(position);
  camera->orthographicSize = orthographicSize;
  const auto* impulses = self.TryGet<CameraImpulseSource>();
  // Written even without a source, so an old shake does not linger.
  camera->viewOffset = impulses ? impulses->SignalAt(position).xy() : Vec2{};
}

}  // namespace engine::render
