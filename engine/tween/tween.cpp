/*
 * Builds tweens and moves their values. A static helper records the target, the end value and a
 * kind; later Begin fixes the start and the end, and each Apply turns a time fraction into a value
 * and hands it to Transfer, which reads and writes targets of every kind. Values of all types
 * travel as four floats, so interpolation needs no type switch. Begin has to run before Apply,
 * which uses start_ and end_. A shake takes the same way but gets its value from ShakeOffset,
 * which remembers its place on the path between calls.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/main_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label.h"

namespace engine {

namespace {

// The slot order has to match the order of the fields in memory, because Sync copies raw bytes
// between the two. Unused slots stay 0.
TweenValue Pack(float f) { return {{f, 0, 0, 0}}; }
TweenValue Pack(Vec2 p) { return {{p.x, p.y, 0, 0}}; }
TweenValue Pack(Vec3 p) { return {{p.x, p.y, p.z, 0}}; }
TweenValue Pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }
Vec3 AsVec3(const TweenValue& v) { return {v.v[0], v.v[1], v.v[2]}; }

// Turns v by `degrees` about one axis (0 x, 1 y, 2 z).
Vec3 Turn(Vec3 v, int axis, float degrees) {
  const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  switch (axis) {
    case 0:
      return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
    case 1:
      return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
    default:
      return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
  }
}

template <class T>
T* Resolve(Handle<Component> h) {
  // The cast is unchecked: the tween's kind has to name the component type the handle was taken
  // from, as the helpers below see to. A null from Get stays null.
  return static_cast<T*>(h.Get());
}

}  // namespace

Tween::Tween(Kind kind, Type type, float duration, Handle<GameObject> object, TweenValue to)
    : kind_(kind), type_(type), duration_(duration), to_(to), object_(object) {}

Tween::Tween(Kind kind, Type type, float duration, Handle<Component> component, TweenValue to)
    : kind_(kind), type_(type), duration_(duration), to_(to), component_(component) {}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetFrom(Type type, TweenValue value) {
  assert(type_ == type && "From takes the tween's own type");
  (void)type;
  from_ = value;
  hasFrom_ = true;
  return *this;
}

Tween& Tween::From(float value) { return SetFrom(Type::Float, Pack(value)); }
Tween& Tween::From(Vec2 value) { return SetFrom(Type::Vec2, Pack(value)); }
Tween& Tween::From(Vec3 value) { return SetFrom(Type::Vec3, Pack(value)); }
Tween& Tween::From(Color value) { return SetFrom(Type::Color, Pack(value)); }

Tween& Tween::Relative() {
  relative_ = true;
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  onUpdate_ = std::move(callback);
  return *this;
}

template <class T>
Tween Tween::Custom(Type type, std::function<T()> get, std::function<void(T)> set, T to, float duration) {
  // The Access<T> put into extra_ has to match `type`: Transfer picks the alternative by type_,
  // and std::get throws on a different one.
  Tween t(Kind::Custom, type, duration);
  t.to_ = Pack(to);
  t.extra_ = Access<T>{std::move(get), std::move(set)};
  return t;
}

Tween Tween::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  return Custom(Type::Float, std::move(get), std::move(set), to, duration);
}

Tween Tween::Vector2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration) {
  return Custom(Type::Vec2, std::move(get), std::move(set), to, duration);
}

Tween Tween::Vector3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration) {
  return Custom(Type::Vec3, std::move(get), std::move(set), to, duration);
}

Tween Tween::Colour(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  return Custom(Type::Color, std::move(get), std::move(set), to, duration);
}

Tween Tween::LocalPosition(const GameObject& target, Vec3 to, float duration) {
  return Tween(Kind::LocalPosition, Type::Vec3, duration, target.handle(), Pack(to));
}

Tween Tween::LocalScale(const GameObject& target, Vec3 to, float duration) {
  return Tween(Kind::LocalScale, Type::Vec3, duration, target.handle(), Pack(to));
}

Tween Tween::LocalRotation(const GameObject& target, float to, float duration) {
  return Tween(Kind::LocalRotation, Type::Float, duration, target.handle(), Pack(to));
}

Tween Tween::WorldYBy(const GameObject& target, float by, float duration) {
  // The end is absolute: a target at y 2 with `by` 3 ends at 5, even when an earlier step has
  // moved it to 4 before this tween starts.
  return Tween(Kind::WorldY, Type::Float, duration, target.handle(), Pack(target.Position().y + by));
}

Tween Tween::WorldZBy(const GameObject& target, float by, float duration) {
  return Tween(Kind::WorldZ, Type::Float, duration, target.handle(), Pack(target.Position().z + by));
}

Tween Tween::SpriteColor(const render::SpriteRenderer& target, Color to, float duration) {
  return Tween(Kind::SpriteColor, Type::Color, duration, target.handle(), Pack(to));
}

Tween Tween::SpriteAlpha(const render::SpriteRenderer& target, float to, float duration) {
  return Tween(Kind::SpriteAlpha, Type::Float, duration, target.handle(), Pack(to));
}

Tween Tween::LabelColor(const render::TextLabel& target, Color to, float duration) {
  return Tween(Kind::LabelColor, Type::Color, duration, target.handle(), Pack(to));
}

Tween Tween::LabelAlpha(const render::TextLabel& target, float to, float duration) {
  return Tween(Kind::LabelAlpha, Type::Float, duration, target.handle(), Pack(to));
}

Tween Tween::MaterialFloat(const render::SpriteRenderer& target, std::string_view name, float to, float duration) {
  assert(name.size() < sizeof(name_) && "material property name too long");
  Tween t(Kind::MaterialFloat, Type::Float, duration, target.handle(), Pack(to));
  // name_ starts zeroed and at most 31 bytes are copied, so it stays null-terminated, which a
  // string_view need not be.
  std::memcpy(t.name_, name.data(), std::min(name.size(), sizeof(t.name_) - 1));
  return t;
}

Tween Tween::CameraSize(const render::MainCamera& target, float to, float duration) {
  return Tween(Kind::CameraSize, Type::Float, duration, target.handle(), Pack(to));
}

Tween Tween::ShakePosition(GameObject& target, float duration, Vec3 strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
  Tween t(Kind::Shake, Type::Vec3, duration, target.handle(), TweenValue{});
  Shake shake;
  shake.strength = strength;
  // ShakeOffset divides by this count, so 0 or less becomes 1. With 1 there is no waypoint between
  // start and end, and the object stays still.
  shake.vibrato = std::max(1, vibrato);
  shake.randomness = randomness;
  shake.snapping = snapping;
  shake.fadeOut = fadeOut;
  Random& random = target.world().random();
  shake.seed = (std::uint64_t(random.NextUInt()) << 32) | random.NextUInt();
  t.extra_ = shake;
  return t;
}

namespace {

// Copies between a target field of floats only (float, Vec2, Vec3, Color) and the tween's
// value, one way or the other.
template <class F>
void Sync(F& field, TweenValue& value, bool write) {
  static_assert(std::is_trivially_copyable_v<F> && sizeof(F) % sizeof(float) == 0 && sizeof(F) <= sizeof(TweenValue));
  if (write)
    std::memcpy(&field, value.v, sizeof(F));
  else
    std::memcpy(value.v, &field, sizeof(F));
}

template <class T, class A>
void SyncCustom(A& access, TweenValue& value, bool write) {
  T field;
  if (write) {
    Sync(field, value, true);
    access.set(field);
  } else {
    field = access.get();
    Sync(field, value, false);
  }
}

// The colour of a sprite or label, or only its alpha; false when the component is gone.
template <class R>
bool SyncTint(R* renderer, bool alphaOnly, TweenValue& value, bool write) {
  if (!renderer) return false;
  if (alphaOnly)
    Sync(renderer->color.a, value, write);
  else
    Sync(renderer->color, value, write);
  return true;
}

}  // namespace

// Handles are resolved on every call, so a target destroyed between two frames is noticed here. A
// failed read leaves `value` as it was, and Begin relies on the false to choose another start. A
// custom tween has no target to lose and reports true.
bool Tween::Transfer(TweenValue& value, bool write) {
  GameObject* o = object_.Get();
  switch (kind_) {
    case Kind::Custom:
      switch (type_) {
        case Type::Float:
          SyncCustom<float>(std::get<Access<float>>(extra_), value, write);
          break;
        case Type::Vec2:
          SyncCustom<Vec2>(std::get<Access<Vec2>>(extra_), value, write);
          break;
        case Type::Vec3:
          SyncCustom<Vec3>(std::get<Access<Vec3>>(extra_), value, write);
          break;
        case Type::Color:
          SyncCustom<Color>(std::get<Access<Color>>(extra_), value, write);
          break;
      }
      return true;
    case Kind::LocalPosition:
    case Kind::Shake:
      if (!o) return false;
      Sync(o->transform().localPosition, value, write);
      return true;
    case Kind::LocalScale:
      if (!o) return false;
      Sync(o->transform().localScale, value, write);
      return true;
    case Kind::LocalRotation:
      if (!o) return false;
      Sync(o->transform().localRotation, value, write);
      return true;
    case Kind::WorldY:
    case Kind::WorldZ: {
      if (!o) return false;
      // Only one axis goes through `value`; the other two are read fresh and written back, so a
      // WorldY and a WorldZ tween can run on one object together.
      Vec3 p = o->Position();
      Sync(kind_ == Kind::WorldY ? p.y : p.z, value, write);
      if (write) o->SetPosition(p);
      return true;
    }
    case Kind::SpriteColor:
    case Kind::SpriteAlpha:
      return SyncTint(Resolve<render::SpriteRenderer>(component_), kind_ == Kind::SpriteAlpha, value, write);
    case Kind::LabelColor:
    case Kind::LabelAlpha:
      return SyncTint(Resolve<render::TextLabel>(component_), kind_ == Kind::LabelAlpha, value, write);
    case Kind::MaterialFloat: {
      auto* r = Resolve<render::SpriteRenderer>(component_);
      if (!r) return false;
      float f = r->properties.GetFloat(name_);
      Sync(f, value, write);
      if (write) r->properties.SetFloat(name_, f);
      return true;
    }
    case Kind::CameraSize: {
      auto* c = Resolve<render::MainCamera>(component_);
      if (!c) return false;
      Sync(c->orthographicSize, value, write);
      return true;
    }
  }
  return false;
}

void Tween::Begin() {
  // RunSteps calls this before every Apply, in later loop passes too. The early return keeps the
  // first start, although the target has moved since.
  if (begun_) return;
  begun_ = true;
  // A target already gone keeps its end as start: nothing is written to it anyway.
  if (hasFrom_) {
    start_ = from_;
  } else if (!Transfer(start_, false)) {
    start_ = to_;
  }
  end_ = to_;
  // A From value counts as the start here: From(2) with an end of 3 runs from 2 to 5.
  if (relative_)
    for (int i = 0; i < 4; ++i) end_.v[i] = start_.v[i] + to_.v[i];
  if (kind_ == Kind::Shake) end_ = start_;
}

// The path is a chain: each inner waypoint after the first turns the direction of the one before
// and takes the next random numbers, so they have to be drawn one by one, in order. The state in
// extra_ holds both ends of the current segment. With vibrato 10, t = 0.25 lies at 2.5 segments:
// segment 2, half way from waypoint 2 to waypoint 3.
Vec3 Tween::ShakeOffset(float t) {
  Shake& s = std::get<Shake>(extra_);
  const int n = s.vibrato;
  // At t = 1 the product is n, one past the last segment.
  const int segment = std::min(int(t * float(n)), n - 1);
  const auto waypoint = [&](int k) -> Vec3 {
    if (k <= 0 || k >= n) return {};
    if (k == 1) {
      // A uniform z and a uniform angle about it spread directions evenly over the sphere; two
      // uniform angles would crowd the poles.
      const float z = s.random.Range(-1.0f, 1.0f);
      const float angle = s.random.Range(0.0f, 360.0f) * kDegToRad;
      const float r = std::sqrt(std::max(0.0f, 1 - z * z));
      s.direction = {r * std::cos(angle), r * std::sin(angle), z};
    } else {
      Vec3 d = s.direction * -1.0f;
      for (int axis = 0; axis < 3; ++axis) d = Turn(d, axis, s.random.Range(-s.randomness, s.randomness));
      s.direction = d;
    }
    // With 10 segments, waypoint 1 gets 0.9 of the strength and waypoint 9 gets 0.1.
    const float amplitude = s.fadeOut ? float(n - k) / float(n) : 1.0f;
    return {s.direction.x * s.strength.x * amplitude, s.direction.y * s.strength.y * amplitude,
            s.direction.z * s.strength.z * amplitude};
  };
  if (segment < s.segment || s.segment < 0) {
    // From the start of the path (first run, or the next loop pass).
    s.random.Seed(s.seed);
    s.segment = 0;
    s.from = {};
    s.to = waypoint(1);
  }
  // A long frame may skip segments. Their waypoints are still drawn, or the later ones would
  // depend on the frame rate.
  while (s.segment < segment) {
    ++s.segment;
    s.from = s.to;
    s.to = waypoint(s.segment + 1);
  }
  const float local = std::clamp(t * float(n) - float(segment), 0.0f, 1.0f);
  Vec3 offset = s.from + (s.to - s.from) * local;
  if (t >= 1) offset = {};
  if (s.snapping) offset = {std::trunc(offset.x), std::trunc(offset.y), std::trunc(offset.z)};
  return offset;
}

void Tween::Apply(float t) {
  TweenValue value;
  if (kind_ == Kind::Shake) {
    value = Pack(AsVec3(start_) + ShakeOffset(t));
  } else {
    const float e = t >= 1 ? 1.0f : Evaluate(ease_, t);
    for (int i = 0; i < 4; ++i) value.v[i] = start_.v[i] + (end_.v[i] - start_.v[i]) * e;
    // Interpolating with e = 1 can miss the end by a rounding error, so the end is copied.
    if (t >= 1) value = end_;
  }
  Transfer(value, true);
  // Runs even when the target is gone and nothing was written. The callback may kill the sequence;
  // the service then puts off clearing the steps, so this tween outlives the call.
  if (onUpdate_) onUpdate_();
}

}  // namespace engine
