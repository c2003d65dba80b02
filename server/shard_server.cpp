/*
 * Runs one shard: a loop services the network host, whose frames arrive in OnFrame. Calls, events
 * and transforms are checked and relayed as bytes, while other messages go through the host's
 * dispatch to a Handle overload. Rooms live in numbered slots, reached by name through an index or
 * by the slot number each client carries. EnterRoom and ExitRoom change the membership and keep
 * the shared directory in step. Start comes before Run, and the id list and relay buffers are
 * members reused from one message to the next, so messages must be handled one at a time.
 */
#include "server/shard_server.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/net/pose_codec.h"
#include "engine/net/value_codec.h"

namespace roomservice {

namespace net = engine::net;
using net::ErrorCode;
using net::MessageId;

namespace {

constexpr std::size_t kMaxViewIdsPerObject = 64;
// How long a loop waits for traffic before it runs ENet's timers anyway. A shard without
// peers has no timers that need it sooner (a half-open peer's resend may be late by as
// much), and rooms packed onto few shards leave the others with no peers.
constexpr std::uint32_t kWaitMs = 5;
constexpr std::uint32_t kIdleWaitMs = 50;

// CPU time of the calling thread alone: two readings can be subtracted only if the same thread
// took both.
std::uint64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(t.tv_nsec);
}

// Peer slots for this shard: its share of the users, with a margin for uneven rooms.
int PeerSlots(const ServerSettings& s) {
  // Rounds up so that the shares cover all users: 20 users on 8 shards give 27 / 8 = 3. The margin
  // rounds down, so a share of 3 gets none and a share of 25 gets 6; the spare slots come on top.
  const int share = (s.maxUsers + s.shards - 1) / s.shards;
  return share + share / 4 + PeerHost::kSpareSlots;
}

}  // namespace

ShardServer::ShardServer(int index, const ServerSettings& settings, ServerStats& stats, RoomDirectory& directory)
    : index_(index),
      settings_(settings),
      stats_(stats),
      directory_(directory),
      log_(settings.logLevel, "shard " + std::to_string(index)),
      host_(settings_, stats_, log_, *this) {}

void ShardServer::Start() {
  // Port 0 leaves the choice to the system, so the port can be published in the load only after
  // this call.
  host_.Start(0, PeerSlots(settings_));
  ShardLoad& load = directory_.load(index_);
  load.port = host_.port();
  load.peerLimit = static_cast<std::uint32_t>(PeerSlots(settings_));
  lastMeasureMs_ = NowMs();
  lastCpuNs_ = ThreadCpuNs();
  log_.Write(LogLevel::Debug, "listening on {}:{}", settings_.bindAddress, port());
}

void ShardServer::Service(std::uint32_t timeoutMs) {
  // The busy time of the passes adds up until MeasureLoad takes and clears it. A pass may end well
  // after the second is over, so MeasureLoad divides by the time that really went by.
  busyWallNs_ += host_.Service(timeoutMs);
  const std::uint64_t now = NowMs();
  if (now - lastMeasureMs_ >= 1000) MeasureLoad(now);
}

void ShardServer::Run(const std::atomic<bool>& stop) {
  // The thread's clock is the one that runs this loop.
  lastCpuNs_ = ThreadCpuNs();
  while (!stop.load(std::memory_order_relaxed)) Service(host_.peerCount() == 0 ? kIdleWaitMs : kWaitMs);
  Shutdown();
}

