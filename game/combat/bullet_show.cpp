/*
 * Turns one bullet show into a short run of whole numbers and back. Write settles the flags first,
 * because they decide which numbers follow, then puts out the place, the course, the outline
 * colour and the effect. Read takes them in that same order, so a change to one side needs the
 * matching change on the other. Both sides step a Chain alike with each entry, so entries have to
 * be read in the order they were written, from equal starting chains. The optional z, length,
 * charge and time flown are judged after conversion to fixed point, so they are left out when they
 * would travel as their default.
 */
#include "game/combat/bullet_show.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/math.h"
#include "engine/render/color.h"
#include "game/combat/fixed_point.h"
#include "game/combat/packed_text.h"

namespace game {

namespace {

using engine::kDegToRad;
using engine::kRadToDeg;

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
  // The sum of the thirteen bits above, 1 to 4096. A new flag has to widen it, or FormIsValid
  // refuses every entry that carries the flag.
  kAllFlags = 8191,
  kCourseParts = kNewCreator | kHeadingFree | kNewTarget | kHasSpeed | kHasCharge | kHasFlown | kHasLength,
  // Without kShow:
  kHasEffect = 2,
  kEffectIndex = 8,  ///< the effect is not the record's own: its index follows
  kSpark = 16,
};

// Write and Read share these scales, so changing one changes what the numbers on the wire mean: at
// 64 steps a position of 1.5 is 96.
constexpr float kPositionSteps = 64;
constexpr float kAngleSteps = 32;
constexpr float kRatioSteps = 256;
constexpr float kSecondSteps = 256;

void Fixed(PackedTextWriter& out, float v, float steps) { out.Whole(ToFixed(v, steps)); }

// An id or index, never negative: unsigned, so that the small ones take a byte.
bool Count(PackedTextReader& in, std::int32_t& v) {
  std::uint32_t u = 0;
  // Anything above 2147483647 would turn negative in the cast below, so it counts as a failed
  // read.
  if (!in.Unsigned(u) || u > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return false;
  v = static_cast<std::int32_t>(u);
  return true;
}

bool Fixed(PackedTextReader& in, float steps, float& v) {
  std::int32_t q = 0;
  if (!in.Whole(q)) return false;
  const auto read = FromFixed(q, steps);
  if (read) v = *read;
  return read.has_value();
}

// A record index, stepped as a place is (see WriteStepped); never negative.
bool SteppedRecord(PackedTextReader& in, std::int32_t& chain, std::int32_t& v) {
  std::int32_t step = 0;
  if (!in.Whole(step)) return false;
  // The sum is taken in 64 bits because the chain and the step can each be near the 32-bit limit;
  // the range check then comes before the narrowing.
  const std::int64_t record = std::int64_t{chain} + step;
  if (record < 0 || record > std::numeric_limits<std::int32_t>::max()) return false;
  v = chain = static_cast<std::int32_t>(record);
  return true;
}

// The colour as it is drawn, 8 bits a channel, red lowest, as one number.
std::int32_t PackedColor(const engine::Color& c) {
  const engine::render::Color drawn = engine::render::ToColor8(c);
  // An opaque colour has its top bit set, so it becomes a negative number: red 255 with alpha 255
  // is 0xFF0000FF, or -16776961. UnpackedColor undoes this bit for bit.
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
  // The remainder folds whole turns away: direction (0, -1) gives -90, and against a rotation of
  // 270 the difference of -360 becomes about 0, which counts as along the rotation.
  const float apart = std::remainder(std::atan2(direction.y, direction.x) * kRadToDeg - rotation, 360.0f);
  return std::abs(apart) <= 0.5f / kAngleSteps;
}

// Refuses flag sets that Write does not produce, before any part is read. With kShow, 33 (a new
// target without a course) fails while 35 passes; without it, 8 (an effect index without an
// effect) fails while 10 passes.
bool FormIsValid(std::int32_t flags) {
  if ((flags & ~kAllFlags) != 0) return false;
  if (!(flags & kShow)) {
    if (flags & ~(kHasEffect | kHostile | kEffectIndex | kSpark | kHasZ)) return false;
    return (flags & kHasEffect) || !(flags & (kEffectIndex | kHasZ));
  }
  if (!(flags & kHasCourse) && (flags & kCourseParts)) return false;
  // Write measures the length only for a heading that leaves the rotation, so a length without a
  // free heading is no form.
  if ((flags & kHasLength) && !(flags & kHeadingFree)) return false;
  return (flags & kOutlineOn) == 0 || (flags & kHasOutline) != 0;
}

}  // namespace

void BulletShow::Write(PackedTextWriter& out, Chain& chain) const {
  // A hide or spark with nothing to play needs no place either: a plain friendly hide is the
  // single number 0, a hostile one 4, and the chain stays untouched.
  const bool hasEffect = !isShow && (ownEffect || effect != EffectType::None);
  const bool hasPlace = isShow || hasEffect;
  std::int32_t flags = 0;
  if (isShow) flags |= kShow;
  if (factionsType == FactionsType::Hostile) flags |= kHostile;
  if (hasPlace && ToFixed(position.z, kPositionSteps) != 0) flags |= kHasZ;
  if (hasEffect) flags |= kHasEffect | (ownEffect ? 0 : kEffectIndex);
  if (!isShow && isSpark) flags |= kSpark;
  if (isShow && outline) flags |= kHasOutline | (outline->outline ? kOutlineOn : 0);
  // A course on a hide or spark is ignored here; the null pointer keeps its flags, its numbers and
  // its chain steps out together.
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
    // Three shows in a row at target 12 send it once. Going back to 0 is a change too and sends
    // the 0, since a missing flag means the same as before.
    if (c->target != chain.target) flags |= kNewTarget;
    if (c->speed) flags |= kHasSpeed;
    if (ToFixed(c->charge, kRatioSteps) != 0) flags |= kHasCharge;
    if (ToFixed(c->flown, kSecondSteps) != 0) flags |= kHasFlown;
  }
  out.Unsigned(static_cast<std::uint32_t>(flags));
  if (hasPlace) {
    WriteStepped(out, position.x, kPositionSteps, chain.x);
    WriteStepped(out, position.y, kPositionSteps, chain.y);
    if (flags & kHasZ) Fixed(out, position.z, kPositionSteps);
  }
  if (c) {
    // Records 5, 7 and 6 travel as 5, 2 and -1. A negative record is clamped to 0 both here and in
    // the chain, so that the reader's chain stays equal.
    out.Whole(std::int64_t{std::max(c->record, 0)} - chain.record);
    chain.record = std::max(c->record, 0);
    WriteStepped(out, c->rotation, kAngleSteps, chain.rotation);
    if (flags & kHeadingFree) Fixed(out, heading, kAngleSteps);
    if (flags & kHasLength) Fixed(out, length, kRatioSteps);
    if (flags & kHasSpeed) Fixed(out, *c->speed, kRatioSteps);
    if (flags & kHasCharge) Fixed(out, c->charge, kRatioSteps);
    if (flags & kHasFlown) Fixed(out, c->flown, kSecondSteps);
    WriteStepped(out, c->life, kSecondSteps, chain.life);
    if (flags & kNewTarget) out.Unsigned(static_cast<std::uint32_t>(std::max(c->target, 0)));
    if (flags & kNewCreator) out.Unsigned(static_cast<std::uint32_t>(std::max(c->creator, 0)));
    chain.target = c->target;
    chain.creator = c->creator;
  }
  if (flags & kHasOutline) out.Whole(PackedColor(outline->color));
  if (hasEffect && (flags & kEffectIndex)) out.Unsigned(static_cast<std::uint32_t>(EffectIndex(effect)));
}

