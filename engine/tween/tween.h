#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <variant>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/tween/ease.h"

namespace engine {

class GameObject;
namespace render {
class MainCamera;
class SpriteRenderer;
class TextLabel;
}  // namespace render

/// The value a tween moves, whatever its type: a float, Vec2, Vec3 or Color in up to 4 slots.
struct TweenValue {
  float v[4] = {0, 0, 0, 0};
};

/// One value moved from a start to an end over a duration with an ease, placed in a sequence
/// (TweenService::Sequence) with Append, Join or Insert. Made by the helpers below; a tween
/// by itself does nothing.
///
/// The start value is the `From` value when given, else it is read from the target when the
/// tween first runs, so a tween appended after another continues from where that one ended.
/// A zero duration sets the end value at its slot. A target that has been destroyed is never
/// written; the sequence runs on. Targets scaled to 0 (hidden) are tweened like any other.
///
/// Costs no heap allocation of its own; getters, setters and OnUpdate callbacks that capture
/// no more than 16 bytes of trivially copyable values (a handle and a float) allocate none
/// either.
class Tween {
 public:
  /// The default ease is kDefaultEase (OutQuad).
  Tween& SetEase(Ease ease);
  /// The start value, instead of the target's value when the tween first runs. Its type must
  /// be the tween's.
  Tween& From(float value);
  Tween& From(Vec2 value);
  Tween& From(Vec3 value);
  Tween& From(Color value);
  /// The end is the start plus the given end value, taken when the tween first runs.
  Tween& Relative();
  /// Called after every value the tween writes.
  Tween& OnUpdate(std::function<void()> callback);
  float duration() const { return duration_; }

  // ---- typed tweens through a getter and a setter ----
  static Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static Tween Vector2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration);
  static Tween Vector3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration);
  static Tween Colour(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);

  // ---- helpers on objects and components ----
  static Tween LocalPosition(const GameObject& target, Vec3 to, float duration);
  static Tween LocalScale(const GameObject& target, Vec3 to, float duration);
  /// Degrees about z.
  static Tween LocalRotation(const GameObject& target, float to, float duration);
  /// World y moved by `by`; the end is taken now, when the tween is built.
  static Tween WorldYBy(const GameObject& target, float by, float duration);
  /// World z moved by `by`; the end is taken now, when the tween is built.
  static Tween WorldZBy(const GameObject& target, float by, float duration);
  static Tween SpriteColor(const render::SpriteRenderer& target, Color to, float duration);
  static Tween SpriteAlpha(const render::SpriteRenderer& target, float to, float duration);
  static Tween LabelColor(const render::TextLabel& target, Color to, float duration);
  static Tween LabelAlpha(const render::TextLabel& target, float to, float duration);
  /// A float of the renderer's own material properties ("_a", "_WaveDistanceFromCenter");
  /// names up to 31 bytes.
  static Tween MaterialFloat(const render::SpriteRenderer& target, std::string_view name, float to, float duration);
  /// The camera's orthographic size (half the visible height).
  static Tween CameraSize(const render::MainCamera& target, float to, float duration);

  /// A shake of the local position around where it is when the shake starts, ending exactly
  /// there. Waveform: `vibrato` (at least 1) equal segments, straight lines between waypoints;
  /// the first and last waypoints are the start, waypoint k (0 < k < vibrato) is the start
  /// plus d_k * strength per axis, times (vibrato - k) / vibrato with `fadeOut`. d_1 is a random
  /// unit direction in 3D; d_(k+1) is -d_k turned by a random angle in [-randomness, randomness]
  /// degrees about each of x, y and z. So no axis moves further than its strength, and an axis
  /// of strength 0 stays put. `snapping` cuts the offset from the start to whole units
  /// (towards zero). The path is drawn from a seed taken from the World's general random now.
  /// Ignores the ease; every loop pass repeats the same path.
  static Tween ShakePosition(GameObject& target, float duration, Vec3 strength, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true);

 private:
  friend class TweenService;
  friend class TweenHandle;

  enum class Kind : std::uint8_t {
    Custom, LocalPosition, LocalScale, LocalRotation, WorldY, WorldZ, SpriteColor, SpriteAlpha,
    LabelColor, LabelAlpha, MaterialFloat, CameraSize, Shake,
  };
  enum class Type : std::uint8_t { Float, Vec2, Vec3, Color };
  template <class T>
  struct Access {
    std::function<T()> get;
    std::function<void(T)> set;
  };
  struct Shake {
    Vec3 strength;
    int vibrato = 1;
    float randomness = 0;
    bool snapping = false;
    bool fadeOut = true;
    std::uint64_t seed = 0;
    // The waypoints around the current segment, drawn in order as time moves on.
    Random random;
    int segment = -1;
    Vec3 direction;
    Vec3 from, to;
  };

  Tween(Kind kind, Type type, float duration) : kind_(kind), type_(type), duration_(duration) {}
  template <class T>
  static Tween Custom(Type type, std::function<T()> get, std::function<void(T)> set, T to, float duration);
  Tween& SetFrom(Type type, TweenValue value);
  Tween(Kind kind, Type type, float duration, Handle<GameObject> object, TweenValue to);
  Tween(Kind kind, Type type, float duration, Handle<Component> component, TweenValue to);

  /// Reads the target into `value`, or writes `value` to it; false when the target is gone.
  bool Transfer(TweenValue& value, bool write);
  /// Takes the start (and a relative end) the first time the tween runs.
  void Begin();
  /// Writes the value at the time fraction `t`, then calls OnUpdate.
  void Apply(float t);
  Vec3 ShakeOffset(float t);

  Kind kind_;
  Type type_;
  Ease ease_ = kDefaultEase;
  bool hasFrom_ = false;
  bool relative_ = false;
  bool begun_ = false;
  float duration_ = 0;
  TweenValue from_, to_, start_, end_;
  Handle<GameObject> object_;
  Handle<Component> component_;
  char name_[32] = {};
  std::variant<std::monostate, Access<float>, Access<Vec2>, Access<Vec3>, Access<Color>, Shake> extra_;
  std::function<void()> onUpdate_;
};

}  // namespace engine
