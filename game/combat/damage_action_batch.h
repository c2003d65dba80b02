#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/net/value.h"
#include "game/combat/damage_message.h"

namespace engine {
class World;
}

namespace game {

/// The hooks this client owes attackers owned elsewhere for the hits it applied in one frame,
/// sent at the frame's end: one "SyncSubmitDamageActions" call on each attacker's view carries
/// all of that attacker's, so that a call's header goes once a frame rather than once a hit.
/// The packed list holds kStride values an entry, the arguments of "SyncSubmitDamageAction" in
/// order (target, hook, the hit message's six numbers, flags, colour); an element equal to the
/// same element of the entry before goes as null, and a target equal to the entry before's as
/// true, so that a volley on one target in one frame costs little more than its damage.
class DamageActionBatch : public engine::Service {
 public:
  static constexpr std::size_t kStride = 10;
  /// Most entries one call carries; more go in further calls.
  static constexpr std::size_t kMaxEntries = 128;

  /// One hook as its call names it.
  struct Entry {
    engine::net::Value target;
    std::int32_t hook = 0;
    DamageMessage message;
  };

  /// The World's batch, made on first use.
  static DamageActionBatch& Of(engine::World& world);
  explicit DamageActionBatch(engine::World& world) : world_(world) {}

  /// Queues a hook for the attacker on `attackerViewId`, for the frame's end.
  void Queue(std::int32_t attackerViewId, Entry entry);
  /// Sends what was queued, per attacker in the order queued. Attackers no longer owned
  /// elsewhere, or gone, are left out.
  void EndFrame() override;

  /// The packed list of `entries`, chained as above.
  static engine::net::ValueArray Pack(const std::vector<Entry>& entries, std::size_t begin, std::size_t end);
  /// The entries of a received list: whole entries, at least one and at most kMaxEntries, the
  /// hook and flags integers, the colour text, the first entry with nothing chained. False with
  /// `error` set otherwise; the numbers are checked as each hit is read.
  static bool Unpack(const engine::net::ValueArray& packed, std::vector<Entry>& out, std::string& error);

 private:
  struct Queued {
    std::int32_t viewId = 0;
    Entry entry;
  };

  engine::World& world_;
  std::vector<Queued> queued_;  // reused every frame
  std::vector<Entry> sending_;
};

}  // namespace game
