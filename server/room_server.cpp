#include "server/room_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "engine/net/message_codec.h"

namespace roomservice {

namespace net = engine::net;
using net::ErrorCode;
using net::MessageId;

namespace {

std::uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t ClientIdOf(ENetPeer* peer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(peer->data));
}

// No control characters: names end up in log lines and on screens.
bool CleanText(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
}

bool ValidName(const std::string& s) { return !s.empty() && s.size() <= net::kMaxNameBytes && CleanText(s); }

// Peers refused at hello still need a slot to hear why.
constexpr int kSpareSlots = 32;
constexpr std::size_t kMaxViewIdsPerObject = 64;
constexpr std::size_t kMaxProperties = 64;

}  // namespace

RoomServer::RoomServer(ServerSettings settings)
    : settings_(std::move(settings)), log_(settings_.logLevel) {}

RoomServer::~RoomServer() {
  if (host_ != nullptr) enet_host_destroy(host_);
}

void RoomServer::Start() {
  if (enet_initialize() != 0) throw std::runtime_error("cannot initialise ENet");
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, settings_.bindAddress.c_str()) != 0) {
    throw std::runtime_error("bad bind address '" + settings_.bindAddress + "'");
  }
  address.port = settings_.port;
  host_ = enet_host_create(&address, static_cast<size_t>(settings_.maxUsers + kSpareSlots),
                           net::kChannelCount, 0, 0);
  if (host_ == nullptr) {
    throw std::runtime_error("cannot listen on " + settings_.bindAddress + ":" +
                             std::to_string(settings_.port));
  }
  // Leave room for the frame limit to be counted by us rather than dropped unseen by ENet.
  host_->maximumPacketSize = net::kMaxFrameBytes * 4;
  ENetAddress bound{};
  enet_socket_get_address(host_->socket, &bound);
  port_ = bound.port;
  log_.Write(LogLevel::Info, "listening on {}:{}, at most {} users", settings_.bindAddress, port_,
             settings_.maxUsers);
}

void RoomServer::Service(std::uint32_t timeoutMs) {
  ENetEvent event;
  int r = enet_host_service(host_, &event, timeoutMs);
  while (r > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
      case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer); break;
      case ENET_EVENT_TYPE_RECEIVE:
        OnReceive(event.peer, *event.packet);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
    // Drain what has arrived before the next send pass: enet_host_service walks every peer
    // to send, which per packet would cost O(peers).
    r = enet_host_check_events(host_, &event);
    if (r == 0) r = enet_host_service(host_, &event, 0);
  }
  if (r < 0) log_.Write(LogLevel::Warn, "socket error while servicing");
  // The last enet_host_service sent what the handlers queued; refusals go out on the next turn.
  DisconnectSilentPeers();
}

void RoomServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load(std::memory_order_relaxed)) Service(5);
  Shutdown();
}

