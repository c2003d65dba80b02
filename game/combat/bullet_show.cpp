#include "game/combat/bullet_show.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "engine/render/color.h"
#include "game/combat/fixed_point.h"

namespace game {

namespace {

// The common entries (a new life with its target, a hide with its effect) fit the low six
// bits, one byte on the wire. A hide or spark (no kShow) uses bits 2, 8 and 16 for itself.
enum Flags : std::int32_t {
  kShow = 1,
  kHasCourse = 2,
  kHostile = 4,
  kNewCreator = 8,
  kHeadingFree = 16,
  kNewTarget = 32,
  kHasOutline = 64,
  kHasSpeed = 128,
  kHasCharge = 256,
  kHasFlown = 512,
  kHasZ = 1024,
  kOutlineOn = 2048,
  kHasLength = 4096,
  kAllFlags = 8191,
  kCourseParts = kNewCreator | kHeadingFree | kNewTarget | kHasSpeed | kHasCharge | kHasFlown | kHasLength,
  // Without kShow:
  kHasEffect = 2,
  kEffectIndex = 8,  ///< the effect is not the record's own: its index follows
  kSpark = 16,
};

constexpr float kPositionSteps = 64;
constexpr float kAngleSteps = 32;
constexpr float kRatioSteps = 256;
constexpr float kSecondSteps = 256;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 0.017453292519943295f;

void Fixed(engine::net::ValueArray& out, float v, float steps) { out.emplace_back(ToFixed(v, steps)); }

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
  if (!Whole(in, at, q)) return false;
  const auto read = FromFixed(q, steps);
  if (read) v = *read;
  return read.has_value();
}

// One coordinate as the step from the chain's; the chain moves to it.
void Stepped(engine::net::ValueArray& out, float v, std::int64_t& chain) {
  const std::int32_t q = ToFixed(v, kPositionSteps);
  out.emplace_back(static_cast<std::int32_t>(q - chain));
  chain = q;
}

bool Stepped(const engine::net::ValueArray& in, std::size_t& at, std::int64_t& chain, float& v) {
  std::int32_t step = 0;
  if (!Whole(in, at, step)) return false;
  const std::int64_t q = chain + step;
  const auto read = FromFixed(q, kPositionSteps);
  if (!read) return false;
  chain = q;
  v = *read;
  return true;
}

// The colour as it is drawn, 8 bits a channel, red lowest, as one number.
std::int32_t PackedColor(const engine::Color& c) {
  const engine::render::Color drawn = engine::render::ToColor8(c);
  return std::bit_cast<std::int32_t>(std::uint32_t{drawn.r} | std::uint32_t{drawn.g} << 8 |
                                     std::uint32_t{drawn.b} << 16 | std::uint32_t{drawn.a} << 24);
}

engine::Color UnpackedColor(std::int32_t number) {
  const auto packed = std::bit_cast<std::uint32_t>(number);
  const auto channel = [packed](int shift) { return static_cast<std::uint8_t>(packed >> shift); };
  return engine::render::ToColorF({channel(0), channel(8), channel(16), channel(24)});
}

// An effect travels as the place of its one bit: a byte, where the value would take five.
std::int32_t EffectIndex(EffectType effect) { return std::countr_zero(static_cast<std::uint32_t>(effect)); }

// Whether `direction` is the unit heading of `rotation` to within half an angle step.
bool AlongRotation(engine::Vec2 direction, float rotation) {
  const float length = std::hypot(direction.x, direction.y);
  if (!std::isfinite(rotation) || std::abs(length - 1) > 0.5f / kRatioSteps) return false;
  const float apart = std::remainder(std::atan2(direction.y, direction.x) * kRadToDeg - rotation, 360.0f);
  return std::abs(apart) <= 0.5f / kAngleSteps;
}

bool FormIsValid(std::int32_t flags) {
  if ((flags & ~kAllFlags) != 0) return false;
  if (!(flags & kShow)) {
    if (flags & ~(kHasEffect | kHostile | kEffectIndex | kSpark | kHasZ)) return false;
    return (flags & kHasEffect) || !(flags & (kEffectIndex | kHasZ));
  }
  if (!(flags & kHasCourse) && (flags & kCourseParts)) return false;
  if ((flags & kHasLength) && !(flags & kHeadingFree)) return false;
  return (flags & kOutlineOn) == 0 || (flags & kHasOutline) != 0;
}

}  // namespace

