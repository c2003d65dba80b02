#pragma once
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/net/value.h"
#include "game/combat/current_stats.h"
#include "game/combat/entity_stats.h"
#include "game/combat/factions_type.h"

namespace game {

class BuffHandler;
class Entity;

/// The stats part of the state-sync message: a map from key to float with "hp", "shield",
/// "tempHp", "money", the outline's "outline" and "colorR", "colorG", "colorB", "colorA" when
/// the object has one, "FactionsType" and the 42 stats under their field names. A missing key
/// keeps the receiver's old value, so the sender writes only what changed since its last
/// message, and everything on every `kFullEvery`-th one (every 5 s at one message per 0.5 s),
/// which also completes a copy that joined late. Remote calls are reliable and ordered, so no
/// change is lost in between. The buff list goes the same way: whole on a full message; else,
/// when it changed, only the positions that changed with "buffsChanged" = the list's length in
/// the stats map (whole when most of it changed); else not at all, with "buffsKept" in the
/// stats map so that the receiver keeps its copy's list.
class EntityStateSync {
 public:
  static constexpr int kFullEvery = 10;
  static constexpr std::string_view kBuffsKeptKey = "buffsKept";
  static constexpr std::string_view kBuffsChangedKey = "buffsChanged";

  /// Fills `stats` (emptied first) from the entity's current values and final stats.
  void Build(const Entity& entity, engine::net::ValueMap& stats);
  /// After `Build`: `buffs` becomes the owner's buff map `now` on a full message, its changed
  /// positions (and `stats` says how long the list is now) when it changed since the last
  /// message; otherwise `buffs` is emptied and `stats` says the list is kept.
  void BuildBuffs(const engine::net::ValueMap& now, engine::net::ValueMap& stats, engine::net::ValueMap& buffs);
  /// Whether a received stats map says the copy's buff list stays as it is.
  static bool KeepsBuffs(const engine::net::ValueMap& stats);
  /// Brings the copy's buff map `copy` to what a received message says: kept, changed at some
  /// positions and cut to the sent length, or replaced whole.
  static void TakeBuffs(engine::net::ValueMap& copy, const engine::net::ValueMap& stats,
                        const engine::net::ValueMap& buffs);
  /// TakeBuffs on the copy's buff list; returns the number of entries skipped.
  static int ApplyBuffs(BuffHandler& handler, const engine::net::ValueMap& stats, const engine::net::ValueMap& buffs);
  /// Applies a received map to a copy: entries that are not finite floats are skipped, as are
  /// keys that name nothing. Returns the number skipped.
  static int Apply(Entity& entity, const engine::net::ValueMap& stats);

 private:
  int count_ = 0;
  bool lastFull_ = false;
  engine::net::ValueMap lastBuffs_;
  CurrentStats lastCurrent_;
  EntityStats lastStats_;
  FactionsType lastFaction_ = FactionsType::Friendly;
  bool lastOutline_ = false;
  engine::Color lastColor_;
};

}  // namespace game