void ShardServer::MeasureLoad(std::uint64_t nowMs) {
  const std::uint64_t cpu = ThreadCpuNs();
  // At least 1, so that the division below cannot be by zero.
  const std::uint64_t elapsedMs = std::max<std::uint64_t>(nowMs - lastMeasureMs_, 1);
  ShardLoad& load = directory_.load(index_);
  // The thread's CPU time counts everything it does; a starved thread uses less of it while
  // its traffic waits, and then the wall-clock time of its busy passes tells the truth.
  const std::uint64_t busyNs = std::max(cpu - lastCpuNs_, busyWallNs_);
  // Nanoseconds over 1000 times the milliseconds are thousandths of a core: 250000000 ns in 1000
  // ms give 250000 / 1000 = 250.
  load.busyPermille = static_cast<std::uint32_t>(busyNs / 1000 / elapsedMs);
  busyWallNs_ = 0;
  load.peers = static_cast<std::uint32_t>(host_.peerCount());
  load.rooms = static_cast<std::uint32_t>(byName_.size());
  lastCpuNs_ = cpu;
  lastMeasureMs_ = nowMs;
}

// A negative slot means the client is in no room. The pointer holds until the room's last member
// leaves, when ExitRoom destroys the room.
Room* ShardServer::RoomOf(const Client& c) {
  return c.room < 0 ? nullptr : rooms_[static_cast<std::size_t>(c.room)].get();
}

void ShardServer::OnLeaving(Client& c) { ExitRoom(c); }

// The frame needs at least one byte, the message id. The three relayed kinds go round Dispatch so
// that their payload can be copied on as it came, without being decoded and encoded again.
void ShardServer::OnFrame(Client& c, std::span<const std::uint8_t> frame) {
  if (frame[0] == static_cast<std::uint8_t>(MessageId::Call)) return RelayCall(c, frame);
  if (frame[0] == static_cast<std::uint8_t>(MessageId::RaiseEvent)) return RelayEvent(c, frame);
  if (frame[0] == static_cast<std::uint8_t>(MessageId::TransformState)) return RelayTransform(c, frame);
  host_.Dispatch(c, frame, [this](Client& client, auto&& message) {
    Handle(client, std::forward<decltype(message)>(message));
  });
}

// Catches the message types without an overload of their own, because a non-template function wins
// an equal match. The overloads take rvalues, so the caller has to forward the message; an lvalue
// would end up here.
template <class M>
void ShardServer::Handle(Client& c, M&&) {
  // The lobby is the master's.
  if (!host_.AllowRequest(c)) return;
  host_.Fail(c, M::kId, ErrorCode::NotInLobby, "the lobby is on the master server");
}

// Callers pass 0 as `except` to leave nobody out, so 0 must not be the number of a member.
void ShardServer::BroadcastFrame(const Room& room, std::span<const std::uint8_t> frame, std::int32_t except,
                            std::uint8_t channel) {
  ids_.clear();
  for (const Member& m : room.members()) {
    if (m.actor != except) ids_.push_back(m.clientId);
  }
  host_.SendToAll(ids_, frame, channel);
}

void ShardServer::Publish(const Room& room) { directory_.Publish(room.ListEntry(), room.info().isVisible); }

bool ShardServer::IsMasterKey(const std::string& key) const {
  return std::find(settings_.masterKeys.begin(), settings_.masterKeys.end(), key) != settings_.masterKeys.end();
}

// ---- rooms ----

void ShardServer::Handle(Client& c, net::CreateRoom&& m) {
  const MessageId op = MessageId::CreateRoom;
  if (!host_.AllowRequest(c)) return;
  if (c.room >= 0) return host_.Fail(c, op, ErrorCode::AlreadyInRoom, "already in a room");
  // The form is checked before the reservation is touched, so a client refused here can correct
  // its request and still claim the name.
  if (auto refusal = CheckCreateRoom(m)) return host_.Fail(c, op, refusal->code, std::move(refusal->message));
  // Only a room the master placed here for this very session is made.
  if (c.token.empty() || !directory_.Claim(m.name, index_, c.token)) {
    return host_.Fail(c, op, ErrorCode::RoomNotFound, "rooms are made through the master server");
  }
  // The name is copied while the larger fields are moved, because the index and the log still read
  // it below.
  net::RoomInfo info;
  info.name = m.name;
  info.maxPlayers = m.maxPlayers;
  info.isOpen = m.isOpen;
  info.isVisible = m.isVisible;
  info.properties = std::move(m.properties);
  info.lobbyKeys = std::move(m.lobbyKeys);
  int slot = 0;
  auto room = std::make_unique<Room>(std::move(info), std::move(m.password), settings_.maxActorNumber);
  // Clients and the name index hold the slot number, so a room keeps its slot for life. Freed
  // slots are filled again before the vector grows.
  if (freeSlots_.empty()) {
    slot = static_cast<int>(rooms_.size());
    rooms_.push_back(std::move(room));
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    rooms_[static_cast<std::size_t>(slot)] = std::move(room);
  }
  byName_.emplace(m.name, slot);
  ++stats_.rooms;
  log_.Write(LogLevel::Info, "peer {} ({}) created room '{}'", c.id, c.nickName, m.name);
  // The creator has to enter at once: a room is removed when its last member leaves, so one that
  // nobody entered would stay. Entering also publishes the room for the first time.
  EnterRoom(c, slot);
}

