#include "engine/tween/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/main_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label.h"

namespace engine {

namespace {

TweenValue Pack(float f) { return {{f, 0, 0, 0}}; }
TweenValue Pack(Vec2 p) { return {{p.x, p.y, 0, 0}}; }
TweenValue Pack(Vec3 p) { return {{p.x, p.y, p.z, 0}}; }
TweenValue Pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }
float AsFloat(const TweenValue& v) { return v.v[0]; }
Vec2 AsVec2(const TweenValue& v) { return {v.v[0], v.v[1]}; }
Vec3 AsVec3(const TweenValue& v) { return {v.v[0], v.v[1], v.v[2]}; }
Color AsColor(const TweenValue& v) { return {v.v[0], v.v[1], v.v[2], v.v[3]}; }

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

Tween& Tween::From(float value) {
  assert(type_ == Type::Float);
  from_ = Pack(value);
  hasFrom_ = true;
  return *this;
}

Tween& Tween::From(Vec2 value) {
  assert(type_ == Type::Vec2);
  from_ = Pack(value);
  hasFrom_ = true;
  return *this;
}

Tween& Tween::From(Vec3 value) {
  assert(type_ == Type::Vec3);
  from_ = Pack(value);
  hasFrom_ = true;
  return *this;
}

Tween& Tween::From(Color value) {
  assert(type_ == Type::Color);
  from_ = Pack(value);
  hasFrom_ = true;
  return *this;
}

Tween& Tween::Relative() {
  relative_ = true;
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  onUpdate_ = std::move(callback);
  return *this;
}

Tween Tween::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  Tween t(Kind::Custom, Type::Float, duration);
  t.to_ = Pack(to);
  t.extra_ = Access<float>{std::move(get), std::move(set)};
  return t;
}

Tween Tween::Vector2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration) {
  Tween t(Kind::Custom, Type::Vec2, duration);
  t.to_ = Pack(to);
  t.extra_ = Access<Vec2>{std::move(get), std::move(set)};
  return t;
}

Tween Tween::Vector3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration) {
  Tween t(Kind::Custom, Type::Vec3, duration);
  t.to_ = Pack(to);
  t.extra_ = Access<Vec3>{std::move(get), std::move(set)};
  return t;
}

Tween Tween::Colour(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  Tween t(Kind::Custom, Type::Color, duration);
  t.to_ = Pack(to);
  t.extra_ = Access<Color>{std::move(get), std::move(set)};
  return t;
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
  shake.vibrato = std::max(1, vibrato);
  shake.randomness = randomness;
  shake.snapping = snapping;
  shake.fadeOut = fadeOut;
  Random& random = target.world().random();
  shake.seed = (std::uint64_t(random.NextUInt()) << 32) | random.NextUInt();
  t.extra_ = shake;
  return t;
}

bool Tween::Read(TweenValue& out) const {
  switch (kind_) {
    case Kind::Custom:
      switch (type_) {
        case Type::Float:
          out = Pack(std::get<Access<float>>(extra_).get());
          return true;
        case Type::Vec2:
          out = Pack(std::get<Access<Vec2>>(extra_).get());
          return true;
        case Type::Vec3:
          out = Pack(std::get<Access<Vec3>>(extra_).get());
          return true;
        case Type::Color:
          out = Pack(std::get<Access<Color>>(extra_).get());
          return true;
      }
      return false;
    case Kind::LocalPosition:
    case Kind::Shake:
      if (GameObject* o = object_.Get()) return out = Pack(o->transform().localPosition), true;
      return false;
    case Kind::LocalScale:
      if (GameObject* o = object_.Get()) return out = Pack(o->transform().localScale), true;
      return false;
    case Kind::LocalRotation:
      if (GameObject* o = object_.Get()) return out = Pack(o->transform().localRotation), true;
      return false;
    case Kind::WorldY:
      if (GameObject* o = object_.Get()) return out = Pack(o->Position().y), true;
      return false;
    case Kind::WorldZ:
      if (GameObject* o = object_.Get()) return out = Pack(o->Position().z), true;
      return false;
    case Kind::SpriteColor:
      if (auto* r = Resolve<render::SpriteRenderer>(component_)) return out = Pack(r->color), true;
      return false;
    case Kind::SpriteAlpha:
      if (auto* r = Resolve<render::SpriteRenderer>(component_)) return out = Pack(r->color.a), true;
      return false;
    case Kind::LabelColor:
      if (auto* l = Resolve<render::TextLabel>(component_)) return out = Pack(l->color), true;
      return false;
    case Kind::LabelAlpha:
      if (auto* l = Resolve<render::TextLabel>(component_)) return out = Pack(l->color.a), true;
      return false;
    case Kind::MaterialFloat:
      if (auto* r = Resolve<render::SpriteRenderer>(component_)) return out = Pack(r->properties.GetFloat(name_)), true;
      return false;
    case Kind::CameraSize:
      if (auto* c = Resolve<render::MainCamera>(component_)) return out = Pack(c->orthographicSize), true;
      return false;
  }
  return false;
}

