#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/core/math.h"
#include "game/combat/effect_type.h"
#include "game/combat/factions_type.h"
#include "game/combat/packed_text.h"

namespace game {

/// What a bullet's owner tells the other clients about its copy: shown or hidden, its faction,
/// where it is, the course the copy flies by itself, the outline a new life starts with, the
/// effect the removal shows there, or an effect alone (a hit the bullet flies on through). It
/// travels as whole numbers in fixed point (positions in 1/64 unit, a third of a pixel at the
/// game's camera, angles in 1/32 degree, speeds, charge and lengths in 1/256, seconds in 1/256),
/// packed in a text (see PackedTextWriter), behind a flags number that says which parts follow. Whatever the receiver can tell by itself stays home: a heading along the rotation,
/// the record's own speed and effect, a zero charge or time flown, the target and creator of
/// the entry before, and the place, record, rotation and lifetime as steps from the entry
/// before's.
struct BulletShow {
  /// How the copy flies: the record's index in the load order (the same on every client), the
  /// rotation in degrees, the heading, the speed in units a second (none: the record's own),
  /// the charge ratio, the seconds flown and left to live, and the view ids of the followed
  /// target and of the creator (0: none).
  struct Course {
    std::int32_t record = 0;
    float rotation = 0;
    engine::Vec2 direction;
    std::optional<float> speed;
    float charge = 0;
    float flown = 0;
    float life = 0;
    std::int32_t target = 0;
    std::int32_t creator = 0;
  };

  /// Whether the outline is drawn, and its colour (it travels in 8 bits a channel).
  struct Outline {
    bool outline = true;
    engine::Color color;
    bool operator==(const Outline&) const = default;
  };

  /// What the entries before in one call leave for the next to differ from: the last place,
  /// and the last course's record, rotation, lifetime (each in its fixed point), target and
  /// creator. Starts at zero for each call.
  struct Chain {
    std::int64_t x = 0, y = 0;
    std::int32_t record = 0;
    std::int64_t rotation = 0, life = 0;
    std::int32_t target = 0;
    std::int32_t creator = 0;
  };

  bool isShow = false;
  /// Not shown: the copy stays as it is, and only the effect plays (a hit it flies on through).
  bool isSpark = false;
  FactionsType factionsType = FactionsType::Friendly;
  /// Where a show puts the copy; where a hide's or spark's effect plays.
  engine::Vec3 position;
  /// A show without one leaves the copy where it is put.
  std::optional<Course> course;
  /// A show's outline, when it changed since the copy last took one.
  std::optional<Outline> outline;
  /// A hide's or spark's effect; `None` shows nothing.
  EffectType effect = EffectType::None;
  /// With a hide or spark: the effect is the record's own, which the copy knows from the course
  /// it took; `effect` is not sent.
  bool ownEffect = false;

  /// Appends the packed form to `out`, after the entries that left `chain`.
  void Write(PackedTextWriter& out, Chain& chain) const;
  /// Reads the next packed show from `in`. False when it does not fit (a number out of bounds,
  /// a part cut short, flags that name no form), with `error` saying what, and `*this` and
  /// `chain` unspecified.
  bool Read(PackedTextReader& in, Chain& chain, const char*& error);
};

}  // namespace game