void ShardServer::Handle(Client& c, net::JoinRoom&& m) {
  const MessageId op = MessageId::JoinRoom;
  if (!host_.AllowRequest(c)) return;
  if (c.room >= 0) return host_.Fail(c, op, ErrorCode::AlreadyInRoom, "already in a room");
  // The index holds this shard's rooms only; a room on another shard is not found here.
  auto it = byName_.find(m.name);
  if (it == byName_.end()) return host_.Fail(c, op, ErrorCode::RoomNotFound, "no room of that name");
  const Room& room = *rooms_[static_cast<std::size_t>(it->second)];
  if (!room.info().isOpen) return host_.Fail(c, op, ErrorCode::RoomClosed, "the room is closed");
  // A room may have a free seat and still be refused, when it has no actor number left to give.
  if (room.IsFull() || room.ActorNumbersUsedUp()) return host_.Fail(c, op, ErrorCode::RoomFull, "the room is full");
  // Each expected property must be there and be equal, so a missing key is a mismatch too. An
  // empty list accepts the room as it is.
  for (const auto& [key, expected] : m.expected) {
    auto prop = room.info().properties.find(key);
    if (prop == room.info().properties.end() || !(prop->second == expected)) {
      return host_.Fail(c, op, ErrorCode::PropertyMismatch, "the room's \"" + key + "\" differs");
    }
  }
  if (room.IsLocked() && !room.PasswordMatches(m.password)) {
    return host_.Fail(c, op, ErrorCode::WrongPassword, "wrong password");
  }
  log_.Write(LogLevel::Info, "peer {} ({}) joined room '{}'", c.id, c.nickName, room.name());
  EnterRoom(c, it->second);
}

// Expects the caller to have done all the checks. The member is added first, so that the
// JoinedRoom snapshot is taken with the newcomer in the room; the others then get PlayerEntered,
// from which the newcomer is left out.
void ShardServer::EnterRoom(Client& c, int slot) {
  Room& room = *rooms_[static_cast<std::size_t>(slot)];
  const Member& member = room.AddMember(c.id, c.nickName);
  c.room = slot;
  c.actor = member.actor;
  host_.Send(c, net::JoinedRoom{.room = room.info(), .localActor = c.actor, .masterActor = room.master(),
                                .actors = room.Actors()});
  // The buffer goes before any live traffic: the reliable channel keeps this order.
  room.ForEachBuffered([&](const std::vector<std::uint8_t>& frame) { host_.SendBytes(c, frame); });
  Broadcast(room, net::PlayerEntered{net::ActorInfo{c.actor, c.nickName}}, c.actor);
  // Comes after the membership change, so that the directory gets the entry as it now stands.
  Publish(room);
}

