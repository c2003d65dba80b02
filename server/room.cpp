/*
 * Checks a new room's options, then tracks who is in the room, what they own and which encoded
 * frames a late joiner needs. Byte counts are updated along with the properties and the buffer, so
 * limits can be tested without encoding everything again. The mutating methods enforce no limits
 * themselves: PropertyFits, BufferFull, ViewIdInUse and ActorNumbersUsedUp have to be asked
 * beforehand. An object's first view id is its key in the object map, the creation order and the
 * buffer, which lets one removal clear all three. HandOverMaster belongs right after RemoveMember,
 * since otherwise the next member added takes a vacant master role.
 */
#include "server/room.h"

#include <algorithm>

#include "engine/net/value_codec.h"

namespace roomservice {

using engine::net::ActorInfo;
using engine::net::RoomListEntry;
using engine::net::Value;

namespace {

// The bytes one property takes on the wire: its key and its tagged value.
std::size_t EntryBytes(const std::string& key, const Value& value) {
  // Measured by really encoding into a throwaway writer, so the count follows the wire format if
  // that changes.
  engine::net::ByteWriter out;
  out.Text(key);
  engine::net::WriteValue(out, value);
  return out.bytes().size();
}

}  // namespace

bool ValidName(const std::string& s) {
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
  // there and fail as control characters.
  return !s.empty() && s.size() <= engine::net::kMaxNameBytes &&
         std::none_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
}

std::optional<Refusal> CheckCreateRoom(const engine::net::CreateRoom& m) {
  using engine::net::ErrorCode;
  if (!ValidName(m.name)) return Refusal{ErrorCode::InvalidRequest, "the room name is empty, too long or holds control characters"};
  if (m.password.size() > engine::net::kMaxNameBytes) return Refusal{ErrorCode::InvalidRequest, "the password is too long"};
  // The counts are tested before the loops below, which bounds how much gets encoded for one
  // request.
  if (m.properties.size() > Room::kMaxProperties || m.lobbyKeys.size() > Room::kMaxProperties) {
    return Refusal{ErrorCode::InvalidRequest, "too many properties"};
  }
  for (const auto& [key, value] : m.properties) {
    if (!ValidName(key)) return Refusal{ErrorCode::InvalidRequest, "a property key is empty, too long or holds control characters"};
  }
  for (const auto& key : m.lobbyKeys) {
    if (!ValidName(key)) return Refusal{ErrorCode::InvalidRequest, "a lobby key is empty, too long or holds control characters"};
  }
  std::size_t all = 0;
  std::size_t listed = 0;
  for (const auto& [key, value] : m.properties) {
    const std::size_t bytes = EntryBytes(key, value);
    all += bytes;
    // Looping over properties rather than lobby keys means a key listed twice counts once, and a
    // listed key without a property costs nothing.
    if (std::find(m.lobbyKeys.begin(), m.lobbyKeys.end(), key) != m.lobbyKeys.end()) listed += bytes;
  }
  if (all > engine::net::kMaxPropertyBytes || listed > engine::net::kMaxListedPropertyBytes) {
    return Refusal{ErrorCode::PropertiesTooLarge, "the properties pass 32 KiB, or the listed ones 8 KiB"};
  }
  return std::nullopt;
}

Room::Room(engine::net::RoomInfo info, std::string password, std::int32_t maxActor)
    : info_(std::move(info)), password_(std::move(password)), maxActor_(maxActor) {
  // The password alone decides the flag; whatever the given info said is overwritten.
  info_.isLocked = !password_.empty();
  for (const auto& [key, value] : info_.properties) {
    const std::size_t bytes = EntryBytes(key, value);
    propertyBytes_ += bytes;
    if (IsListedKey(key)) listedBytes_ += bytes;
  }
}

bool Room::PropertyFits(const std::string& key, const Value& value) const {
  auto it = info_.properties.find(key);
  const std::size_t old = it == info_.properties.end() ? 0 : EntryBytes(key, it->second);
  const std::size_t now = value.IsNull() ? 0 : EntryBytes(key, value);
  // Subtracting first cannot wrap below zero, because the old entry is already part of the total.
  // With 100 bytes stored, replacing a 30-byte entry by a 50-byte one gives 120.
  if (propertyBytes_ - old + now > engine::net::kMaxPropertyBytes) return false;
  return !IsListedKey(key) || listedBytes_ - old + now <= engine::net::kMaxListedPropertyBytes;
}

std::int32_t Room::NextActor() const {
  // With maxActor_ 3, the first three members get 1, 2 and 3 and nextActor_ rests at 4. From then
  // on the search below runs, and 2 comes back once that member and the views numbered under it
  // are gone.
  if (nextActor_ <= maxActor_) return nextActor_;
  for (std::int32_t a = 1; a <= maxActor_; ++a) {
    if (FindMember(a) == nullptr && !HoldsViewsOf(a)) return a;
  }
  return 0;
}

bool Room::HoldsViewsOf(std::int32_t actor) const {
  // A room object or a transferred object keeps the view ids of the actor that made it.
  auto it = viewToObject_.upper_bound(actor * engine::net::kViewIdsPerActor);
  return it != viewToObject_.end() && it->first < (actor + 1) * engine::net::kViewIdsPerActor;
}

bool Room::IsListedKey(const std::string& key) const {
  return std::find(info_.lobbyKeys.begin(), info_.lobbyKeys.end(), key) != info_.lobbyKeys.end();
}

RoomListEntry Room::ListEntry() const {
  RoomListEntry e;
  e.name = info_.name;
  // Clamped because the field is one byte: 300 members would otherwise show as 44.
  e.playerCount = static_cast<std::uint8_t>(std::min<std::size_t>(members_.size(), 255));
  e.maxPlayers = info_.maxPlayers;
  e.isOpen = info_.isOpen;
  e.isLocked = IsLocked();
  for (const std::string& key : info_.lobbyKeys) {
    auto it = info_.properties.find(key);
    if (it != info_.properties.end()) e.properties.emplace(key, it->second);
  }
  return e;
}

const Member* Room::FindMember(std::int32_t actor) const {
  for (const Member& m : members_) {
    if (m.actor == actor) return &m;
  }
  return nullptr;
}

// The returned reference points into members_ and is good only until the next member is added or
// removed. With no number free the actor would be 0, the value that also means no master.
const Member& Room::AddMember(std::uint32_t clientId, std::string nickName) {
  const std::int32_t actor = NextActor();
  // A reused number lies below nextActor_, so only a fresh one advances the counter.
  if (actor == nextActor_) ++nextActor_;
  members_.push_back(Member{actor, clientId, std::move(nickName)});
  if (master_ == 0) master_ = members_.back().actor;
  return members_.back();
}

std::vector<std::int32_t> Room::RemoveMember(std::int32_t actor) {
  std::erase_if(members_, [actor](const Member& m) { return m.actor == actor; });
  std::vector<std::int32_t> removed;
  // Keys are collected first because RemoveObject erases from objectOrder_, which would upset this
  // loop. Current ownership decides: an object handed to the leaver goes, one it gave away stays.
  for (std::int32_t key : objectOrder_) {
    if (objects_.at(key).owner == actor) removed.push_back(key);
  }
  for (std::int32_t key : removed) RemoveObject(key);
  // Object entries have caller 0 and so survive this; it drops the leaver's calls on scene views
  // and on other members' objects.
  Unbuffer([actor](const Entry& e) { return e.caller == actor; });
  if (master_ == actor) master_ = 0;
  return removed;
}

bool Room::HandOverMaster() {
  if (master_ != 0 || members_.empty()) return false;
  master_ = std::min_element(members_.begin(), members_.end(), [](const Member& a, const Member& b) {
              return a.actor < b.actor;
            })->actor;
  return true;
}

void Room::SetProperty(const std::string& key, Value value) {
  auto it = info_.properties.find(key);
  // Both sizes are taken before the map changes and before the value is moved from, while old and
  // new can still be encoded.
  const std::size_t old = it == info_.properties.end() ? 0 : EntryBytes(key, it->second);
  const std::size_t now = value.IsNull() ? 0 : EntryBytes(key, value);
  propertyBytes_ = propertyBytes_ - old + now;
  if (IsListedKey(key)) listedBytes_ = listedBytes_ - old + now;
  if (value.IsNull()) {
    info_.properties.erase(key);
  } else {
    info_.properties.insert_or_assign(key, std::move(value));
  }
}

std::vector<ActorInfo> Room::Actors() const {
  std::vector<ActorInfo> actors;
  for (const Member& m : members_) actors.push_back(ActorInfo{m.actor, m.nickName});
  return actors;
}

const RoomObject* Room::FindObject(std::int32_t viewId) const {
  auto it = viewToObject_.find(viewId);
  return it == viewToObject_.end() ? nullptr : &objects_.at(it->second);
}

void Room::Buffer(Entry entry) {
  bufferBytes_ += entry.frame.size();
  buffer_.push_back(std::move(entry));
}

// viewIds must not be empty, and its ids must be unused, or the maps and the creation order would
// disagree. Ids 1001 and 1002 both map to key 1001, so either one finds the object.
void Room::AddObject(std::int32_t owner, std::vector<std::int32_t> viewIds, std::vector<std::uint8_t> frame) {
  const std::int32_t key = viewIds.front();
  for (std::int32_t id : viewIds) viewToObject_[id] = key;
  objects_[key] = RoomObject{owner, std::move(viewIds)};
  objectOrder_.push_back(key);
  Buffer(Entry{key, 0, std::move(frame)});
}

void Room::RemoveObject(std::int32_t viewId) {
  auto found = viewToObject_.find(viewId);
  if (found == viewToObject_.end()) return;
  // The key is copied because the loop below erases the map node that found points to.
  const std::int32_t key = found->second;
  const RoomObject& object = objects_.at(key);
  for (std::int32_t id : object.viewIds) viewToObject_.erase(id);
  objects_.erase(key);
  std::erase(objectOrder_, key);
  Unbuffer([key](const Entry& e) { return e.object == key; });
}

void Room::SetOwner(std::int32_t viewId, std::int32_t owner, std::vector<std::uint8_t> frame) {
  auto found = viewToObject_.find(viewId);
  if (found == viewToObject_.end()) return;
  objects_.at(found->second).owner = owner;
  // The frame is added behind the creation frame, not in place of it, so a replay creates the
  // object before changing its owner. Repeated transfers pile up until the object is removed.
  Buffer(Entry{found->second, 0, std::move(frame)});
}

void Room::BufferCall(std::int32_t sender, std::int32_t viewId, std::vector<std::uint8_t> frame) {
  auto found = viewToObject_.find(viewId);
  // A call on an object's view goes when the object goes; one on a scene view stays until its
  // caller leaves.
  const std::int32_t object = found == viewToObject_.end() ? 0 : found->second;
  Buffer(Entry{object, sender, std::move(frame)});
}

}  // namespace roomservice
