/*
 * Keeps a list of running impulses, each holding its own copy of the definition and velocity, so
 * later edits to the component do not alter shakes already under way. Update ages them by the
 * frame's game time and drops the finished ones. SignalAt changes nothing: it sums what each
 * impulse gives at a point, from its delay, shape and distance decay.
 */
#include "engine/render/camera_impulse_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine::render {

namespace {

constexpr float kTwoPi = 6.28318530717958647f;
constexpr float kPi = kTwoPi / 2;

// Seconds after its start at which an impulse has passed the farthest listener that can feel it.
float Lifetime(const ImpulseDefinition& d) {
  // A speed of 0 or less means no delay, as in SignalAt. The defaults give 0.2 + 100 / 343, about
  // 0.49 seconds.
  const float travel = d.propagationSpeed > 0 ? d.dissipationDistance / d.propagationSpeed : 0;
  return d.duration + std::max(travel, 0.0f);
}

}  // namespace

float ImpulseCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().x) return keys.front().y;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Vec2 a = keys[i - 1], b = keys[i];
    // Keys (0, 0), (0.5, 1), (1, 0) at t = 0.75 skip the first stretch and read 1 - 0.25 / 0.5 =
    // 0.5 from the second.
    if (t > b.x) continue;
    const float span = b.x - a.x;
    return span > 0 ? a.y + (b.y - a.y) * (t - a.x) / span : b.y;
  }
  return keys.back().y;
}

Vec2 ImpulseShapeValue(const ImpulseDefinition& definition, float age) {
  const float duration = definition.duration;
  // A negative age is an impulse that has not reached the listener yet. The negated test also
  // turns away a NaN duration.
  if (!(duration > 0) || age < 0 || age > duration) return {};
  const float t = age / duration;
  const float rest = 1 - t;
  switch (definition.shape) {
    case ImpulseShape::Custom:
      return {definition.customCurve.Evaluate(t), 0};
    case ImpulseShape::Kick:
      return {rest * rest, 0};
    case ImpulseShape::Jolt:
      return {std::sin(kPi * t), 0};
    case ImpulseShape::DecayingShake: {
      const float envelope = rest * rest;
      return {std::sin(kTwoPi * 12 * age) * envelope, 0.5f * std::sin(kTwoPi * 9 * age) * envelope};
    }
    case ImpulseShape::Tremor: {
      const float envelope = std::sin(kPi * t);
      return {0.5f * std::sin(kTwoPi * 20 * age) * envelope, 0.5f * std::sin(kTwoPi * 14 * age) * envelope};
    }
  }
  return {};
}

void CameraImpulseSource::GenerateImpulse(float force) {
  if (!(definition.duration > 0)) return;
  active_.push_back({definition, gameObject().Position(), defaultVelocity * force, 0});
}

Vec3 CameraImpulseSource::SignalAt(Vec3 listener) const {
  Vec3 sum;
  for (const Active& a : active_) {
    const ImpulseDefinition& d = a.definition;
    const float distance = (listener - a.origin).Length();
    // Leaving here also keeps a zero dissipationDistance out of the division below, and the base
    // of the power above zero.
    if (distance >= d.dissipationDistance) continue;
    const float delay = d.propagationSpeed > 0 ? distance / d.propagationSpeed : 0;
    const Vec2 shape = ImpulseShapeValue(d, a.age - delay);
    // Four times the rate is the exponent: halfway out, 0.25 gives 0.5 and 1 gives 0.5^4 = 0.0625.
    const float decay = std::pow(1 - distance / d.dissipationDistance, std::max(d.dissipationRate, 0.0f) * 4);
    Vec3 along = a.velocity;
    // Right at the origin there is no direction to push in, so the impulse keeps its raised
    // velocity there.
    if (d.propagation == ImpulsePropagation::Directional && distance > 1e-4f) {
      along = (listener - a.origin) * (a.velocity.Length() / distance);
    }
    // A quarter turn of `along` in the xy plane.
    const Vec3 across{-along.y, along.x, 0};
    sum += (along * shape.x + across * shape.y) * decay;
  }
  return sum;
}

void CameraImpulseSource::Update() {
  const float dt = world().time().deltaTime;
  for (Active& a : active_) a.age += dt;
  std::erase_if(active_, [](const Active& a) { return a.age > Lifetime(a.definition); });
}

}  // namespace engine::render