// Serves both a leave request and a lost client, and does nothing for a client in no room.
void ShardServer::ExitRoom(Client& c) {
  Room* room = RoomOf(c);
  if (room == nullptr) return;
  // Both values are needed after the client's own fields are reset.
  const std::int32_t actor = c.actor;
  const int slot = c.room;
  c.room = -1;
  c.actor = 0;
  // Order matters to the others: the leaver's objects go, then the leaver, then the new master.
  for (std::int32_t viewId : room->RemoveMember(actor)) {
    Broadcast(*room, net::Destroyed{.sender = 0, .viewId = viewId}, 0);
  }
  Broadcast(*room, net::PlayerLeft{actor}, 0);
  if (room->members().empty()) {
    log_.Write(LogLevel::Info, "room '{}' removed", room->name());
    // The entry and the name are read from the room, so the directory and the index are updated
    // before reset() destroys it. The return then keeps the code below from using the dangling
    // pointer.
    directory_.Remove(room->ListEntry());
    byName_.erase(room->name());
    rooms_[static_cast<std::size_t>(slot)].reset();
    freeSlots_.push_back(slot);
    --stats_.rooms;
    return;
  }
  if (room->HandOverMaster()) Broadcast(*room, net::MasterSwitched{room->master()}, 0);
  Publish(*room);
}

void ShardServer::Handle(Client& c, net::LeaveRoom&&) {
  if (!host_.AllowRequest(c)) return;
  if (c.room < 0) return host_.Fail(c, MessageId::LeaveRoom, ErrorCode::NotInRoom, "not in a room");
  // From here on no room broadcast reaches the client, so its confirmation is sent to it directly.
  ExitRoom(c);
  host_.Send(c, net::LeftRoom{});
}

void ShardServer::Handle(Client& c, net::SetProperty&& m) {
  const MessageId op = MessageId::SetProperty;
  if (!host_.AllowRequest(c)) return;
  Room* room = RoomOf(c);
  if (room == nullptr) return host_.Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  if (!ValidName(m.key)) {
    return host_.Fail(c, op, ErrorCode::InvalidRequest, "the key is empty, too long or holds control characters");
  }
  // These decide who may join; the master alone sets them.
  if (IsMasterKey(m.key) && !room->IsMaster(c.actor)) {
    return host_.Fail(c, op, ErrorCode::NotAllowed, "only the master sets \"" + m.key + "\"");
  }
  // The limit applies to keys the room does not have yet: at the limit, an existing key can still
  // change, and a null value passes.
  if (!m.value.IsNull() && room->info().properties.count(m.key) == 0 &&
      room->info().properties.size() >= Room::kMaxProperties) {
    return host_.Fail(c, op, ErrorCode::InvalidRequest, "too many properties");
  }
  if (!room->PropertyFits(m.key, m.value)) {
    return host_.Fail(c, op, ErrorCode::PropertiesTooLarge, "the properties would pass 32 KiB, or the listed ones 8 KiB");
  }
  // The room takes the value first, because the broadcast moves it out of the message. The sender
  // gets the broadcast as well.
  room->SetProperty(m.key, m.value);
  Broadcast(*room, net::PropertyChanged{.sender = c.actor, .key = m.key, .value = std::move(m.value)}, 0);
  // Other keys are not part of what the lobby lists, so they cause no lobby update.
  if (room->IsListedKey(m.key)) Publish(*room);
}

// ---- network objects ----

