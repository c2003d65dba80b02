#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/core/math.h"
#include "engine/net/value.h"
#include "game/combat/effect_type.h"
#include "game/combat/factions_type.h"

namespace game {

/// What a bullet's owner tells the other clients about its copy: shown or hidden, its faction,
/// where it is, the course the copy flies by itself, the outline a new life starts with, and the
/// effect the removal shows there. It travels as whole numbers in fixed point (positions in
/// 1/1024 unit, angles in 1/256 degree, headings in 1/4096, speeds and charge in 1/256, seconds
/// in 1/1024), each a tagged varint of one to four bytes, behind a flags number that says which
/// parts follow; the outline's colour goes as its four floats.
struct BulletShow {
  /// How the copy flies: the record's index in the load order (the same on every client), the
  /// rotation in degrees, the heading, speed in units a second, the charge ratio, the seconds
  /// flown, and the view ids of the followed target and of the creator (0: none).
  struct Course {
    std::int32_t record = 0;
    float rotation = 0;
    engine::Vec2 direction;
    float speed = 0;
    float charge = 0;
    float flown = 0;
    std::int32_t target = 0;
    std::int32_t creator = 0;
  };

  /// Whether the outline is drawn, and its colour.
  struct Outline {
    bool outline = true;
    engine::Color color;
    bool operator==(const Outline&) const = default;
  };

  bool isShow = false;
  FactionsType factionsType = FactionsType::Friendly;
  /// Where a show puts the copy; where a hide's effect plays.
  engine::Vec3 position;
  /// A show without one leaves the copy where it is put.
  std::optional<Course> course;
  /// A show's outline, when it changed since the copy last took one.
  std::optional<Outline> outline;
  /// A hide's effect; `None` shows nothing.
  EffectType removalEffect = EffectType::None;

  /// Appends the packed form to `out`.
  void Write(engine::net::ValueArray& out) const;
  /// Reads one packed show from `in` at `at` and moves `at` past it. False when it does not
  /// fit (a number out of bounds, a part cut short, flags that name no form), with `error`
  /// saying what, and `*this` unspecified.
  bool Read(const engine::net::ValueArray& in, std::size_t& at, const char*& error);
};

}  // namespace game
