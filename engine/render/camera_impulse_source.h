#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

/// The predefined signal shapes of an impulse, by the numbers authored data uses. Each gives
/// the displacement along the impulse's velocity ("along") and across it, at a fraction t of the
/// duration, for a velocity of length 1; every shape is back at rest at t = 1.
enum class ImpulseShape : int {
  /// The definition's `customCurve`, along the velocity only; an empty curve is no shake.
  Custom = 0,
  /// A recoil: out by the full velocity at once, easing back as (1 - t)^2.
  Kick = 1,
  /// A bump: out and back smoothly, sin(pi t).
  Jolt = 2,
  /// An explosion: 12 Hz along and 9 Hz across at half strength, dying off as (1 - t)^2.
  DecayingShake = 3,
  /// A rumble: 20 Hz along and 14 Hz across at half strength, swelling and fading as sin(pi t).
  Tremor = 4,
};
constexpr int kImpulseShapeCount = 5;

/// A curve of (time fraction in [0, 1], value) keys in rising time order, read with straight
/// lines between keys and held flat beyond the ends. No keys reads 0.
struct ImpulseCurve {
  std::vector<Vec2> keys;
  float Evaluate(float t) const;
};

/// How an impulse reaches a listener: the same in every direction, or turned so that it
/// pushes away from where it was raised.
enum class ImpulsePropagation { Uniform, Directional };

/// What one impulse looks like and how it spreads.
struct ImpulseDefinition {
  ImpulseShape shape = ImpulseShape::Jolt;
  ImpulseCurve customCurve;
  /// Seconds of game time the signal lasts; 0 or less is no impulse.
  float duration = 0.2f;
  ImpulsePropagation propagation = ImpulsePropagation::Uniform;
  /// How fast the strength falls off with distance: 0 keeps it whole out to
  /// `dissipationDistance`, 0.25 falls linearly, 1 as the fourth power of the remaining way.
  float dissipationRate = 0.25f;
  /// World units from where it was raised beyond which nothing is felt.
  float dissipationDistance = 100;
  /// World units per second: a listener d away feels the impulse d / speed seconds late.
  float propagationSpeed = 343;
};

/// The signal shape's displacement (along, across) at `age` seconds into an impulse of
/// `duration` seconds; zero outside [0, duration].
Vec2 ImpulseShapeValue(const ImpulseDefinition& definition, float age);

/// Raises camera shakes. Each `GenerateImpulse` starts one impulse of the current `definition`
/// from the object's position; the follow camera on the same object feels the sum of the running
/// ones (SignalAt) and moves only the rendered view by it. Impulses age on game time.
class CameraImpulseSource : public Component {
 public:
  ImpulseDefinition definition;
  /// The direction and size of a force-1 impulse, in world units.
  Vec3 defaultVelocity{0, -1, 0};

  /// Starts an impulse of `force` times `defaultVelocity`.
  void GenerateImpulse(float force);
  /// The displacement felt at `listener` now: the sum over the running impulses.
  Vec3 SignalAt(Vec3 listener) const;
  /// Impulses started and not yet over everywhere they can be felt.
  std::size_t activeCount() const { return active_.size(); }

  void Update() override;

 private:
  struct Active {
    ImpulseDefinition definition;
    Vec3 origin;
    Vec3 velocity;
    float age = 0;
  };
  std::vector<Active> active_;
};

}  // namespace engine::render