void ShardServer::Handle(Client& c, net::Instantiate&& m) {
  // Objects and ownership changes fill the room buffer: they share the calls' rate limit.
  if (!host_.AllowCall(c)) return;
  const MessageId op = MessageId::Instantiate;
  Room* room = RoomOf(c);
  if (room == nullptr) return host_.Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  if (m.templatePath.empty() || m.templatePath.size() > net::kMaxPathBytes) {
    return host_.Fail(c, op, ErrorCode::InvalidRequest, "the template path is empty or too long");
  }
  if (m.viewIds.empty() || m.viewIds.size() > kMaxViewIdsPerObject) {
    return host_.Fail(c, op, ErrorCode::InvalidRequest, "an object needs 1 to 64 view ids");
  }
  // Each id must lie in the sender's range, be unused in the room and not repeat within the
  // request. For {7, 8, 7} the third step searches 7 and 8 and finds the repeat. Nothing has been
  // stored yet, so a refusal leaves the room as it was.
  for (std::size_t i = 0; i < m.viewIds.size(); ++i) {
    const std::int32_t id = m.viewIds[i];
    if (!net::ViewIdBelongsTo(id, c.actor)) {
      return host_.Fail(c, op, ErrorCode::InvalidRequest, "view id " + std::to_string(id) + " is not in the sender's range");
    }
    const auto before = m.viewIds.begin() + static_cast<std::ptrdiff_t>(i);
    if (room->ViewIdInUse(id) || std::find(m.viewIds.begin(), before, id) != before) {
      return host_.Fail(c, op, ErrorCode::ViewIdInUse, "view id " + std::to_string(id) + " is in use");
    }
  }
  // The pose would go into the room buffer too, and so to later joiners.
  if (!std::isfinite(m.position.x) || !std::isfinite(m.position.y) || !std::isfinite(m.position.z) ||
      !std::isfinite(m.rotation)) {
    return host_.Fail(c, op, ErrorCode::InvalidRequest, "the pose is not a finite number");
  }
  if (m.isRoomObject && !room->IsMaster(c.actor)) {
    return host_.Fail(c, op, ErrorCode::NotAllowed, "only the master makes room objects");
  }
  if (room->BufferFull()) return host_.Fail(c, op, ErrorCode::NotAllowed, "the room's buffer is full");
  // Owner 0 marks an object of the room itself, which whoever is master at the time may destroy
  // and move. The view ids are copied because AddObject takes the original list afterwards.
  const net::Instantiated out{.sender = c.actor,
                              .owner = m.isRoomObject ? 0 : c.actor,
                              .templatePath = std::move(m.templatePath),
                              .position = m.position,
                              .rotation = m.rotation,
                              .viewIds = m.viewIds,
                              .data = std::move(m.data)};
  // No other send may come between this and AddObject, which stores the host's last frame.
  Broadcast(*room, out, c.actor);
  // The buffer keeps exactly what the others got.
  room->AddObject(out.owner, std::move(m.viewIds), host_.lastFrame());
}

void ShardServer::Handle(Client& c, net::Destroy&& m) {
  if (!host_.AllowCall(c)) return;
  const MessageId op = MessageId::Destroy;
  Room* room = RoomOf(c);
  if (room == nullptr) return host_.Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  const RoomObject* object = room->FindObject(m.viewId);
  if (object == nullptr) return host_.Fail(c, op, ErrorCode::UnknownView, "no object has that view");
  // A room object falls to the current master; an object with an owner is closed even to the
  // master.
  const bool allowed = object->owner == c.actor || (object->owner == 0 && room->IsMaster(c.actor));
  if (!allowed) return host_.Fail(c, op, ErrorCode::NotAllowed, "only the owner destroys an object");
  // The first view id stands for the whole object: with views 7 and 8, a request for 8 is
  // announced as 7. It is copied because `object` must not be used once the object is removed.
  const std::int32_t key = object->viewIds.front();
  room->RemoveObject(key);
  Broadcast(*room, net::Destroyed{.sender = c.actor, .viewId = key}, c.actor);
}

void ShardServer::Handle(Client& c, net::TransferOwnership&& m) {
  if (!host_.AllowCall(c)) return;
  const MessageId op = MessageId::TransferOwnership;
  Room* room = RoomOf(c);
  if (room == nullptr) return host_.Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  const RoomObject* object = room->FindObject(m.viewId);
  if (object == nullptr) return host_.Fail(c, op, ErrorCode::UnknownView, "no object has that view");
  // Wider than the rule for destroying: the master may also hand over an object that another
  // player owns.
  if (object->owner != c.actor && !room->IsMaster(c.actor)) {
    return host_.Fail(c, op, ErrorCode::NotAllowed, "only the owner or the master transfers an object");
  }
  if (room->FindMember(m.newOwner) == nullptr) {
    return host_.Fail(c, op, ErrorCode::InvalidRequest, "the new owner is not in the room");
  }
  if (room->BufferFull()) return host_.Fail(c, op, ErrorCode::NotAllowed, "the room's buffer is full");
  const std::int32_t key = object->viewIds.front();
  // As with a new object, SetOwner needs this broadcast's frame, so nothing may be sent in
  // between.
  Broadcast(*room, net::OwnershipChanged{.sender = c.actor, .viewId = key, .owner = m.newOwner}, c.actor);
  room->SetOwner(key, m.newOwner, host_.lastFrame());
}

