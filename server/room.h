#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/protocol.h"

namespace roomservice {

/// Why a request is refused: its code and the text the client gets.
struct Refusal {
  engine::net::ErrorCode code;
  std::string message;
};

/// A name fit for a room, key or method: 1 to kMaxNameBytes bytes, no control characters.
bool ValidName(const std::string& s);

/// Checks a new room's options as the master and the shard both must; nothing when they pass.
std::optional<Refusal> CheckCreateRoom(const engine::net::CreateRoom& m);

/// One member of a room.
struct Member {
  std::int32_t actor = 0;
  std::uint32_t clientId = 0;
  std::string nickName;
};

/// A network object the room keeps so that late joiners can be given it.
struct RoomObject {
  std::int32_t owner = 0;
  std::vector<std::int32_t> viewIds;
};

/// A room's state: members, properties, network objects and the buffer replayed to late
/// joiners. It knows nothing of peers; RoomServer does the sending.
class Room {
 public:
  /// Frames kept in the buffer at most; a buffered request beyond it is refused.
  static constexpr std::size_t kMaxBufferEntries = 4096;
  /// Frames are up to 64 KiB each, so the bytes are bounded too: a room cannot hold 256 MiB.
  static constexpr std::size_t kMaxBufferBytes = 8 * 1024 * 1024;
  /// Custom properties a room holds at most.
  static constexpr std::size_t kMaxProperties = 64;

  /// `maxActor`: the highest actor number handed out before leavers' numbers are reused.
  Room(engine::net::RoomInfo info, std::string password, std::int32_t maxActor = engine::net::kMaxActorNumber);

  const engine::net::RoomInfo& info() const { return info_; }
  const std::string& name() const { return info_.name; }
  bool IsLocked() const { return !password_.empty(); }
  bool PasswordMatches(const std::string& given) const { return password_ == given; }
  bool IsFull() const { return info_.maxPlayers != 0 && members_.size() >= info_.maxPlayers; }
  /// Numbers go up from 1; past the highest one, the lowest number of a leaver whose objects
  /// are all gone is reused. True only when every number is held.
  bool ActorNumbersUsedUp() const { return NextActor() == 0; }
  bool IsListedKey(const std::string& key) const;
  /// The entry the lobby shows: listed keys only, the lock flag, never the password.
  engine::net::RoomListEntry ListEntry() const;

  const std::vector<Member>& members() const { return members_; }
  const Member* FindMember(std::int32_t actor) const;
  std::int32_t master() const { return master_; }
  bool IsMaster(std::int32_t actor) const { return actor == master_; }
  /// Adds a member under the next actor number; the first member becomes master.
  const Member& AddMember(std::uint32_t clientId, std::string nickName);
  /// Removes the member, its objects and its buffered calls. Returns the view ids (first of
  /// each) of the objects removed, in creation order.
  std::vector<std::int32_t> RemoveMember(std::int32_t actor);
  /// Makes the lowest remaining actor master when the master is gone; true when it changed.
  bool HandOverMaster();

  /// Sets one property; a null value removes it.
  void SetProperty(const std::string& key, engine::net::Value value);
  /// Whether setting `key` to `value` keeps the properties within their byte caps.
  bool PropertyFits(const std::string& key, const engine::net::Value& value) const;
  /// Encoded bytes of all properties and of the listed ones.
  std::size_t propertyBytes() const { return propertyBytes_; }
  std::size_t listedPropertyBytes() const { return listedBytes_; }
  std::vector<engine::net::ActorInfo> Actors() const;

  bool BufferFull() const { return buffer_.size() >= kMaxBufferEntries || bufferBytes_ >= kMaxBufferBytes; }
  bool ViewIdInUse(std::int32_t viewId) const { return viewToObject_.count(viewId) != 0; }
  /// The object that has this view, or null.
  const RoomObject* FindObject(std::int32_t viewId) const;
  /// Records the object and buffers its frame.
  void AddObject(std::int32_t owner, std::vector<std::int32_t> viewIds, std::vector<std::uint8_t> frame);
  /// Forgets the object with that view and everything buffered about it.
  void RemoveObject(std::int32_t viewId);
  void SetOwner(std::int32_t viewId, std::int32_t owner, std::vector<std::uint8_t> frame);
  void BufferCall(std::int32_t sender, std::int32_t viewId, std::vector<std::uint8_t> frame);

  /// The buffer in the order it was filled.
  template <class F>
  void ForEachBuffered(F&& f) const {
    for (const Entry& e : buffer_) f(e.frame);
  }

 private:
  struct Entry {
    /// First view id of the object the entry is about.
    std::int32_t object = 0;
    /// 0 for object entries; the caller for buffered calls.
    std::int32_t caller = 0;
    std::vector<std::uint8_t> frame;
  };

  engine::net::RoomInfo info_;
  std::string password_;
  std::vector<Member> members_;
  std::int32_t nextActor_ = 1;
  std::int32_t maxActor_;
  std::size_t propertyBytes_ = 0;
  std::size_t listedBytes_ = 0;
  std::int32_t master_ = 0;
  // Keyed by the object's first view id.
  std::map<std::int32_t, RoomObject> objects_;
  std::map<std::int32_t, std::int32_t> viewToObject_;
  std::vector<std::int32_t> objectOrder_;
  std::list<Entry> buffer_;
  std::size_t bufferBytes_ = 0;

  void Buffer(Entry entry);
  std::int32_t NextActor() const;
  bool HoldsViewsOf(std::int32_t actor) const;
  template <class Pred>
  void Unbuffer(Pred pred) {
    for (auto it = buffer_.begin(); it != buffer_.end();) {
      if (pred(*it)) {
        bufferBytes_ -= it->frame.size();
        it = buffer_.erase(it);
      } else {
        ++it;
      }
    }
  }
};

}  // namespace roomservice
