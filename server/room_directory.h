#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/protocol.h"

namespace roomservice {

/// What a shard reports of itself; written by the shard's thread, read by the master's.
struct ShardLoad {
  std::atomic<std::uint16_t> port{0};
  /// Service time per second, in thousandths of a core, over the last second.
  std::atomic<std::uint32_t> busyPermille{0};
  std::atomic<std::uint32_t> rooms{0};
  std::atomic<std::uint32_t> peers{0};
  /// Peer slots the shard's host has.
  std::atomic<std::uint32_t> peerLimit{0};
};

/// The room list shared by the master and its shards: which shard holds which room, and the
/// entry the lobby shows. One machine keeps it in memory behind a mutex; a fleet would keep
/// it in a shared store. Every member function is safe from any thread.
class RoomDirectory {
 public:
  explicit RoomDirectory(int shards);

  int shardCount() const { return static_cast<int>(loads_.size()); }
  ShardLoad& load(int shard) { return loads_[static_cast<std::size_t>(shard)]; }
  const ShardLoad& load(int shard) const { return loads_[static_cast<std::size_t>(shard)]; }

  /// Holds `name` for a room of `seats` players (0: no limit) that `token`'s client will make
  /// on `shard` within `untilMs`. False when a room or a reservation has the name.
  bool Reserve(const std::string& name, int shard, const std::string& token, std::uint64_t untilMs,
               std::uint8_t seats);
  /// Turns the reservation into the room; false when `token` reserved no such name on `shard`.
  bool Claim(const std::string& name, int shard, const std::string& token);
  /// Drops reservations whose client never came.
  void ExpireReservations(std::uint64_t nowMs);
  /// Records the room's current entry; the lobby hears of it when `visible`.
  void Publish(const engine::net::RoomListEntry& entry, bool visible);
  /// Forgets the room; the lobby hears it is gone (its last entry, marked removed) when it was
  /// visible.
  void Remove(const engine::net::RoomListEntry& last);
  /// The shard of a made room.
  std::optional<int> ShardOf(const std::string& name) const;
  /// Rooms made or reserved on `shard`.
  int RoomsOn(int shard) const;
  /// The seats of those rooms, a room without a limit counted as `unlimited`.
  std::uint32_t SeatsOn(int shard, std::uint32_t unlimited) const;

  /// Entries changed since the last call, the newest of each room, in name order.
  std::vector<engine::net::RoomListEntry> TakeChanges();
  /// Every visible room, in name order.
  std::vector<engine::net::RoomListEntry> VisibleRooms() const;

 private:
  struct Record {
    int shard = 0;
    std::uint8_t seats = 0;
    bool made = false;
    bool visible = false;
    std::string token;
    std::uint64_t reservedUntilMs = 0;
    engine::net::RoomListEntry entry;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Record, std::less<>> rooms_;
  std::map<std::string, engine::net::RoomListEntry, std::less<>> changes_;
  std::vector<ShardLoad> loads_;
};

}  // namespace roomservice