// ---- the relay ----

void ShardServer::RelayCall(Client& c, std::span<const std::uint8_t> frame) {
  const MessageId op = MessageId::Call;
  // Positions count from after the message id, so the copies below index `body`, not `frame`. They
  // are used only once the reader has proved good to the end.
  net::ByteReader in(frame.subspan(1));
  const std::int32_t viewId = in.VarI32();
  const std::size_t methodAt = in.position();
  const std::uint32_t methodId = in.VarU32();
  const std::string method = in.Text(net::kMaxTextBytes);
  const std::size_t methodEnd = in.position();
  const std::uint8_t target = in.U8();
  const std::size_t argsAt = in.position();
  // The arguments are checked for shape only; the receivers check their types.
  net::SkipArrayBody(in, 1);
  if (!in.ok() || !in.AtEnd() || target > net::EnumLimit(net::CallTarget{})) {
    return host_.Malformed(c, "Call: a bad header or arguments");
  }
  Room* room = RoomOf(c);
  if (room == nullptr) return host_.Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  if (!host_.AllowCall(c)) return;
  // A call names its method by number or, with number 0, by text; giving both is refused.
  if (methodId > net::kMaxMethodId || (methodId != 0 && !method.empty())) {
    return host_.Fail(c, op, ErrorCode::InvalidRequest, "the method number is out of range or comes with a name");
  }
  if (methodId == 0 && !ValidName(method)) {
    return host_.Fail(c, op, ErrorCode::InvalidRequest, "the method name is empty, too long or holds control characters");
  }
  const auto body = frame.subspan(1);
  const bool buffered = static_cast<net::CallTarget>(target) == net::CallTarget::OthersBuffered;
  // Tested before anything is sent, so that a buffered call is either relayed and kept or not
  // relayed at all.
  if (buffered && room->BufferFull()) return host_.Fail(c, op, ErrorCode::NotAllowed, "the room's buffer is full");
  // CallDelivered is the sender, then the call's view, method (number and name) and arguments
  // as they came.
  relay_.Clear();
  relay_.U8(static_cast<std::uint8_t>(MessageId::CallDelivered));
  relay_.VarI32(c.actor);
  relay_.VarI32(viewId);
  auto& out = relay_.bytes();
  // Two copies leave out the target byte between them. With the method at 1 to 4 and the target at
  // 5, they take bytes 1 to 4 and then everything from 6.
  out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(methodAt), body.begin() + static_cast<std::ptrdiff_t>(methodEnd));
  out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(argsAt), body.end());
  // All and Others reach the same peers: the sender ran its own copy already.
  BroadcastFrame(*room, out, c.actor);
  // Kept in its delivered form, so a later joiner can be sent the same bytes.
  if (buffered) room->BufferCall(c.actor, viewId, out);
}

