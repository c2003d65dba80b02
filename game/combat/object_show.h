#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "game/combat/packed_text.h"

namespace game {

/// What an entity's or area's owner tells the others about its copy: shown at a place, or
/// hidden where it is. Packed behind a flags number (1: shown, 2: a height follows) as the place
/// in 1/64 unit, x and y as steps from the entry before's (see WriteStepped); a hide has no place.
struct ObjectShow {
  /// The place the entries before in one call leave for the next to step from.
  struct Chain {
    std::int64_t x = 0, y = 0;
  };

  bool isShow = false;
  /// Where a show puts the copy.
  engine::Vec3 position;

  void Write(PackedTextWriter& out, Chain& chain) const;
  /// False with `error` when the entry does not fit (flags that name no form, a bad place).
  bool Read(PackedTextReader& in, Chain& chain, const char*& error);
};

}  // namespace game