void BulletShow::Write(engine::net::ValueArray& out, Chain& chain) const {
  const bool hasEffect = !isShow && (ownEffect || effect != EffectType::None);
  const bool hasPlace = isShow || hasEffect;
  std::int32_t flags = 0;
  if (isShow) flags |= kShow;
  if (factionsType == FactionsType::Hostile) flags |= kHostile;
  if (hasPlace && ToFixed(position.z, kPositionSteps) != 0) flags |= kHasZ;
  if (hasEffect) flags |= kHasEffect | (ownEffect ? 0 : kEffectIndex);
  if (!isShow && isSpark) flags |= kSpark;
  if (isShow && outline) flags |= kHasOutline | (outline->outline ? kOutlineOn : 0);
  const Course* c = isShow && course ? &*course : nullptr;
  const float heading = c ? std::atan2(c->direction.y, c->direction.x) * kRadToDeg : 0.0f;
  const float length = c ? std::hypot(c->direction.x, c->direction.y) : 1.0f;
  if (c) {
    flags |= kHasCourse;
    if (c->creator != chain.creator) flags |= kNewCreator;
    if (!AlongRotation(c->direction, c->rotation)) {
      flags |= kHeadingFree;
      if (ToFixed(length, kRatioSteps) != ToFixed(1, kRatioSteps)) flags |= kHasLength;
    }
    if (c->target != chain.target) flags |= kNewTarget;
    if (c->speed) flags |= kHasSpeed;
    if (ToFixed(c->charge, kRatioSteps) != 0) flags |= kHasCharge;
    if (ToFixed(c->flown, kSecondSteps) != 0) flags |= kHasFlown;
  }
  out.emplace_back(flags);
  if (hasPlace) {
    Stepped(out, position.x, chain.x);
    Stepped(out, position.y, chain.y);
    if (flags & kHasZ) Fixed(out, position.z, kPositionSteps);
  }
  if (c) {
    out.emplace_back(c->record);
    Fixed(out, c->rotation, kAngleSteps);
    if (flags & kHeadingFree) Fixed(out, heading, kAngleSteps);
    if (flags & kHasLength) Fixed(out, length, kRatioSteps);
    if (flags & kHasSpeed) Fixed(out, *c->speed, kRatioSteps);
    if (flags & kHasCharge) Fixed(out, c->charge, kRatioSteps);
    if (flags & kHasFlown) Fixed(out, c->flown, kSecondSteps);
    Fixed(out, c->life, kSecondSteps);
    if (flags & kNewTarget) out.emplace_back(c->target);
    if (flags & kNewCreator) out.emplace_back(c->creator);
    chain.target = c->target;
    chain.creator = c->creator;
  }
  if (flags & kHasOutline) out.emplace_back(PackedColor(outline->color));
  if (hasEffect && (flags & kEffectIndex)) out.emplace_back(EffectIndex(effect));
}

bool BulletShow::Read(const engine::net::ValueArray& in, std::size_t& at, Chain& chain, const char*& error) {
  std::int32_t flags = 0;
  if (!Whole(in, at, flags) || !FormIsValid(flags)) {
    error = "a show has flags that name no form";
    return false;
  }
  isShow = (flags & kShow) != 0;
  isSpark = !isShow && (flags & kSpark) != 0;
  const bool hasEffect = !isShow && (flags & kHasEffect) != 0;
  factionsType = (flags & kHostile) ? FactionsType::Hostile : FactionsType::Friendly;
  position = {};
  if (isShow || hasEffect) {
    if (!Stepped(in, at, chain.x, position.x) || !Stepped(in, at, chain.y, position.y) ||
        ((flags & kHasZ) && !Fixed(in, at, kPositionSteps, position.z))) {
      error = "a show has a bad position";
      return false;
    }
  }
  course.reset();
  if (isShow && (flags & kHasCourse)) {
    Course& c = course.emplace();
    float heading = 0, length = 1, speed = 0;
    const bool read =
        Whole(in, at, c.record) && Fixed(in, at, kAngleSteps, c.rotation) &&
        (!(flags & kHeadingFree) || Fixed(in, at, kAngleSteps, heading)) &&
        (!(flags & kHasLength) || Fixed(in, at, kRatioSteps, length)) &&
        (!(flags & kHasSpeed) || Fixed(in, at, kRatioSteps, speed)) &&
        (!(flags & kHasCharge) || Fixed(in, at, kRatioSteps, c.charge)) &&
        (!(flags & kHasFlown) || Fixed(in, at, kSecondSteps, c.flown)) && Fixed(in, at, kSecondSteps, c.life) &&
        (!(flags & kNewTarget) || Whole(in, at, chain.target)) && (!(flags & kNewCreator) || Whole(in, at, chain.creator));
    if (!read) {
      error = "a show has a bad course";
      return false;
    }
    const float radians = ((flags & kHeadingFree) ? heading : c.rotation) * kDegToRad;
    c.direction = {std::cos(radians) * length, std::sin(radians) * length};
    if (flags & kHasSpeed) c.speed = speed;
    c.target = chain.target;
    c.creator = chain.creator;
  }
  outline.reset();
  if (isShow && (flags & kHasOutline)) {
    std::int32_t color = 0;
    if (!Whole(in, at, color)) {
      error = "a show has a bad outline";
      return false;
    }
    outline = Outline{(flags & kOutlineOn) != 0, UnpackedColor(color)};
  }
  effect = EffectType::None;
  ownEffect = hasEffect && !(flags & kEffectIndex);
  if (hasEffect && (flags & kEffectIndex)) {
    std::int32_t index = 0;
    if (!Whole(in, at, index) || index < 0 || index > 30) {
      error = "a show has a bad effect";
      return false;
    }
    effect = static_cast<EffectType>(std::int32_t{1} << index);
  }
  return true;
}

}  // namespace game
