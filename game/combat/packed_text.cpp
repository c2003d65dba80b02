/*
 * Turns numbers into varints, lowest six bits first, and back. Signed numbers are zigzagged onto
 * the unsigned path, and the stepped pair puts fixed-point conversion and a running chain on top
 * of that.
 */
#include "game/combat/packed_text.h"

#include <limits>

#include "game/combat/fixed_point.h"

namespace game {

namespace {

constexpr unsigned kBits = 6;
constexpr std::uint8_t kMore = 1u << kBits;
constexpr std::uint8_t kPayload = kMore - 1;
// Six bytes carry 36 bits: more than any 32-bit number, zigzagged or not, needs.
constexpr std::size_t kMostBytes = 6;

// Moves the sign to bit 0, so that small numbers of either sign stay short: 0, -1, 1, -2 become 0,
// 1, 2, 3.
std::uint64_t Zigzag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }

}  // namespace

// 200 goes out as 72 (its low bits, 8, with the more bit 64), then 3.
void PackedTextWriter::Unsigned(std::uint64_t v) {
  while (v > kPayload) {
    text_.push_back(static_cast<char>(kMore | (v & kPayload)));
    v >>= kBits;
  }
  text_.push_back(static_cast<char>(v));
}

void PackedTextWriter::Whole(std::int64_t v) { Unsigned(Zigzag(v)); }

bool PackedTextReader::Raw(std::uint64_t& v) {
  v = 0;
  // A sixth byte that still says more follow ends the loop and fails the read.
  for (std::size_t i = 0; ok_ && at_ < text_.size() && i < kMostBytes; ++i) {
    const auto byte = static_cast<std::uint8_t>(text_[at_++]);
    if (byte & ~(kMore | kPayload)) break;
    v |= static_cast<std::uint64_t>(byte & kPayload) << (kBits * i);
    if (!(byte & kMore)) return true;
  }
  ok_ = false;
  return false;
}

bool PackedTextReader::Unsigned(std::uint32_t& v) {
  std::uint64_t raw = 0;
  if (!Raw(raw) || raw > std::numeric_limits<std::uint32_t>::max()) return ok_ = false;
  v = static_cast<std::uint32_t>(raw);
  return true;
}

bool PackedTextReader::Whole(std::int32_t& v) {
  std::uint64_t raw = 0;
  if (!Raw(raw)) return false;
  // Undoes the zigzag: raw 3 gives 1 ^ -1 = -2.
  const auto value = static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return ok_ = false;
  v = static_cast<std::int32_t>(value);
  return true;
}

void WriteStepped(PackedTextWriter& out, float v, float steps, std::int64_t& chain) {
  const std::int32_t q = ToFixed(v, steps);
  out.Whole(q - chain);
  chain = q;
}

bool ReadStepped(PackedTextReader& in, float steps, std::int64_t& chain, float& v) {
  std::int32_t step = 0;
  if (!in.Whole(step)) return false;
  // Summed in 64 bits, so a large step cannot overflow before FromFixed checks the bound; the
  // chain moves only once that passes.
  const std::int64_t q = chain + step;
  const auto read = FromFixed(q, steps);
  if (!read) return false;
  chain = q;
  v = *read;
  return true;
}

}  // namespace game