void RoomServer::Shutdown() {
  if (host_ == nullptr) return;
  for (auto& [id, c] : clients_) enet_peer_disconnect(c.peer, static_cast<std::uint32_t>(net::DisconnectCause::ServerShutdown));
  // Give the notices a moment to go out and be acknowledged; peers that do not answer are reset.
  const std::uint64_t until = NowMs() + 500;
  ENetEvent event;
  while (!clients_.empty() && NowMs() < until) {
    if (enet_host_service(host_, &event, 10) <= 0) continue;
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      clients_.erase(ClientIdOf(event.peer));
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
  for (auto& [id, c] : clients_) enet_peer_reset(c.peer);
  clients_.clear();
  rooms_.clear();
  lobby_.clear();
  stats_.users = 0;
  stats_.rooms = 0;
  enet_host_destroy(host_);
  host_ = nullptr;
  log_.Write(LogLevel::Info, "shut down");
}

RoomServer::Client* RoomServer::FindClient(ENetPeer* peer) {
  auto it = clients_.find(ClientIdOf(peer));
  return it == clients_.end() ? nullptr : &it->second;
}

Room* RoomServer::RoomOf(const Client& c) {
  if (c.room.empty()) return nullptr;
  auto it = rooms_.find(c.room);
  return it == rooms_.end() ? nullptr : &it->second;
}

void RoomServer::OnConnect(ENetPeer* peer) {
  const std::uint32_t id = nextClientId_++;
  peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  const auto timeout = static_cast<enet_uint32>(settings_.peerTimeoutMs);
  enet_peer_timeout(peer, 0, timeout, timeout);
  clients_.try_emplace(id, id, peer, NowMs(),
                       RateLimiter(settings_.messagesPerSecond, settings_.messageBurst));
  log_.Write(LogLevel::Debug, "peer {} connected", id);
}

void RoomServer::OnDisconnect(ENetPeer* peer) {
  Client* c = FindClient(peer);
  if (c == nullptr) return;
  ExitRoom(*c);
  lobby_.erase(c->id);
  if (c->welcomed) --stats_.users;
  log_.Write(LogLevel::Info, "peer {} ({}) left", c->id, c->nickName);
  const std::uint32_t id = c->id;
  clients_.erase(id);
}

void RoomServer::OnReceive(ENetPeer* peer, const ENetPacket& packet) {
  Client* c = FindClient(peer);
  if (c == nullptr) return;
  bool handled = false;
  auto handler = [&](auto&& message) {
    using M = std::decay_t<decltype(message)>;
    handled = true;
    if constexpr (!std::is_same_v<M, net::Hello>) {
      if (!c->welcomed) {
        Malformed(*c, "request before hello");
        return;
      }
    }
    Handle(*c, std::forward<decltype(message)>(message));
  };
  const net::DecodeResult r =
      net::DecodeMessage<net::ClientMessages>({packet.data, packet.dataLength}, handler);
  if (!r.ok && !handled) Malformed(*c, r.error);
}

void RoomServer::Malformed(Client& c, const std::string& error) {
  ++stats_.malformedFrames;
  if (c.malformed++ == 0) {
    log_.Write(LogLevel::Warn, "peer {} ({}): dropped a malformed frame ({}); further ones are counted",
               c.id, c.nickName, error);
  }
}

bool RoomServer::AllowRated(Client& c) {
  if (c.limiter.Allow(NowMs())) return true;
  ++stats_.rateLimited;
  if (c.limited++ == 0) {
    log_.Write(LogLevel::Warn, "peer {} ({}): over {} calls, events and object requests per second, dropping the excess",
               c.id, c.nickName, settings_.messagesPerSecond);
  }
  return false;
}

void RoomServer::Fail(Client& c, MessageId op, ErrorCode code, std::string message) {
  log_.Write(LogLevel::Debug, "peer {}: {} refused: {}", c.id, static_cast<int>(op), message);
  Send(c, net::OperationFailed{static_cast<std::uint8_t>(op), code, std::move(message)});
}

template <class M>
void RoomServer::Send(Client& c, const M& message, std::uint8_t channel) {
  net::EncodeMessage(message, scratch_);
  const auto& bytes = scratch_.bytes();
  const enet_uint32 flags = channel == net::kEventChannel ? 0 : ENET_PACKET_FLAG_RELIABLE;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (enet_peer_send(c.peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void RoomServer::SendFrame(ENetPeer* peer, const std::vector<std::uint8_t>& frame) {
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer, net::kReliableChannel, packet) != 0) enet_packet_destroy(packet);
}

template <class M>
void RoomServer::Broadcast(const Room& room, const M& message, std::int32_t except, std::uint8_t channel) {
  net::EncodeMessage(message, scratch_);
  const auto& bytes = scratch_.bytes();
  const enet_uint32 flags = channel == net::kEventChannel ? 0 : ENET_PACKET_FLAG_RELIABLE;
  // One packet shared by every receiver; ENet frees it after the last send.
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  for (const Member& m : room.members()) {
    if (m.actor == except) continue;
    auto it = clients_.find(m.clientId);
    if (it != clients_.end()) enet_peer_send(it->second.peer, channel, packet);
  }
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void RoomServer::DropClient(Client& c, net::DisconnectCause cause) {
  ++stats_.refusedConnections;
  log_.Write(LogLevel::Info, "peer {} ({}) refused: {}", c.id, c.nickName, net::DisconnectCauseText(cause));
  enet_peer_disconnect_later(c.peer, static_cast<std::uint32_t>(cause));
}

void RoomServer::DisconnectSilentPeers() {
  const std::uint64_t now = NowMs();
  if (now < nextSilentCheckMs_) return;
  nextSilentCheckMs_ = now + std::min(250, settings_.helloTimeoutMs);
  const auto limit = static_cast<std::uint64_t>(settings_.helloTimeoutMs);
  for (auto& [id, c] : clients_) {
    if (!c.welcomed && c.peer->state == ENET_PEER_STATE_CONNECTED && now - c.connectedAtMs > limit) {
      DropClient(c, net::DisconnectCause::NoHello);
    }
  }
}

// ---- connection and lobby ----

void RoomServer::Handle(Client& c, net::Hello&& m) {
  if (c.welcomed) return Malformed(c, "second hello");
  if (!ValidName(m.appId) || m.appVersion.size() > net::kMaxNameBytes || m.nickName.size() > net::kMaxNameBytes ||
      !CleanText(m.appVersion) || !CleanText(m.nickName)) {
    return DropClient(c, net::DisconnectCause::BadHello);
  }
  c.nickName = std::move(m.nickName);
  if (m.protocolVersion != net::kProtocolVersion) return DropClient(c, net::DisconnectCause::ProtocolMismatch);
  if (std::find(settings_.appIds.begin(), settings_.appIds.end(), m.appId) == settings_.appIds.end()) {
    return DropClient(c, net::DisconnectCause::UnknownApplication);
  }
  if (stats_.users >= static_cast<std::uint32_t>(settings_.maxUsers)) {
    return DropClient(c, net::DisconnectCause::MaxConcurrentUsers);
  }
  c.welcomed = true;
  ++stats_.users;
  log_.Write(LogLevel::Info, "peer {} ({}) connected, {} of {} users", c.id, c.nickName,
             stats_.users.load(), settings_.maxUsers);
  Send(c, net::Welcome{});
}

void RoomServer::Handle(Client& c, net::JoinLobby&&) {
  if (!c.room.empty()) return Fail(c, MessageId::JoinLobby, ErrorCode::AlreadyInRoom, "already in a room");
  c.inLobby = true;
  lobby_.insert(c.id);
  Send(c, net::JoinedLobby{});
  SendFullList(c);
}

void RoomServer::Handle(Client& c, net::LeaveLobby&&) {
  if (!c.inLobby) return Fail(c, MessageId::LeaveLobby, ErrorCode::NotInLobby, "not in the lobby");
  LeaveLobbyIfIn(c);
}

void RoomServer::LeaveLobbyIfIn(Client& c) {
  if (!c.inLobby) return;
  c.inLobby = false;
  lobby_.erase(c.id);
  Send(c, net::LeftLobby{});
}

void RoomServer::Handle(Client& c, net::ListRooms&& m) {
  if (m.filter != net::kAllRoomsFilter) {
    return Fail(c, MessageId::ListRooms, ErrorCode::BadFilter, "only the filter \"1\" is supported");
  }
  SendFullList(c);
}

void RoomServer::SendFullList(Client& c) {
  net::RoomList list{.isFullList = true, .entries = {}};
  for (const auto& [name, room] : rooms_) {
    if (room.info().isVisible) list.entries.push_back(room.ListEntry());
  }
  Send(c, list);
}

void RoomServer::NotifyLobby(const net::RoomListEntry& entry) {
  if (lobby_.empty()) return;
  net::RoomList list{.isFullList = false, .entries = {entry}};
  net::EncodeMessage(list, scratch_);
  const auto& bytes = scratch_.bytes();
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  for (std::uint32_t id : lobby_) enet_peer_send(clients_.at(id).peer, net::kReliableChannel, packet);
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

// ---- rooms ----

void RoomServer::Handle(Client& c, net::CreateRoom&& m) {
  const MessageId op = MessageId::CreateRoom;
  if (!c.room.empty()) return Fail(c, op, ErrorCode::AlreadyInRoom, "already in a room");
  if (!ValidName(m.name)) return Fail(c, op, ErrorCode::InvalidRequest, "the room name is empty, too long or holds control characters");
  if (m.password.size() > net::kMaxNameBytes) return Fail(c, op, ErrorCode::InvalidRequest, "the password is too long");
  if (m.properties.size() > kMaxProperties || m.lobbyKeys.size() > kMaxProperties) {
    return Fail(c, op, ErrorCode::InvalidRequest, "too many properties");
  }
  for (const auto& [key, value] : m.properties) {
    if (!ValidName(key)) return Fail(c, op, ErrorCode::InvalidRequest, "a property key is empty, too long or holds control characters");
  }
  for (const auto& key : m.lobbyKeys) {
    if (!ValidName(key)) return Fail(c, op, ErrorCode::InvalidRequest, "a lobby key is empty, too long or holds control characters");
  }
  // A name in use is refused: creating never joins an existing room.
  if (rooms_.count(m.name) != 0) return Fail(c, op, ErrorCode::RoomNameTaken, "a room of that name exists");
  net::RoomInfo info;
  info.name = m.name;
  info.maxPlayers = m.maxPlayers;
  info.isOpen = m.isOpen;
  info.isVisible = m.isVisible;
  info.properties = std::move(m.properties);
  info.lobbyKeys = std::move(m.lobbyKeys);
  Room& room = rooms_.emplace(m.name, Room(std::move(info), std::move(m.password))).first->second;
  stats_.rooms = static_cast<std::uint32_t>(rooms_.size());
  log_.Write(LogLevel::Info, "peer {} ({}) created room '{}'", c.id, c.nickName, room.name());
  EnterRoom(c, room);
}

void RoomServer::Handle(Client& c, net::JoinRoom&& m) {
  const MessageId op = MessageId::JoinRoom;
  if (!c.room.empty()) return Fail(c, op, ErrorCode::AlreadyInRoom, "already in a room");
  auto it = rooms_.find(m.name);
  if (it == rooms_.end()) return Fail(c, op, ErrorCode::RoomNotFound, "no room of that name");
  Room& room = it->second;
  if (!room.info().isOpen) return Fail(c, op, ErrorCode::RoomClosed, "the room is closed");
  if (room.IsFull() || room.ActorNumbersUsedUp()) return Fail(c, op, ErrorCode::RoomFull, "the room is full");
  for (const auto& [key, expected] : m.expected) {
    auto prop = room.info().properties.find(key);
    if (prop == room.info().properties.end() || !(prop->second == expected)) {
      return Fail(c, op, ErrorCode::PropertyMismatch, "the room's \"" + key + "\" differs");
    }
  }
  if (room.IsLocked() && !room.PasswordMatches(m.password)) {
    return Fail(c, op, ErrorCode::WrongPassword, "wrong password");
  }
  log_.Write(LogLevel::Info, "peer {} ({}) joined room '{}'", c.id, c.nickName, room.name());
  EnterRoom(c, room);
}

void RoomServer::EnterRoom(Client& c, Room& room) {
  LeaveLobbyIfIn(c);
  const Member& member = room.AddMember(c.id, c.nickName);
  c.room = room.name();
  c.actor = member.actor;
  Send(c, net::JoinedRoom{.room = room.info(), .localActor = c.actor, .masterActor = room.master(),
                          .actors = room.Actors()});
  // The buffer goes before any live traffic: the reliable channel keeps this order.
  room.ForEachBuffered([&](const std::vector<std::uint8_t>& frame) { SendFrame(c.peer, frame); });
  Broadcast(room, net::PlayerEntered{net::ActorInfo{c.actor, c.nickName}}, c.actor);
  if (room.info().isVisible) NotifyLobby(room.ListEntry());
}

void RoomServer::ExitRoom(Client& c) {
  Room* room = RoomOf(c);
  if (room == nullptr) return;
  const std::int32_t actor = c.actor;
  c.room.clear();
  c.actor = 0;
  // Order matters to the others: the leaver's objects go, then the leaver, then the new master.
  for (std::int32_t viewId : room->RemoveMember(actor)) {
    Broadcast(*room, net::Destroyed{.sender = 0, .viewId = viewId}, 0);
  }
  Broadcast(*room, net::PlayerLeft{actor}, 0);
  if (room->members().empty()) {
    net::RoomListEntry gone = room->ListEntry();
    gone.removed = true;
    const bool visible = room->info().isVisible;
    const std::string name = room->name();
    log_.Write(LogLevel::Info, "room '{}' removed", name);
    rooms_.erase(name);
    stats_.rooms = static_cast<std::uint32_t>(rooms_.size());
    if (visible) NotifyLobby(gone);
    return;
  }
  if (room->HandOverMaster()) Broadcast(*room, net::MasterSwitched{room->master()}, 0);
  if (room->info().isVisible) NotifyLobby(room->ListEntry());
}

void RoomServer::Handle(Client& c, net::LeaveRoom&&) {
  if (c.room.empty()) return Fail(c, MessageId::LeaveRoom, ErrorCode::NotInRoom, "not in a room");
  ExitRoom(c);
  Send(c, net::LeftRoom{});
}

void RoomServer::Handle(Client& c, net::SetProperty&& m) {
  const MessageId op = MessageId::SetProperty;
  Room* room = RoomOf(c);
  if (room == nullptr) return Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  if (!ValidName(m.key)) return Fail(c, op, ErrorCode::InvalidRequest, "the key is empty, too long or holds control characters");
  if (!m.value.IsNull() && room->info().properties.count(m.key) == 0 &&
      room->info().properties.size() >= kMaxProperties) {
    return Fail(c, op, ErrorCode::InvalidRequest, "too many properties");
  }
  room->SetProperty(m.key, m.value);
  Broadcast(*room, net::PropertyChanged{.sender = c.actor, .key = m.key, .value = std::move(m.value)}, 0);
  if (room->IsListedKey(m.key) && room->info().isVisible) NotifyLobby(room->ListEntry());
}

// ---- network objects, calls, events ----

void RoomServer::Handle(Client& c, net::Instantiate&& m) {
  // Objects and ownership changes fill the room buffer: they share the calls' rate limit.
  if (!AllowRated(c)) return;
  const MessageId op = MessageId::Instantiate;
  Room* room = RoomOf(c);
  if (room == nullptr) return Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  if (m.templatePath.empty() || m.templatePath.size() > net::kMaxPathBytes) {
    return Fail(c, op, ErrorCode::InvalidRequest, "the template path is empty or too long");
  }
  if (m.viewIds.empty() || m.viewIds.size() > kMaxViewIdsPerObject) {
    return Fail(c, op, ErrorCode::InvalidRequest, "an object needs 1 to 64 view ids");
  }
  for (std::size_t i = 0; i < m.viewIds.size(); ++i) {
    const std::int32_t id = m.viewIds[i];
    if (!net::ViewIdBelongsTo(id, c.actor)) {
      return Fail(c, op, ErrorCode::InvalidRequest, "view id " + std::to_string(id) + " is not in the sender's range");
    }
    if (room->ViewIdInUse(id) || std::find(m.viewIds.begin(), m.viewIds.begin() + static_cast<std::ptrdiff_t>(i), id) !=
                                     m.viewIds.begin() + static_cast<std::ptrdiff_t>(i)) {
      return Fail(c, op, ErrorCode::ViewIdInUse, "view id " + std::to_string(id) + " is in use");
    }
  }
  if (!std::isfinite(m.position.x) || !std::isfinite(m.position.y) || !std::isfinite(m.position.z) ||
      !std::isfinite(m.rotation)) {
    return Fail(c, op, ErrorCode::InvalidRequest, "the pose is not a finite number");
  }
  if (m.isRoomObject && !room->IsMaster(c.actor)) {
    return Fail(c, op, ErrorCode::NotAllowed, "only the master makes room objects");
  }
  if (room->BufferFull()) return Fail(c, op, ErrorCode::NotAllowed, "the room's buffer is full");
  net::Instantiated out{.sender = c.actor,
                        .owner = m.isRoomObject ? 0 : c.actor,
                        .templatePath = std::move(m.templatePath),
                        .position = m.position,
                        .rotation = m.rotation,
                        .viewIds = m.viewIds,
                        .data = std::move(m.data)};
  Broadcast(*room, out, c.actor);
  // scratch_ still holds the frame just sent: the buffer keeps exactly what the others got.
  room->AddObject(out.owner, std::move(m.viewIds), scratch_.bytes());
}

void RoomServer::Handle(Client& c, net::Destroy&& m) {
  const MessageId op = MessageId::Destroy;
  Room* room = RoomOf(c);
  if (room == nullptr) return Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  const RoomObject* object = room->FindObject(m.viewId);
  if (object == nullptr) return Fail(c, op, ErrorCode::UnknownView, "no object has that view");
  const bool allowed = object->owner == c.actor || (object->owner == 0 && room->IsMaster(c.actor));
  if (!allowed) return Fail(c, op, ErrorCode::NotAllowed, "only the owner destroys an object");
  const std::int32_t key = object->viewIds.front();
  room->RemoveObject(key);
  Broadcast(*room, net::Destroyed{.sender = c.actor, .viewId = key}, c.actor);
}

void RoomServer::Handle(Client& c, net::TransferOwnership&& m) {
  if (!AllowRated(c)) return;
  const MessageId op = MessageId::TransferOwnership;
  Room* room = RoomOf(c);
  if (room == nullptr) return Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  const RoomObject* object = room->FindObject(m.viewId);
  if (object == nullptr) return Fail(c, op, ErrorCode::UnknownView, "no object has that view");
  if (object->owner != c.actor && !room->IsMaster(c.actor)) {
    return Fail(c, op, ErrorCode::NotAllowed, "only the owner or the master transfers an object");
  }
  if (room->FindMember(m.newOwner) == nullptr) {
    return Fail(c, op, ErrorCode::InvalidRequest, "the new owner is not in the room");
  }
  if (room->BufferFull()) return Fail(c, op, ErrorCode::NotAllowed, "the room's buffer is full");
  const std::int32_t key = object->viewIds.front();
  Broadcast(*room, net::OwnershipChanged{.sender = c.actor, .viewId = key, .owner = m.newOwner}, c.actor);
  room->SetOwner(key, m.newOwner, scratch_.bytes());
}

void RoomServer::Handle(Client& c, net::Call&& m) {
  const MessageId op = MessageId::Call;
  Room* room = RoomOf(c);
  if (room == nullptr) return Fail(c, op, ErrorCode::NotInRoom, "not in a room");
  if (!AllowRated(c)) return;
  if (!ValidName(m.method)) return Fail(c, op, ErrorCode::InvalidRequest, "the method name is empty, too long or holds control characters");
  const bool buffered = m.target == net::CallTarget::OthersBuffered;
  if (buffered && room->BufferFull()) return Fail(c, op, ErrorCode::NotAllowed, "the room's buffer is full");
  // All and Others reach the same peers: the sender ran its own copy already.
  Broadcast(*room,
            net::CallDelivered{.sender = c.actor, .viewId = m.viewId, .method = std::move(m.method),
                               .args = std::move(m.args)},
            c.actor);
  if (buffered) room->BufferCall(c.actor, m.viewId, scratch_.bytes());
}

void RoomServer::Handle(Client& c, net::RaiseEvent&& m) {
  Room* room = RoomOf(c);
  // Events are unreliable: a refusal would be as unreliable, so they are dropped quietly.
  if (room == nullptr || !AllowRated(c)) return;
  Broadcast(*room, net::EventDelivered{.sender = c.actor, .code = m.code, .payload = std::move(m.payload)}, 0,
            net::kEventChannel);
}

}  // namespace roomservice
