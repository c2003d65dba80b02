#include "game/combat/bullet_show.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace game {

namespace {

enum Flags : std::int32_t {
  kShow = 1,
  kHostile = 2,
  kHasCourse = 4,
  kHasZ = 8,
  kHasEffect = 16,
  kHasOutline = 32,
  kAllFlags = 63,
};

constexpr float kPositionSteps = 1024;
constexpr float kRotationSteps = 256;
constexpr float kDirectionSteps = 4096;
constexpr float kSpeedSteps = 256;
constexpr float kChargeSteps = 256;
constexpr float kSecondSteps = 1024;
// Bounds of what a peer may claim: far past any place, heading, speed or lifetime the game has.
constexpr float kMaxValue = 100000;

void Fixed(engine::net::ValueArray& out, float v, float steps) {
  const float bounded = std::isfinite(v) ? std::clamp(v, -kMaxValue, kMaxValue) : 0.0f;
  out.emplace_back(static_cast<std::int32_t>(std::lround(bounded * steps)));
}

// Takes the next whole number; false at the end or on any other value.
bool Whole(const engine::net::ValueArray& in, std::size_t& at, std::int32_t& v) {
  if (at >= in.size()) return false;
  const auto* held = in[at].TryGet<std::int32_t>();
  if (!held) return false;
  v = *held;
  ++at;
  return true;
}

bool Fixed(const engine::net::ValueArray& in, std::size_t& at, float steps, float& v) {
  std::int32_t q = 0;
  if (!Whole(in, at, q) || std::abs(static_cast<double>(q)) > kMaxValue * steps) return false;
  v = static_cast<float>(q / static_cast<double>(steps));
  return true;
}

// A colour channel: a finite float, clamped into 0 to 1 as the outline takes it.
bool Channel(const engine::net::ValueArray& in, std::size_t& at, float& v) {
  if (at >= in.size()) return false;
  const auto* held = in[at].TryGet<float>();
  if (!held || !std::isfinite(*held)) return false;
  v = std::clamp(*held, 0.0f, 1.0f);
  ++at;
  return true;
}

// An effect travels as the place of its one bit: a byte, where the value would take five.
std::int32_t EffectIndex(EffectType effect) { return std::countr_zero(static_cast<std::uint32_t>(effect)); }

}  // namespace

void BulletShow::Write(engine::net::ValueArray& out) const {
  const bool hasEffect = !isShow && removalEffect != EffectType::None;
  const bool hasPlace = isShow || hasEffect;
  std::int32_t flags = 0;
  if (isShow) flags |= kShow;
  if (factionsType == FactionsType::Hostile) flags |= kHostile;
  if (isShow && course) flags |= kHasCourse;
  if (hasPlace && position.z != 0) flags |= kHasZ;
  if (hasEffect) flags |= kHasEffect;
  if (isShow && outline) flags |= kHasOutline;
  out.emplace_back(flags);
  if (hasPlace) {
    Fixed(out, position.x, kPositionSteps);
    Fixed(out, position.y, kPositionSteps);
    if (flags & kHasZ) Fixed(out, position.z, kPositionSteps);
  }
  if (flags & kHasCourse) {
    out.emplace_back(course->record);
    Fixed(out, course->rotation, kRotationSteps);
    Fixed(out, course->direction.x, kDirectionSteps);
    Fixed(out, course->direction.y, kDirectionSteps);
    Fixed(out, course->speed, kSpeedSteps);
    Fixed(out, course->charge, kChargeSteps);
    Fixed(out, course->flown, kSecondSteps);
    out.emplace_back(course->target);
    out.emplace_back(course->creator);
  }
  if (flags & kHasOutline) {
    out.emplace_back(outline->outline ? 1 : 0);
    for (const float channel : {outline->color.r, outline->color.g, outline->color.b, outline->color.a}) out.emplace_back(channel);
  }
  if (hasEffect) out.emplace_back(EffectIndex(removalEffect));
}

bool BulletShow::Read(const engine::net::ValueArray& in, std::size_t& at, const char*& error) {
  std::int32_t flags = 0;
  if (!Whole(in, at, flags) || (flags & ~kAllFlags) != 0 ||
      ((flags & kShow) ? (flags & kHasEffect) != 0 : (flags & (kHasCourse | kHasOutline)) != 0)) {
    error = "a show has flags that name no form";
    return false;
  }
  isShow = (flags & kShow) != 0;
  factionsType = (flags & kHostile) ? FactionsType::Hostile : FactionsType::Friendly;
  position = {};
  if (isShow || (flags & kHasEffect)) {
    if (!Fixed(in, at, kPositionSteps, position.x) || !Fixed(in, at, kPositionSteps, position.y) ||
        ((flags & kHasZ) && !Fixed(in, at, kPositionSteps, position.z))) {
      error = "a show has a bad position";
      return false;
    }
  } else if (flags & kHasZ) {
    error = "a show has flags that name no form";
    return false;
  }
  course.reset();
  if (flags & kHasCourse) {
    Course& c = course.emplace();
    if (!Whole(in, at, c.record) || !Fixed(in, at, kRotationSteps, c.rotation) ||
        !Fixed(in, at, kDirectionSteps, c.direction.x) || !Fixed(in, at, kDirectionSteps, c.direction.y) ||
        !Fixed(in, at, kSpeedSteps, c.speed) || !Fixed(in, at, kChargeSteps, c.charge) ||
        !Fixed(in, at, kSecondSteps, c.flown) || !Whole(in, at, c.target) || !Whole(in, at, c.creator)) {
      error = "a show has a bad course";
      return false;
    }
  }
  outline.reset();
  if (flags & kHasOutline) {
    Outline& o = outline.emplace();
    std::int32_t on = 0;
    const bool read = Whole(in, at, on) && (on == 0 || on == 1) && Channel(in, at, o.color.r) &&
                      Channel(in, at, o.color.g) && Channel(in, at, o.color.b) && Channel(in, at, o.color.a);
    if (!read) {
      error = "a show has a bad outline";
      return false;
    }
    o.outline = on == 1;
  }
  removalEffect = EffectType::None;
  if (flags & kHasEffect) {
    std::int32_t index = 0;
    if (!Whole(in, at, index) || index < 0 || index > 30) {
      error = "a show has a bad effect";
      return false;
    }
    removalEffect = static_cast<EffectType>(std::int32_t{1} << index);
  }
  return true;
}

}  // namespace game
