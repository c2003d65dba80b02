#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/net/byte_reader.h"
#include "engine/net/byte_writer.h"
#include "engine/net/protocol.h"

namespace engine::net {

/// The wire form of a TransformSample, about a quarter of its 36 bytes of floats: a flags
/// byte, then fixed-point numbers as zigzag varints (positions in 1/128 unit, two bytes each
/// within 64 units of the origin and three within 8192; velocities in 1/16 unit a second, which a copy carries on
/// for half a second at most; the rotation in 1/16 degree: each far below a pixel), each part
/// that holds its usual value (z 0, no velocity, no rotation, a scale of 1 1 1 or -1 1 1) left
/// out; a flag tells a body in free fall. A value that is no number travels as such, so that
/// the receiver refuses it as it would a float.
namespace pose_codec {

constexpr float kPositionSteps = 128;
constexpr float kVelocitySteps = 16;
constexpr float kRotationSteps = 16;
enum Flags : std::uint8_t {
  kHasZ = 1,
  kHasVelocity = 2,
  kHasRotation = 4,
  kHasScale = 8,  // the scale's three floats follow
  kFacesLeft = 16,  // without kHasScale: -1 1 1
  kFalls = 32,
  kAllFlags = 63,
};
constexpr std::int32_t kNotANumber = std::numeric_limits<std::int32_t>::min();

inline void Fixed(ByteWriter& out, float v, float steps) {
  if (!std::isfinite(v)) return out.VarI32(kNotANumber);
  const double q = std::round(static_cast<double>(v) * steps);
  out.VarI32(static_cast<std::int32_t>(std::clamp(q, -2147483647.0, 2147483647.0)));
}

inline float Fixed(ByteReader& in, float steps) {
  const std::int32_t q = in.VarI32();
  return q == kNotANumber ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(q / static_cast<double>(steps));
}

inline void Write(ByteWriter& out, const TransformSample& s) {
  std::uint8_t flags = 0;
  if (s.position.z != 0) flags |= kHasZ;
  if (s.velocity.x != 0 || s.velocity.y != 0) flags |= kHasVelocity;
  if (s.rotation != 0) flags |= kHasRotation;
  if (s.scale == Vec3{-1, 1, 1}) flags |= kFacesLeft;
  else if (s.scale != Vec3{1, 1, 1}) flags |= kHasScale;
  if (s.falls) flags |= kFalls;
  out.U8(flags);
  Fixed(out, s.position.x, kPositionSteps);
  Fixed(out, s.position.y, kPositionSteps);
  if (flags & kHasZ) Fixed(out, s.position.z, kPositionSteps);
  if (flags & kHasVelocity) {
    Fixed(out, s.velocity.x, kVelocitySteps);
    Fixed(out, s.velocity.y, kVelocitySteps);
  }
  if (flags & kHasRotation) Fixed(out, s.rotation, kRotationSteps);
  if (flags & kHasScale) {
    out.F32(s.scale.x);
    out.F32(s.scale.y);
    out.F32(s.scale.z);
  }
}

/// False for flags that name no form (the reader is failed too); a cut frame fails the reader.
inline bool Read(ByteReader& in, TransformSample& s) {
  const std::uint8_t flags = in.U8();
  if (flags & ~kAllFlags || ((flags & kHasScale) && (flags & kFacesLeft))) {
    in.Fail();
    return false;
  }
  s = {};
  s.position.x = Fixed(in, kPositionSteps);
  s.position.y = Fixed(in, kPositionSteps);
  if (flags & kHasZ) s.position.z = Fixed(in, kPositionSteps);
  if (flags & kHasVelocity) {
    s.velocity.x = Fixed(in, kVelocitySteps);
    s.velocity.y = Fixed(in, kVelocitySteps);
  }
  if (flags & kHasRotation) s.rotation = Fixed(in, kRotationSteps);
  if (flags & kFacesLeft) s.scale = {-1, 1, 1};
  s.falls = (flags & kFalls) != 0;
  if (flags & kHasScale) {
    s.scale.x = in.F32();
    s.scale.y = in.F32();
    s.scale.z = in.F32();
  }
  return in.ok();
}

/// Whether the two poses travel as the same bytes: a change below the fixed-point steps is none.
inline bool SameOnWire(const TransformSample& a, const TransformSample& b) {
  const auto same = [](float x, float y, float steps) {
    return std::round(static_cast<double>(x) * steps) == std::round(static_cast<double>(y) * steps);
  };
  return same(a.position.x, b.position.x, kPositionSteps) && same(a.position.y, b.position.y, kPositionSteps) &&
         same(a.position.z, b.position.z, kPositionSteps) && same(a.velocity.x, b.velocity.x, kVelocitySteps) &&
         same(a.velocity.y, b.velocity.y, kVelocitySteps) && same(a.rotation, b.rotation, kRotationSteps) &&
         a.scale == b.scale && a.falls == b.falls;
}

}  // namespace pose_codec
}  // namespace engine::net