// Overwrites each field of the show, whatever the object held before, so one object can be reused
// for entry after entry. Each failure sets `error` and stops at once, leaving `in` partway through
// the entry.
bool BulletShow::Read(PackedTextReader& in, Chain& chain, const char*& error) {
  std::int32_t flags = 0;
  if (!Count(in, flags) || !FormIsValid(flags)) {
    error = "a show has flags that name no form";
    return false;
  }
  isShow = (flags & kShow) != 0;
  isSpark = !isShow && (flags & kSpark) != 0;
  const bool hasEffect = !isShow && (flags & kHasEffect) != 0;
  factionsType = (flags & kHostile) ? FactionsType::Hostile : FactionsType::Friendly;
  position = {};
  if (isShow || hasEffect) {
    if (!ReadStepped(in, kPositionSteps, chain.x, position.x) || !ReadStepped(in, kPositionSteps, chain.y, position.y) ||
        ((flags & kHasZ) && !Fixed(in, kPositionSteps, position.z))) {
      error = "a show has a bad position";
      return false;
    }
  }
  course.reset();
  if (isShow && (flags & kHasCourse)) {
    Course& c = course.emplace();
    float heading = 0, length = 1, speed = 0;
    // The && chain reads strictly left to right, which is the wire order. Target and creator are
    // read straight into the chain, so without their flags the values of the entry before stand
    // and are copied below.
    const bool read =
        SteppedRecord(in, chain.record, c.record) && ReadStepped(in, kAngleSteps, chain.rotation, c.rotation) &&
        (!(flags & kHeadingFree) || Fixed(in, kAngleSteps, heading)) &&
        (!(flags & kHasLength) || Fixed(in, kRatioSteps, length)) &&
        (!(flags & kHasSpeed) || Fixed(in, kRatioSteps, speed)) &&
        (!(flags & kHasCharge) || Fixed(in, kRatioSteps, c.charge)) &&
        (!(flags & kHasFlown) || Fixed(in, kSecondSteps, c.flown)) && ReadStepped(in, kSecondSteps, chain.life, c.life) &&
        (!(flags & kNewTarget) || Count(in, chain.target)) && (!(flags & kNewCreator) || Count(in, chain.creator));
    if (!read) {
      error = "a show has a bad course";
      return false;
    }
    // The direction is rebuilt from an angle, since x and y are not sent: a rotation of 90 without
    // a free heading gives about (0, 1), scaled by the length when one was sent.
    const float radians = ((flags & kHeadingFree) ? heading : c.rotation) * kDegToRad;
    c.direction = {std::cos(radians) * length, std::sin(radians) * length};
    if (flags & kHasSpeed) c.speed = speed;
    c.target = chain.target;
    c.creator = chain.creator;
  }
  outline.reset();
  if (isShow && (flags & kHasOutline)) {
    std::int32_t color = 0;
    if (!in.Whole(color)) {
      error = "a show has a bad outline";
      return false;
    }
    outline = Outline{(flags & kOutlineOn) != 0, UnpackedColor(color)};
  }
  effect = EffectType::None;
  ownEffect = hasEffect && !(flags & kEffectIndex);
  if (hasEffect && (flags & kEffectIndex)) {
    std::int32_t index = 0;
    // Bit 30 is the highest below the sign bit of a 32-bit number, so a larger index is refused
    // before the shift.
    if (!Count(in, index) || index > 30) {
      error = "a show has a bad effect";
      return false;
    }
    effect = static_cast<EffectType>(std::int32_t{1} << index);
  }
  return true;
}

}  // namespace game