void ShardServer::RelayTransform(Client& c, std::span<const std::uint8_t> frame) {
  // Read in place, never decoded into vectors: poses are most of what a room sends.
  net::ByteReader in(frame.subspan(1));
  const std::uint32_t sequence = in.VarU32();
  const std::uint32_t count = in.VarU32();
  // Each view takes at least one byte, so a count above the bytes left cannot be met and is
  // refused before the loop.
  if (!in.ok() || count > in.remaining()) return host_.Malformed(c, "TransformState.views");
  Room* room = RoomOf(c);
  // The number of kept views goes before the views but is known only after the loop, so they are
  // gathered in a buffer of their own.
  relayViews_.Clear();
  std::uint32_t kept = 0;
  std::int64_t viewId = 0;
  std::int32_t lastKept = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t delta = in.VarU32();
    // Ids arrive as steps from the one before: 5, 9, 12 come as 5, 4, 3. The sum has 64 bits, so a
    // large step cannot wrap before the range test, and a step of 0 fails, which rules out
    // repeats.
    viewId += delta;
    if (delta == 0 || viewId > std::numeric_limits<std::int32_t>::max()) in.Fail();
    const std::size_t posesAt = in.position();
    const std::uint32_t poses = in.VarU32();
    if (poses > in.remaining()) in.Fail();
    net::TransformSample sample;
    // The samples are not used: reading them checks their form and moves the reader to the end of
    // this view.
    for (std::uint32_t p = 0; p < poses && in.ok(); ++p) net::pose_codec::Read(in, sample);
    if (!in.ok()) return host_.Malformed(c, "TransformState.views");
    const RoomObject* object = room == nullptr ? nullptr : room->FindObject(static_cast<std::int32_t>(viewId));
    // Only the owner moves an object, or the master if it has none. Other views are skipped
    // without failing the message.
    if (object == nullptr || (object->owner != 0 ? object->owner : room->master()) != c.actor) continue;
    // Steps are counted again from the last kept view: if 9 is dropped from 5, 9, 12, the
    // receivers get 5 and 7.
    relayViews_.VarU32(static_cast<std::uint32_t>(viewId) - static_cast<std::uint32_t>(lastKept));
    lastKept = static_cast<std::int32_t>(viewId);
    auto& out = relayViews_.bytes();
    const auto body = frame.subspan(1);
    // The range starts before the pose count, so the count goes along with its poses.
    out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(posesAt), body.begin() + static_cast<std::ptrdiff_t>(in.position()));
    ++kept;
  }
  if (!in.AtEnd()) return host_.Malformed(c, "TransformState: trailing bytes");
  // Unreliable like events: what is not relayed is dropped quietly.
  if (room == nullptr || kept == 0 || !host_.AllowCall(c)) return;
  relay_.Clear();
  relay_.U8(static_cast<std::uint8_t>(MessageId::TransformDelivered));
  relay_.VarI32(c.actor);
  relay_.VarU32(sequence);
  relay_.VarU32(kept);
  auto& out = relay_.bytes();
  out.insert(out.end(), relayViews_.bytes().begin(), relayViews_.bytes().end());
  BroadcastFrame(*room, out, c.actor, net::kEventChannel);
}

void ShardServer::RelayEvent(Client& c, std::span<const std::uint8_t> frame) {
  net::ByteReader in(frame.subspan(1));
  const std::uint8_t receivers = in.U8();
  // The event code is only stepped over here; the copy below passes it on.
  in.U8();
  net::SkipValue(in, 1);
  if (!in.ok() || !in.AtEnd() || receivers > net::EnumLimit(net::EventReceivers{})) {
    return host_.Malformed(c, "RaiseEvent: a bad header or payload");
  }
  Room* room = RoomOf(c);
  // Events are unreliable: a refusal would be as unreliable, so they are dropped quietly.
  if (room == nullptr || !host_.AllowCall(c)) return;
  // EventDelivered is the sender, then the code and payload as they came.
  relay_.Clear();
  relay_.U8(static_cast<std::uint8_t>(MessageId::EventDelivered));
  relay_.VarI32(c.actor);
  auto& out = relay_.bytes();
  // Skips the message id and the receivers byte. The checks above have read past both, so the
  // offset is within the frame.
  out.insert(out.end(), frame.begin() + 2, frame.end());
  const bool others = static_cast<net::EventReceivers>(receivers) == net::EventReceivers::Others;
  // Unlike a call, an event can come back to its sender: unless it is meant for the others, nobody
  // is left out.
  BroadcastFrame(*room, out, others ? c.actor : 0, net::kEventChannel);
}

}  // namespace roomservice