void Tween::Write(const TweenValue& v) {
  switch (kind_) {
    case Kind::Custom:
      switch (type_) {
        case Type::Float:
          std::get<Access<float>>(extra_).set(AsFloat(v));
          break;
        case Type::Vec2:
          std::get<Access<Vec2>>(extra_).set(AsVec2(v));
          break;
        case Type::Vec3:
          std::get<Access<Vec3>>(extra_).set(AsVec3(v));
          break;
        case Type::Color:
          std::get<Access<Color>>(extra_).set(AsColor(v));
          break;
      }
      break;
    case Kind::LocalPosition:
    case Kind::Shake:
      if (GameObject* o = object_.Get()) o->transform().localPosition = AsVec3(v);
      break;
    case Kind::LocalScale:
      if (GameObject* o = object_.Get()) o->transform().localScale = AsVec3(v);
      break;
    case Kind::LocalRotation:
      if (GameObject* o = object_.Get()) o->transform().localRotation = AsFloat(v);
      break;
    case Kind::WorldY:
      if (GameObject* o = object_.Get()) {
        Vec3 p = o->Position();
        p.y = AsFloat(v);
        o->SetPosition(p);
      }
      break;
    case Kind::WorldZ:
      if (GameObject* o = object_.Get()) {
        Vec3 p = o->Position();
        p.z = AsFloat(v);
        o->SetPosition(p);
      }
      break;
    case Kind::SpriteColor:
      if (auto* r = Resolve<render::SpriteRenderer>(component_)) r->color = AsColor(v);
      break;
    case Kind::SpriteAlpha:
      if (auto* r = Resolve<render::SpriteRenderer>(component_)) r->color.a = AsFloat(v);
      break;
    case Kind::LabelColor:
      if (auto* l = Resolve<render::TextLabel>(component_)) l->color = AsColor(v);
      break;
    case Kind::LabelAlpha:
      if (auto* l = Resolve<render::TextLabel>(component_)) l->color.a = AsFloat(v);
      break;
    case Kind::MaterialFloat:
      if (auto* r = Resolve<render::SpriteRenderer>(component_)) r->properties.SetFloat(name_, AsFloat(v));
      break;
    case Kind::CameraSize:
      if (auto* c = Resolve<render::MainCamera>(component_)) c->orthographicSize = AsFloat(v);
      break;
  }
}

void Tween::Begin() {
  if (begun_) return;
  begun_ = true;
  // A target already gone keeps its end as start: nothing is written to it anyway.
  if (hasFrom_) {
    start_ = from_;
  } else if (!Read(start_)) {
    start_ = to_;
  }
  end_ = to_;
  if (relative_)
    for (int i = 0; i < 4; ++i) end_.v[i] = start_.v[i] + to_.v[i];
  if (kind_ == Kind::Shake) end_ = start_;
}

Vec3 Tween::ShakeOffset(float t) {
  Shake& s = std::get<Shake>(extra_);
  const int n = s.vibrato;
  const int segment = std::min(int(t * float(n)), n - 1);
  const auto waypoint = [&](int k) -> Vec3 {
    if (k <= 0 || k >= n) return {};
    if (k == 1) {
      const float z = s.random.Range(-1.0f, 1.0f);
      const float angle = s.random.Range(0.0f, 360.0f) * kDegToRad;
      const float r = std::sqrt(std::max(0.0f, 1 - z * z));
      s.direction = {r * std::cos(angle), r * std::sin(angle), z};
    } else {
      Vec3 d = s.direction * -1.0f;
      for (int axis = 0; axis < 3; ++axis) d = Turn(d, axis, s.random.Range(-s.randomness, s.randomness));
      s.direction = d;
    }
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
    if (t >= 1) value = end_;
  }
  Write(value);
  if (onUpdate_) onUpdate_();
}

}  // namespace engine
