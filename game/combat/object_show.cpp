/*
 * Packs one show or hide as a flags number, then x and y as steps along the caller's chain. Write
 * and Read move the chain in the same order, x before y, and a hide leaves it untouched, so both
 * ends must begin with equal chains and go through the entries in the same order.
 */
#include "game/combat/object_show.h"

#include "game/combat/fixed_point.h"

namespace game {

namespace {

constexpr std::uint32_t kShow = 1, kHasZ = 2;
// 1/64 unit: a third of a pixel at the game's camera.
constexpr float kPositionSteps = 64;

}  // namespace

void ObjectShow::Write(PackedTextWriter& out, Chain& chain) const {
  // Tested in fixed point, so a height that comes to 0 steps costs no number.
  const bool hasZ = isShow && ToFixed(position.z, kPositionSteps) != 0;
  out.Unsigned((isShow ? kShow : 0u) | (hasZ ? kHasZ : 0u));
  if (!isShow) return;
  WriteStepped(out, position.x, kPositionSteps, chain.x);
  WriteStepped(out, position.y, kPositionSteps, chain.y);
  if (hasZ) out.Whole(ToFixed(position.z, kPositionSteps));
}

bool ObjectShow::Read(PackedTextReader& in, Chain& chain, const char*& error) {
  std::uint32_t flags = 0;
  // A height flag without the show flag (2 alone) is refused too, as Write never makes it.
  if (!in.Unsigned(flags) || (flags & ~(kShow | kHasZ)) != 0 || flags == kHasZ) {
    error = "a show has flags that name no form";
    return false;
  }
  isShow = (flags & kShow) != 0;
  position = {};
  if (!isShow) return true;
  std::int32_t z = 0;
  const bool read = ReadStepped(in, kPositionSteps, chain.x, position.x) &&
                    ReadStepped(in, kPositionSteps, chain.y, position.y) && (!(flags & kHasZ) || in.Whole(z));
  const auto height = read ? FromFixed(z, kPositionSteps) : std::nullopt;
  if (!height) {
    error = "a show has a bad position";
    return false;
  }
  position.z = *height;
  return true;
}

}  // namespace game
