#include "server/room.h"

#include <algorithm>

namespace roomservice {

using engine::net::ActorInfo;
using engine::net::RoomListEntry;
using engine::net::Value;

Room::Room(engine::net::RoomInfo info, std::string password)
    : info_(std::move(info)), password_(std::move(password)) {
  info_.isLocked = !password_.empty();
}

bool Room::IsListedKey(const std::string& key) const {
  return std::find(info_.lobbyKeys.begin(), info_.lobbyKeys.end(), key) != info_.lobbyKeys.end();
}

RoomListEntry Room::ListEntry() const {
  RoomListEntry e;
  e.name = info_.name;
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

const Member& Room::AddMember(std::uint32_t clientId, std::string nickName) {
  members_.push_back(Member{nextActor_++, clientId, std::move(nickName)});
  if (master_ == 0) master_ = members_.back().actor;
  return members_.back();
}

std::vector<std::int32_t> Room::RemoveMember(std::int32_t actor) {
  std::erase_if(members_, [actor](const Member& m) { return m.actor == actor; });
  std::vector<std::int32_t> removed;
  for (std::int32_t key : objectOrder_) {
    if (objects_.at(key).owner == actor) removed.push_back(key);
  }
  for (std::int32_t key : removed) RemoveObject(key);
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
