#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/value.h"

namespace game {

class BuffHandler;
class Entity;

/// The stats part of the state-sync message: a map from a field's number (decimal text, see
/// `FieldKey`) to float, over "hp", "shield", "tempHp", "money", the outline's flag and colour
/// when the object has one, the faction and the 42 stats. A missing key keeps the receiver's old
/// value, so the sender writes only what changed since its last message, and everything (marked
/// with `kFullKey`) on the first one, on the first after a client joined the room (a late
/// joiner's copy is complete within one message interval) and on the first after a copy asked
/// for it: a copy whose object was not there yet when a full message came (a joiner still
/// loading its scene) asks when it hears a change without having had a full message
/// (`NeedsFull`). Remote calls are reliable and ordered, so no change is lost in between. The
/// buff list goes the same way: whole on a full message; else, when it changed, only the
/// positions that changed with `kBuffsChangedKey` = the list's length in the stats map, or whole
/// with `kBuffsWholeKey` when most of it changed; else not at all, and the receiver keeps its
/// copy's list. A message with nothing to tell goes only when `kQuietInterval` seconds passed
/// since the last one, so that a copy still waiting for its full message hears one to ask on.
class EntityStateSync {
 public:
  static constexpr std::string_view kBuffsWholeKey = "w";
  static constexpr std::string_view kBuffsChangedKey = "c";
  static constexpr std::string_view kFullKey = "f";
  /// Seconds of game time a copy waits before it asks again for a full message.
  static constexpr double kAskInterval = 1.0;
  /// Seconds of game time the owner holds back messages with nothing to tell, at most: a copy
  /// that missed its full message asks within this and kAskInterval, well within the 5 s a late
  /// joiner has to be complete.
  static constexpr double kQuietInterval = 2.0;

  /// The key of the field named `name` in a message, or "" for a name that is no field.
  static std::string_view FieldKey(std::string_view name);

  /// Fills `stats` (emptied first) from the entity's current values and final stats. Whether
  /// this message is full is known from then on (`full`).
  void Build(const Entity& entity, engine::net::ValueMap& stats);
  bool full() const { return lastFull_; }
  /// On the owner: a copy asked for everything, so the next message is full.
  void AskFull() { fullOwed_ = true; }
  /// On a copy, for each received message at game time `now`: whether the copy should ask its
  /// owner for a full message, because it has had none yet and has not asked in the last
  /// `kAskInterval` seconds.
  bool NeedsFull(const engine::net::ValueMap& stats, double now);
  /// After `Build`: the entity's name when the message is full or the name changed, else null
  /// (the copy keeps the name it has).
  engine::net::Value BuildName(const std::string& name);
  /// After `Build`: `buffs` becomes the owner's buff map `now` on a full message, its changed
  /// positions (and `stats` says how long the list is now) or the whole map (and `stats` says
  /// so) when it changed since the last message; otherwise `buffs` is emptied and `stats` has
  /// no buff key, which keeps the copy's list.
  void BuildBuffs(const engine::net::ValueMap& now, engine::net::ValueMap& stats, engine::net::ValueMap& buffs);
  /// After the three builds, at game time `now`: whether the message goes. One with no stats, no
  /// buffs and no name stays back unless kQuietInterval passed since the last that went.
  bool Sends(const engine::net::ValueMap& stats, const engine::net::ValueMap& buffs, const engine::net::Value& name,
             double now);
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
  // Whether a member is in the room now that was not at the last message.
  bool MemberJoined();

  bool lastFull_ = false;
  // On the owner: the first message, and the first after a copy asked, are full.
  bool fullOwed_ = true;
  // On a copy: whether a full message came, and when it last asked for one.
  bool complete_ = false;
  double askedAt_ = -kAskInterval;
  // On the owner: when the last message went.
  double sentAt_ = -kQuietInterval;
  std::vector<std::int32_t> members_;
  engine::net::ValueMap lastBuffs_;
  std::string lastName_;
  std::vector<float> last_;
};

}  // namespace game
