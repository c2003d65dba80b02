/*
 * Keeps one table of rooms, keyed by name, and one of pending lobby changes, both under a single
 * mutex that the functions here hold for their whole body. A name enters as a reservation, becomes
 * a made room when it is claimed, and leaves by removal or, if never claimed, by expiry.
 * Publishing and removing also write the pending change, which TakeChanges hands over and empties.
 */
#include "server/room_directory.h"

namespace roomservice {

RoomDirectory::RoomDirectory(int shards) : loads_(static_cast<std::size_t>(shards)) {}

bool RoomDirectory::Reserve(const std::string& name, int shard, const std::string& token, std::uint64_t untilMs,
                            std::uint8_t seats) {
  std::lock_guard lock(mutex_);
  // try_emplace leaves an existing record as it is, so a second reservation cannot replace the
  // first one's shard or token.
  auto [it, fresh] = rooms_.try_emplace(name);
  if (!fresh) return false;
  it->second.shard = shard;
  it->second.seats = seats;
  it->second.token = token;
  it->second.reservedUntilMs = untilMs;
  return true;
}

bool RoomDirectory::Claim(const std::string& name, int shard, const std::string& token) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(name);
  // The `made` test lets a reservation be claimed once. The deadline is not looked at: until a
  // sweep erases the record, it can be claimed.
  if (it == rooms_.end() || it->second.made || it->second.shard != shard || it->second.token != token) return false;
  it->second.made = true;
  return true;
}

void RoomDirectory::ExpireReservations(std::uint64_t nowMs) {
  std::lock_guard lock(mutex_);
  // The deadline itself still counts as in time: a reservation until 5000 survives a sweep at 5000
  // and goes at 5001.
  std::erase_if(rooms_, [nowMs](const auto& r) { return !r.second.made && r.second.reservedUntilMs < nowMs; });
}

void RoomDirectory::Publish(const engine::net::RoomListEntry& entry, bool visible) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(entry.name);
  if (it == rooms_.end()) return;
  it->second.entry = entry;
  const bool wasVisible = it->second.visible;
  it->second.visible = visible;
  if (visible) {
    changes_.insert_or_assign(entry.name, entry);
  } else if (wasVisible) {
    // Only a room the lobby was shown needs a removal; one hidden from the start leaves no change.
    engine::net::RoomListEntry gone;
    gone.name = entry.name;
    gone.removed = true;
    changes_.insert_or_assign(entry.name, std::move(gone));
  }
}

void RoomDirectory::Remove(const engine::net::RoomListEntry& last) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(last.name);
  if (it == rooms_.end()) return;
  if (it->second.visible) {
    engine::net::RoomListEntry gone = last;
    gone.removed = true;
    changes_.insert_or_assign(last.name, std::move(gone));
  }
  rooms_.erase(it);
}

std::optional<int> RoomDirectory::ShardOf(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(name);
  if (it == rooms_.end() || !it->second.made) return std::nullopt;
  return it->second.shard;
}

int RoomDirectory::RoomsOn(int shard) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& [name, r] : rooms_) n += r.shard == shard ? 1 : 0;
  return n;
}

std::uint32_t RoomDirectory::SeatsOn(int shard, std::uint32_t unlimited) const {
  std::lock_guard lock(mutex_);
  std::uint32_t seats = 0;
  for (const auto& [name, r] : rooms_) {
    // With `unlimited` at 16, rooms of 4 and 0 seats add up to 20.
    if (r.shard == shard) seats += r.seats == 0 ? unlimited : r.seats;
  }
  return seats;
}

std::vector<engine::net::RoomListEntry> RoomDirectory::TakeChanges() {
  std::lock_guard lock(mutex_);
  std::vector<engine::net::RoomListEntry> out;
  out.reserve(changes_.size());
  // Moving empties the entries but leaves them in the map, so the clear has to follow under the
  // same lock.
  for (auto& [name, e] : changes_) out.push_back(std::move(e));
  changes_.clear();
  return out;
}

std::vector<engine::net::RoomListEntry> RoomDirectory::VisibleRooms() const {
  std::lock_guard lock(mutex_);
  std::vector<engine::net::RoomListEntry> out;
  for (const auto& [name, r] : rooms_) {
    if (r.made && r.visible) out.push_back(r.entry);
  }
  return out;
}

}  // namespace roomservice
