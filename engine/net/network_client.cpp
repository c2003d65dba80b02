/*
 * Runs the client's side of the room protocol over up to two ENet connections: the master for the
 * lobby and for finding rooms, and a shard for the room being played. A create or join goes to the
 * master and is also kept; the MoveToShard answer opens the second connection, the kept request is
 * repeated there after its Welcome, and JoinedRoom enters the room. Service has to be called
 * regularly, as it reads both hosts and hands each decoded frame to a Handle overload, which
 * updates local state and runs the game's callbacks. Offline mode uses the same room and object
 * tables but sends nothing.
 */
#include "engine/net/network_client.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/net/datagram_batch.h"
#include "engine/net/message_codec.h"

namespace engine::net {

namespace {

// Lines go to the engine log of the calling thread's World (stderr without one).
template <class... A>
void NetLog(fmt::format_string<A...> f, A&&... a) {
  WriteLog(LogType::Log, "[net] " + fmt::format(f, std::forward<A>(a)...));
}

// ENet drops a peer whose reliable data stays unacknowledged for somewhere between this and the
// doubled value passed beside it, so 5 to 10 s. The 0 passed first keeps ENet's default limit on
// resends.
constexpr std::uint32_t kConnectTimeoutMs = 5000;
// While the client plays in a room its master connection only has to stay alive: pinging it
// every 4 s instead of ENet's 500 ms spares the master most of its datagrams. Below the
// master's own ping interval, so the master never needs to ping back.
constexpr std::uint32_t kInRoomMasterPingMs = 4000;

// Screens a name before it reaches the resolver, whose lookup can block. The character ranges are
// spelled out so that the locale plays no part: "game-1.local" passes, "my_host" and "-x" do not.
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.') return false;
  return std::all_of(host.begin(), host.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
  });
}
// Bounds the wait in Disconnect, which blocks the calling thread; the last 10 ms service call can
// run slightly past it.
constexpr std::uint32_t kGracefulDisconnectMs = 200;

// Everything about a room goes to the room's game server; the rest to the master.
constexpr bool GoesToShard(MessageId id) {
  // CreateRoom and JoinRoom are absent because they go to both servers, by way of SendRoomRequest
  // and the shard's Welcome. A new in-room message has to be listed here, or Send will address it
  // to the master.
  return id == MessageId::LeaveRoom || id == MessageId::SetProperty || id == MessageId::Instantiate ||
         id == MessageId::Destroy || id == MessageId::TransferOwnership || id == MessageId::Call ||
         id == MessageId::RaiseEvent || id == MessageId::TransformState;
}

// Four 32-bit draws, each padded to eight hex digits, give a fixed length of 32 characters: a draw
// of 255 adds "000000ff".
std::string MakeSessionToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", random());
  return token;
}

// The name a call travelled under: its number's, else its own; "" for an unknown number.
const std::string& MethodName(const MethodTable& methods, std::uint32_t id, const std::string& name) {
  // Static, so the reference returned for an unknown number outlives the call. The other results
  // refer to the caller's string or into the table and last no longer than those do.
  static const std::string kUnknown;
  if (id == 0) return name;
  const std::string* found = methods.Name(id);
  return found != nullptr ? *found : kUnknown;
}

_ENetHost* MakeClientHost() {
  // The null address makes a host that connects out and accepts nobody; it has one peer slot, and
  // the zeros leave bandwidth unlimited. The result is null when ENet cannot create it.
  _ENetHost* host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
  // DecodeMessage rejects frames above kMaxFrameBytes anyway; this keeps ENet from assembling far
  // larger packets before that check is reached.
  if (host != nullptr) host->maximumPacketSize = kMaxFrameBytes * 4;
  return host;
}

}  // namespace

NetworkClient::NetworkClient()
    : masterBatch_(std::make_unique<DatagramBatch>()), shardBatch_(std::make_unique<DatagramBatch>()) {}

NetworkClient::~NetworkClient() {
  // Leave politely so the others see this client go now rather than at its time-out.
  callbacks_ = {};
  // Runs with the callbacks already emptied, since ClearRoom would otherwise call onDestroy for
  // the room's objects while the client is being torn down.
  Disconnect();
}

// ---- connection ----

bool NetworkClient::Connect(const ConnectSettings& settings) {
  // A true result means that the attempt has begun, not that it succeeded: state_ is Connecting
  // until the transport comes up, Hello is sent and Welcome arrives, all of it inside Service. A
  // refusal returns false and runs no callback.
  if (offline_) {
    NetLog("connect refused: offline mode is on");
    return false;
  }
  if (state_ != ClientState::Disconnected) {
    NetLog("connect refused: already connected or connecting");
    return false;
  }
  if (settings.appId.empty() || settings.appId.size() > kMaxNameBytes || settings.nickName.size() > kMaxNameBytes ||
      settings.appVersion.size() > kMaxNameBytes) {
    NetLog("connect refused: the application id, version or nick name is empty or too long");
    return false;
  }
  if (enet_initialize() != 0) {
    NetLog("connect failed: ENet did not initialise");
    return false;
  }
  ENetAddress address{};
  // A numeric address needs no lookup; a name is looked up only when it is one.
  if (enet_address_set_host_ip(&address, settings.host.c_str()) != 0 &&
      (!IsHostName(settings.host) || enet_address_set_host(&address, settings.host.c_str()) != 0)) {
    NetLog("connect refused: '{}' is no valid server address", settings.host);
    return false;
  }
  address.port = settings.port;
  host_ = MakeClientHost();
  if (host_ == nullptr) {
    NetLog("connect failed: no local socket");
    return false;
  }
  // Must precede the first send: Hold takes datagrams from the attached socket alone and lets
  // others go out at once.
  masterBatch_->Attach(host_->socket);
  peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
  if (peer_ == nullptr) {
    // CloseHost instead of a bare destroy, so that the batch also lets go of the socket attached
    // above.
    CloseHost();
    NetLog("connect failed: no peer slot");
    return false;
  }
  enet_peer_timeout(peer_, 0, kConnectTimeoutMs, kConnectTimeoutMs * 2);
  // Kept for later use: Hello is built from these once a transport is up, and MoveToShard falls
  // back to this host when the message names none.
  settings_ = settings;
  // A token given in the settings wins. Otherwise one is made the first time and kept, so later
  // connections from this object present the same token.
  if (!settings.sessionToken.empty()) {
    token_ = settings.sessionToken;
  } else if (token_.empty()) {
    token_ = MakeSessionToken();
  }
  state_ = ClientState::Connecting;
  transportUp_ = false;
  return true;
}

// Flushing comes first because Attach drops whatever is still held. Attaching the null socket then
// makes Hold refuse this host's later datagrams, so they go out directly. It has to run while the
// socket is open, before enet_host_destroy.
void NetworkClient::ReleaseBatch(DatagramBatch& batch) {
  batch.Flush();
  batch.Attach(ENET_SOCKET_NULL);
}

// Copes with every stage, from no shard at all to a joined room, and also forgets the kept
// request, so it doubles as the way to give up a create or join. The batch is released first, so
// that the disconnect notice below is sent directly and not held for a host that is about to go.
void NetworkClient::CloseShard() {
  ReleaseBatch(*shardBatch_);
  // This ENet call sends its notice immediately and waits for no reply; a peer that never came up
  // is not told.
  if (shardPeer_ != nullptr && shardUp_) enet_peer_disconnect_now(shardPeer_, static_cast<std::uint32_t>(DisconnectCause::ClientDisconnect));
  // Back to the lobby's pace: the master connection is the one in use again.
  if (peer_ != nullptr) enet_peer_ping_interval(peer_, ENET_PEER_PING_INTERVAL);
  // The totals live inside the ENet host, so they are collected after its last send and before it
  // is destroyed.
  TakeWireCounts(shardHost_);
  if (shardHost_ != nullptr) enet_host_destroy(shardHost_);
  // Pump and SendThroughBatch hold this pointer by reference, so the null tells them that a
  // callback closed the host under them.
  shardHost_ = nullptr;
  shardPeer_ = nullptr;
  shardUp_ = false;
  pendingRoomRequest_.clear();
}

// The shard goes first, because CloseShard still adjusts the ping interval of the master's peer_,
// which dies with host_ below.
void NetworkClient::CloseHost() {
  CloseShard();
  ReleaseBatch(*masterBatch_);
  TakeWireCounts(host_);
  if (host_ != nullptr) enet_host_destroy(host_);
  host_ = nullptr;
  peer_ = nullptr;
  transportUp_ = false;
}

// On return the connection is gone, but onDisconnected has not run: a flag leaves it to the next
// Service. The onDestroy callbacks for the room's objects do run from here, through ClearRoom.
void NetworkClient::Disconnect() {
  if (offline_) {
    SetOfflineMode(false);
    disconnectNoticePending_ = true;
    return;
  }
  if (state_ == ClientState::Disconnected) return;
  CloseShard();
  // The wait below services the host itself, perhaps inside a callback's pass: its sends go at once.
  ReleaseBatch(*masterBatch_);
  if (peer_ != nullptr && transportUp_) {
    // Let the server hear it (and see the room left) before the socket goes.
    enet_peer_disconnect(peer_, static_cast<std::uint32_t>(DisconnectCause::ClientDisconnect));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGracefulDisconnectMs);
    ENetEvent event;
    // Each turn waits up to 10 ms for the server's confirmation, which arrives as a disconnect
    // event. Other packets are freed unread, and a negative result from ENet ends the wait early.
    while (std::chrono::steady_clock::now() < until && enet_host_service(host_, &event, 10) >= 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }
  }
  CloseHost();
  ClearRoom();
  state_ = ClientState::Disconnected;
  disconnectNoticePending_ = true;
}

void NetworkClient::SetOfflineMode(bool on) {
  if (on == offline_) return;
  if (on) {
    if (state_ != ClientState::Disconnected) {
      NetLog("offline mode: leaving the server");
      // Disconnect raises the notice flag, but a switch to offline mode is not reported as a
      // disconnect, so the flag's earlier value is put back. A notice that was already due is
      // still delivered.
      const bool notice = disconnectNoticePending_;
      Disconnect();
      disconnectNoticePending_ = notice;
    }
    offline_ = true;
    // Offline counts as connected from the start, though no host exists, so that CreateRoom and
    // JoinRoom pass their state checks.
    state_ = ClientState::Connected;
    if (callbacks_.onConnected) callbacks_.onConnected();
    return;
  }
  ClearRoom();
  offline_ = false;
  state_ = ClientState::Disconnected;
}

// `data` is the number the other side gave when it disconnected, or 0 when ENet gave up by itself.
// The range check comes last, so a number above BadHello ends as ConnectionLost even if the
// transport never came up. transportUp_ must be read before CloseHost clears it.
void NetworkClient::OnTransportDisconnect(std::uint32_t data) {
  DisconnectCause cause = static_cast<DisconnectCause>(data);
  if (!transportUp_) cause = DisconnectCause::ConnectFailed;
  if (data > static_cast<std::uint32_t>(DisconnectCause::BadHello)) cause = DisconnectCause::ConnectionLost;
  CloseHost();
  ClearRoom();
  state_ = ClientState::Disconnected;
  NetLog("disconnected: {}", DisconnectCauseText(cause));
  // Comes last, with the hosts closed and the state reset, so that a Connect made from the
  // callback is not refused as already connected.
  if (callbacks_.onDisconnected) callbacks_.onDisconnected(cause);
}

void NetworkClient::Service() {
  if (disconnectNoticePending_) {
    // Cleared before the callback, so a disconnect made inside it raises a new notice for the next
    // call instead of having it wiped.
    disconnectNoticePending_ = false;
    if (callbacks_.onDisconnected) callbacks_.onDisconnected(DisconnectCause::ClientDisconnect);
  }
  // The master is serviced first: if a MoveToShard is read here, shardHost_ exists by the next
  // call, which starts on its connection in the same Service.
  SendThroughBatch(host_, *masterBatch_, false, true);
  SendThroughBatch(shardHost_, *shardBatch_, true, true);
  TakeWireCounts(host_);
  TakeWireCounts(shardHost_);
}

// Sends what has been queued since the last Service but reads nothing, so no callback runs from
// here.
void NetworkClient::Flush() {
  SendThroughBatch(host_, *masterBatch_, false, false);
  SendThroughBatch(shardHost_, *shardBatch_, true, false);
  TakeWireCounts(host_);
  TakeWireCounts(shardHost_);
}

void NetworkClient::SendThroughBatch(_ENetHost*& host, DatagramBatch& batch, bool isShard, bool read) {
  if (host == nullptr) return;
  {
    // ENet sends what was queued before it reads, and the acknowledgements of what it read
    // after: held, they leave as one datagram, and lone acknowledgements wait for a message.
    DatagramBatch::Pass pass(batch);
    if (read) Pump(host, isShard);
    if (host != nullptr) enet_host_flush(host);
  }
  // Acknowledgements that travel alone may stay behind for a later pass to merge with a message,
  // until they are kAckHoldUs old. If the pass closed the host, ReleaseBatch has already emptied
  // the batch.
  batch.FlushKeepingAcks(std::chrono::microseconds(kAckHoldUs));
}

void NetworkClient::Pump(_ENetHost*& host, bool isShard) {
  ENetEvent event;
  // A callback may disconnect, which destroys the host: re-check it on every turn. Events
  // already received are taken before the socket is read again, so a burst costs one read.
  while (host != nullptr && (enet_host_check_events(host, &event) > 0 || enet_host_service(host, &event, 0) > 0)) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (isShard) {
          shardUp_ = true;
          SendHello(shardPeer_);
        } else {
          transportUp_ = true;
          SendHello(peer_);
        }
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (isShard) {
          OnShardDisconnect(event.data);
        } else {
          OnTransportDisconnect(event.data);
        }
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        // Welcome, JoinedRoom and others are handled differently by origin, and the decoded
        // message does not say which connection it came by. The flag is valid during OnFrame
        // alone.
        frameFromShard_ = isShard;
        OnFrame(event.packet->data, event.packet->dataLength);
        frameFromShard_ = false;
        // ENet gives up ownership of a packet when it delivers the event, so it has to be freed
        // here, even if a callback has destroyed the host meanwhile.
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
}

// Takes the peer as an argument because Send routes by message id and would give Hello to the
// master in both cases. Master and shard receive the same token.
void NetworkClient::SendHello(_ENetPeer* peer) {
  Hello hello;
  hello.appId = settings_.appId;
  hello.appVersion = settings_.appVersion;
  hello.nickName = settings_.nickName;
  hello.sessionToken = token_;
  EncodeMessage(hello, scratch_);
  if (SendBytes(peer, scratch_.bytes(), kReliableChannel)) sent_.CountMessage(MessageId::Hello, scratch_.bytes().size());
}

void NetworkClient::OnShardDisconnect(std::uint32_t data) {
  // In a room, the room's server is the connection the game sees: losing it is losing the service.
  if (InRoom()) {
    CloseShard();
    // Zero carries no reason, so it becomes ConnectionLost before the callee can read it as a
    // cause of its own. The callee closes the master connection as well and reports the disconnect
    // to the game.
    return OnTransportDisconnect(data == 0 ? static_cast<std::uint32_t>(DisconnectCause::ConnectionLost) : data);
  }
  // Still joining, so just the attempt ends: the master connection and state_ stay as they are,
  // and another create or join can follow. shardUp_ is read before CloseShard clears it.
  const bool reached = shardUp_;
  CloseShard();
  NetLog("the room's server {}", reached ? "dropped the connection" : "cannot be reached");
  if (callbacks_.onJoinFailed) callbacks_.onJoinFailed(ErrorCode::ShardUnavailable, "the room's server cannot be reached");
}

template <class M>
void NetworkClient::Count(TrafficCounter& counter, const M& message, std::size_t bytes) const {
  // The branches must be `if constexpr`, because methodId and code exist in some messages and not
  // in others. Inside the class the bare names Call and RaiseEvent mean the member functions,
  // hence the net:: prefix on the message types.
  if constexpr (std::is_same_v<M, net::Call> || std::is_same_v<M, CallDelivered>) {
    counter.CountCall(MethodName(methods_, message.methodId, message.method), bytes);
  } else if constexpr (std::is_same_v<M, net::RaiseEvent> || std::is_same_v<M, EventDelivered>) {
    counter.CountEvent(message.code, bytes);
  } else {
    counter.CountMessage(M::kId, bytes);
  }
}

template <class M>
void NetworkClient::Send(const M& message, std::uint8_t channel) {
  // scratch_ is shared by all sends and overwritten by the next one; ENet copies the bytes into
  // its packet, so nothing refers to the buffer afterwards. A message counts as sent once ENet has
  // accepted it.
  EncodeMessage(message, scratch_);
  if (SendBytes(GoesToShard(M::kId) ? shardPeer_ : peer_, scratch_.bytes(), channel))
    Count(sent_, message, scratch_.bytes().size());
}

bool NetworkClient::SendBytes(_ENetPeer* peer, const std::vector<std::uint8_t>& bytes, std::uint8_t channel) {
  if (peer == nullptr) return false;
  // Without the reliable flag ENet does not resend a lost packet and discards one that arrives
  // after a newer one. Other channels are resent until acknowledged.
  const enet_uint32 flags = channel == kEventChannel ? 0 : ENET_PACKET_FLAG_RELIABLE;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (enet_peer_send(peer, channel, packet) == 0) return true;
  // ENet takes ownership of the packet only when the send succeeds; after a failure it is still
  // ours to free.
  enet_packet_destroy(packet);
  return false;
}

// ENet's totals are 32 bits wide and would wrap at 4 GiB, so Service and Flush keep moving them
// into the client's own. Zeroing them stops the next call from adding the same bytes twice.
void NetworkClient::TakeWireCounts(_ENetHost* host) {
  if (host == nullptr) return;
  wireSent_ += host->totalSentData;
  wireReceived_ += host->totalReceivedData;
  host->totalSentData = 0;
  host->totalReceivedData = 0;
}

void NetworkClient::ResetTraffic() {
  sent_.Reset();
  received_.Reset();
  // Called to zero the hosts' totals, so that bytes from before the reset are not added by the
  // next Service. The sums it produces are discarded just below.
  TakeWireCounts(host_);
  TakeWireCounts(shardHost_);
  wireSent_ = 0;
  wireReceived_ = 0;
}

bool NetworkClient::SendRoomRequest(std::vector<std::uint8_t> frame) {
  // One move at a time. The kept frame covers the time until JoinedRoom, and the open shard host
  // covers the time in the room after that.
  if (!pendingRoomRequest_.empty() || shardHost_ != nullptr) {
    NetLog("room request refused: a create or join is under way");
    return false;
  }
  // EncodeMessage writes the message id as the first byte, so the frame itself tells what to count
  // it as.
  if (SendBytes(peer_, frame, kReliableChannel)) sent_.CountMessage(static_cast<MessageId>(frame.front()), frame.size());
  pendingRoomRequest_ = std::move(frame);
  return true;
}

void NetworkClient::OnFrame(const std::uint8_t* data, std::size_t size) {
  // Generic, so that one lambda accepts each type in ServerMessages and overload resolution picks
  // its Handle. Counting comes first because Handle may move the contents out of the message.
  auto handler = [this, size](auto&& message) {
    Count(received_, message, size);
    Handle(std::forward<decltype(message)>(message));
  };
  const DecodeResult r = DecodeMessage<ServerMessages>({data, size}, handler);
  // Valid frames stop at the first test. Malformed ones are all counted, but just the first is
  // logged, so a stream of them cannot flood the log.
  if (!r.ok && malformed_++ == 0) NetLog("dropped a malformed frame from the server ({})", r.error);
}

std::array<int, 2> NetworkClient::sockets() const {
  return {host_ != nullptr ? static_cast<int>(host_->socket) : -1,
          shardHost_ != nullptr ? static_cast<int>(shardHost_->socket) : -1};
}

std::uint32_t NetworkClient::roundTripMs() const {
  if (InRoom() && shardPeer_ != nullptr) return shardPeer_->roundTripTime;
  return peer_ != nullptr ? peer_->roundTripTime : 0;
}

// ---- lobby and rooms ----

bool NetworkClient::JoinLobby() {
  // True means that the request was made; state_ changes when JoinedLobby arrives.
  if (offline_ || (state_ != ClientState::Connected && state_ != ClientState::InLobby)) {
    NetLog("join lobby refused: not connected to the server outside a room");
    return false;
  }
  Send(net::JoinLobby{});
  return true;
}

bool NetworkClient::LeaveLobby() {
  if (state_ != ClientState::InLobby) return false;
  Send(net::LeaveLobby{});
  return true;
}

bool NetworkClient::RequestRoomList(const std::string& filter) {
  // Being in a room is no obstacle, since ListRooms goes to the master, whose connection stays
  // open meanwhile.
  if (offline_ || state_ == ClientState::Disconnected || state_ == ClientState::Connecting) {
    NetLog("room list refused: not connected");
    return false;
  }
  Send(ListRooms{filter});
  return true;
}

bool NetworkClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  if (state_ != ClientState::Connected && state_ != ClientState::InLobby) {
    NetLog("create room refused: not connected, or in a room");
    return false;
  }
  // An offline room exists only in these tables, with this client as actor 1 and as master.
  // onJoinedRoom runs before the call returns, whereas online it comes from a later Service.
  if (offline_) {
    RoomInfo info;
    info.name = name;
    info.maxPlayers = 1;
    info.isOpen = false;
    info.isVisible = false;
    info.properties = options.properties;
    EnterRoom(std::move(info), 1, 1, {ActorInfo{1, settings_.nickName}});
    return true;
  }
  net::CreateRoom m;
  m.name = name;
  m.maxPlayers = options.maxPlayers;
  m.isOpen = options.isOpen;
  m.isVisible = options.isVisible;
  m.properties = options.properties;
  m.lobbyKeys = options.lobbyKeys;
  m.password = options.password;
  return SendRoomRequest(EncodeMessage(m));
}

bool NetworkClient::JoinRoom(const std::string& name, const std::string& password, const ValueMap& expected) {
  // There is nothing to look up offline, so joining makes a room of that name with default
  // options; the password and expected properties go unused.
  if (offline_) return CreateRoom(name, {});
  if (state_ != ClientState::Connected && state_ != ClientState::InLobby) {
    NetLog("join room refused: not connected, or in a room");
    return false;
  }
  return SendRoomRequest(EncodeMessage(net::JoinRoom{name, password, expected}));
}

bool NetworkClient::LeaveRoom() {
  if (!RequireRoom("leave room")) return false;
  if (offline_) {
    ClearRoom();
    state_ = ClientState::Connected;
    if (callbacks_.onLeftRoom) callbacks_.onLeftRoom();
    if (callbacks_.onConnected) callbacks_.onConnected();
    return true;
  }
  // Nothing changes locally yet: the client stays in the room until the shard answers with
  // LeftRoom.
  Send(net::LeaveRoom{});
  return true;
}

bool NetworkClient::SetRoomProperty(const std::string& key, Value value) {
  if (!RequireRoom("set property")) return false;
  if (offline_) {
    if (value.IsNull()) {
      room_.properties.erase(key);
    } else {
      room_.properties.insert_or_assign(key, value);
    }
    if (callbacks_.onRoomPropertyChanged) callbacks_.onRoomPropertyChanged(key, value, localActor_);
    return true;
  }
  // The local copy is changed by Handle(PropertyChanged), not here, so a read straight after this
  // call still sees the old value.
  Send(SetProperty{key, std::move(value)});
  return true;
}

// The common end of an offline create and an online join. Everything is in place before
// onJoinedRoom, so the callback can already instantiate objects.
void NetworkClient::EnterRoom(RoomInfo room, std::int32_t localActor, std::int32_t masterActor,
                              std::vector<ActorInfo> actors) {
  room_ = std::move(room);
  localActor_ = localActor;
  masterActor_ = masterActor;
  players_ = std::move(actors);
  nextViewSerial_ = 1;
  state_ = ClientState::InRoom;
  if (callbacks_.onJoinedRoom) callbacks_.onJoinedRoom();
}

void NetworkClient::ClearRoom() {
  // The room's objects go with it, newest first, as the service's clean-up would do.
  const std::vector<std::int32_t> order = objectOrder_;
  // The tables are emptied before any callback runs, so an onDestroy handler that looks up a view
  // finds none of the old room's. The loop walks a copy of the order, which a callback cannot
  // change. The 0 it passes stands where other destroys give an actor number.
  objects_.clear();
  ++objectsVersion_;
  viewToObject_.clear();
  objectOrder_.clear();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (callbacks_.onDestroy) callbacks_.onDestroy(*it, 0);
  }
  room_ = RoomInfo{};
  localActor_ = 0;
  masterActor_ = 0;
  players_.clear();
}

bool NetworkClient::RequireRoom(const char* what) const {
  if (state_ == ClientState::InRoom) return true;
  NetLog("{} refused: not in a room", what);
  return false;
}

// ---- objects, calls, events ----

const NetworkObjectInfo* NetworkClient::FindObject(std::int32_t viewId) const {
  // An object can have several view ids, and each maps to its key, the first of them. The at()
  // relies on both tables changing together: an id left behind without its object would make it
  // throw.
  auto it = viewToObject_.find(viewId);
  return it == viewToObject_.end() ? nullptr : &objects_.at(it->second);
}

std::int32_t NetworkClient::ControllerOf(std::int32_t viewId) const {
  const NetworkObjectInfo* o = FindObject(viewId);
  if (o == nullptr) return 0;
  // Owner 0 marks a room object. Its control follows masterActor_, so a master switch hands it
  // over without touching the object.
  return o->owner != 0 ? o->owner : masterActor_;
}

bool NetworkClient::CanControl(std::int32_t viewId) const {
  const NetworkObjectInfo* o = FindObject(viewId);
  return o != nullptr && (o->owner == localActor_ || (o->owner == 0 && IsMasterClient()));
}

std::int32_t NetworkClient::NextViewId() {
  if (localActor_ <= 0 || localActor_ > net::kMaxActorNumber) return 0;
  for (std::int32_t tries = 0; tries < kViewIdsPerActor - 1; ++tries) {
    // Each actor numbers within its own range, so clients need not ask the server for ids. If the
    // range were 1000, actor 3 would get 3001 to 3999 and then start at 3001 again, skipping ids
    // still in use; 3000 is not handed out. After one full round without a free id the result is
    // 0.
    const std::int32_t id = localActor_ * kViewIdsPerActor + nextViewSerial_;
    nextViewSerial_ = nextViewSerial_ % (kViewIdsPerActor - 1) + 1;
    if (viewToObject_.count(id) == 0) return id;
  }
  return 0;
}

std::vector<std::int32_t> NetworkClient::Instantiate(const std::string& templatePath, Vec3 position,
                                                     float rotation, int viewCount, ValueArray data,
                                                     bool isRoomObject) {
  if (!RequireRoom("instantiate")) return {};
  if (isRoomObject && !IsMasterClient()) {
    NetLog("instantiate refused: only the master makes room objects ({})", templatePath);
    return {};
  }
  if (viewCount < 1 || viewCount > 64) {
    NetLog("instantiate refused: {} view ids asked for {}", viewCount, templatePath);
    return {};
  }
  NetworkObjectInfo info;
  info.owner = isRoomObject ? 0 : localActor_;
  info.creator = localActor_;
  info.templatePath = templatePath;
  info.position = position;
  info.rotation = rotation;
  info.data = std::move(data);
  for (int i = 0; i < viewCount; ++i) {
    const std::int32_t id = NextViewId();
    if (id == 0) {
      NetLog("instantiate refused: no free view id for {}", templatePath);
      return {};
    }
    info.viewIds.push_back(id);
  }
  // Registered after the loop, so that a refusal for lack of ids leaves the tables untouched. The
  // first id serves as the object's key.
  for (std::int32_t id : info.viewIds) viewToObject_[id] = info.viewIds.front();
  if (!offline_) {
    // Queued before onInstantiate runs, so calls that the callback makes on the new object are
    // sent after the message that creates it.
    Send(net::Instantiate{info.templatePath, info.position, info.rotation, info.viewIds, info.data, isRoomObject});
  }
  const std::int32_t key = info.viewIds.front();
  objectOrder_.push_back(key);
  const NetworkObjectInfo& stored = objects_[key] = std::move(info);
  ++objectsVersion_;
  if (callbacks_.onInstantiate) callbacks_.onInstantiate(stored);
  // The callback may have destroyed it again.
  auto it = objects_.find(key);
  return it == objects_.end() ? std::vector<std::int32_t>{} : it->second.viewIds;
}

bool NetworkClient::Destroy(std::int32_t viewId) {
  if (!RequireRoom("destroy")) return false;
  if (!CanControl(viewId)) {
    NetLog("destroy refused: view {} is unknown or not ours", viewId);
    return false;
  }
  // Any of the object's view ids will do, and the whole object goes. Its ids are unmapped first,
  // while the entry that lists them still exists.
  const std::int32_t key = viewToObject_.at(viewId);
  for (std::int32_t id : objects_.at(key).viewIds) viewToObject_.erase(id);
  objects_.erase(key);
  ++objectsVersion_;
  std::erase(objectOrder_, key);
  if (!offline_) Send(net::Destroy{key});
  if (callbacks_.onDestroy) callbacks_.onDestroy(key, localActor_);
  return true;
}

bool NetworkClient::TransferOwnership(std::int32_t viewId, std::int32_t newOwner) {
  if (!RequireRoom("transfer ownership")) return false;
  const NetworkObjectInfo* o = FindObject(viewId);
  // Wider than CanControl: the master may hand over any object, including one that another player
  // owns.
  if (o == nullptr || (o->owner != localActor_ && !IsMasterClient())) {
    NetLog("transfer refused: view {} is unknown or not ours", viewId);
    return false;
  }
  if (std::none_of(players_.begin(), players_.end(), [&](const ActorInfo& p) { return p.number == newOwner; })) {
    NetLog("transfer refused: actor {} is not in the room", newOwner);
    return false;
  }
  const std::int32_t key = viewToObject_.at(viewId);
  objects_.at(key).owner = newOwner;
  ++objectsVersion_;
  if (!offline_) Send(net::TransferOwnership{key, newOwner});
  if (callbacks_.onOwnershipChanged) callbacks_.onOwnershipChanged(key, newOwner, localActor_);
  return true;
}

bool NetworkClient::Call(std::int32_t viewId, const std::string& method, CallTarget target, ValueArray args) {
  if (!RequireRoom("remote call")) return false;
  if (method.empty() || method.size() > kMaxNameBytes) {
    NetLog("remote call refused: bad method name");
    return false;
  }
  if (!offline_) {
    // The arguments ride in the message and come back out for the local run: one list, no copy.
    const std::uint32_t id = methods_.Id(method);
    // A method in the table travels as its number with an empty name, any other as 0 with its
    // name. With "Fire" and "Jump" registered, "Jump" goes as 2 and "Dance" as 0 plus the text.
    net::Call call{viewId, id, id != 0 ? std::string() : method, target, std::move(args)};
    Send(call);
    args = std::move(call.args);
  }
  // For All, the caller's own run happens here, before Call returns, both online and offline.
  if (target == CallTarget::All && callbacks_.onCall) callbacks_.onCall(viewId, method, args, localActor_);
  return true;
}

bool NetworkClient::RaiseEvent(std::uint8_t code, Value payload, EventReceivers receivers) {
  if (!RequireRoom("event")) return false;
  if (offline_) {
    if (receivers == EventReceivers::All && callbacks_.onEvent) callbacks_.onEvent(code, payload, localActor_);
    return true;
  }
  // Unlike Call, there is no local run online, even for All: onEvent then comes through
  // Handle(EventDelivered) alone. The event channel is unreliable, so an event can be lost.
  Send(net::RaiseEvent{receivers, code, std::move(payload)}, kEventChannel);
  return true;
}

bool NetworkClient::SendTransforms(std::uint32_t sequence, const std::vector<ViewPose>& views) {
  if (!InRoom()) return false;
  std::int32_t last = 0;
  for (const ViewPose& v : views) {
    // The codec sends each id as its difference from the one before, and the reader rejects a
    // difference of 0. Ids 5 and 9 travel as 5 and 4, while 5, 5 or 9, 5 is refused here. One bad
    // view refuses the whole batch.
    if (v.viewId <= last || !CanControl(v.viewId)) return false;
    last = v.viewId;
  }
  if (!offline_ && !views.empty()) Send(TransformState{sequence, views}, kEventChannel);
  return true;
}

// ---- from the server ----

void NetworkClient::Handle(Welcome&&) {
  // The shard's Welcome is the cue to repeat the kept create or join there. It is no new login for
  // the game, so neither state nor callbacks are involved. The frame stays kept, because it also
  // marks the move as under way.
  if (frameFromShard_) {
    if (SendBytes(shardPeer_, pendingRoomRequest_, kReliableChannel))
      sent_.CountMessage(static_cast<MessageId>(pendingRoomRequest_.front()), pendingRoomRequest_.size());
    return;
  }
  // A repeated Welcome must not pull the client out of a lobby or room, or announce the connection
  // twice.
  if (state_ != ClientState::Connecting) return;
  state_ = ClientState::Connected;
  if (callbacks_.onConnected) callbacks_.onConnected();
}

void NetworkClient::Handle(JoinedLobby&&) {
  state_ = ClientState::InLobby;
  if (callbacks_.onJoinedLobby) callbacks_.onJoinedLobby();
}

void NetworkClient::Handle(LeftLobby&&) {
  // The answer to the quiet leave on entering a room; the game heard of it then.
  if (InRoom()) return;
  if (state_ == ClientState::InLobby) state_ = ClientState::Connected;
  if (callbacks_.onLeftLobby) callbacks_.onLeftLobby();
}

void NetworkClient::Handle(RoomList&& m) {
  if (callbacks_.onRoomListUpdate) callbacks_.onRoomListUpdate(m.entries, m.isFullList);
}

void NetworkClient::Handle(OperationFailed&& m) {
  const auto op = static_cast<MessageId>(m.operation);
  NetLog("the server refused {}: {} (code {})", detail::MessageName(op), m.message, static_cast<int>(m.code));
  if (op == MessageId::CreateRoom || op == MessageId::JoinRoom) {
    // Refused by the master or by the room's server: either way no move is under way now.
    CloseShard();
    if (callbacks_.onJoinFailed) callbacks_.onJoinFailed(m.code, m.message);
  } else if (callbacks_.onOperationFailed) {
    callbacks_.onOperationFailed(op, m.code, m.message);
  }
}

void NetworkClient::Handle(MoveToShard&& m) {
  // Accepted from the master alone, while a request is waiting and no shard is open. The port is
  // checked before it is narrowed to 16 bits, where 65537 would turn into 1.
  if (frameFromShard_ || pendingRoomRequest_.empty() || shardHost_ != nullptr || m.port == 0 || m.port > 65535) {
    NetLog("dropped a move to another server that nothing asked for");
    return;
  }
  ENetAddress address{};
  const std::string& host = m.host.empty() ? settings_.host : m.host;
  if (enet_address_set_host_ip(&address, host.c_str()) != 0 &&
      (!IsHostName(host) || enet_address_set_host(&address, host.c_str()) != 0)) {
    // No shard host exists yet, so forgetting the request is enough to allow another attempt.
    pendingRoomRequest_.clear();
    if (callbacks_.onJoinFailed) callbacks_.onJoinFailed(ErrorCode::ShardUnavailable, "the room's server has a bad address");
    return;
  }
  address.port = static_cast<enet_uint16>(m.port);
  shardHost_ = MakeClientHost();
  if (shardHost_ != nullptr) shardBatch_->Attach(shardHost_->socket);
  shardPeer_ = shardHost_ == nullptr ? nullptr : enet_host_connect(shardHost_, &address, kChannelCount, 0);
  if (shardPeer_ == nullptr) {
    CloseShard();
    if (callbacks_.onJoinFailed) callbacks_.onJoinFailed(ErrorCode::ShardUnavailable, "no local socket for the room's server");
    return;
  }
  // The attempt goes on in Pump: connect event, Hello, Welcome, kept request, JoinedRoom. state_
  // stays as it was until then.
  enet_peer_timeout(shardPeer_, 0, kConnectTimeoutMs, kConnectTimeoutMs * 2);
}

void NetworkClient::Handle(JoinedRoom&& m) {
  if (!frameFromShard_) return;
  pendingRoomRequest_.clear();
  // A single server would have taken the client out of the lobby first; the master hears of
  // it now, and the game sees the same order.
  if (state_ == ClientState::InLobby) {
    Send(net::LeaveLobby{});
    state_ = ClientState::Connected;
    if (callbacks_.onLeftLobby) callbacks_.onLeftLobby();
  }
  if (peer_ != nullptr) enet_peer_ping_interval(peer_, kInRoomMasterPingMs);
  EnterRoom(std::move(m.room), m.localActor, m.masterActor, std::move(m.actors));
}

void NetworkClient::Handle(LeftRoom&&) {
  if (!frameFromShard_) return;
  // Closed before the callbacks, because SendRoomRequest refuses while a shard host exists and
  // onLeftRoom may want to join another room.
  CloseShard();
  ClearRoom();
  state_ = ClientState::Connected;
  if (callbacks_.onLeftRoom) callbacks_.onLeftRoom();
  if (callbacks_.onConnected) callbacks_.onConnected();
}

void NetworkClient::Handle(PlayerEntered&& m) {
  if (!InRoom()) return;
  players_.push_back(m.actor);
  if (callbacks_.onPlayerEntered) callbacks_.onPlayerEntered(m.actor);
}

void NetworkClient::Handle(PlayerLeft&& m) {
  if (!InRoom()) return;
  auto it = std::find_if(players_.begin(), players_.end(), [&](const ActorInfo& p) { return p.number == m.actor; });
  if (it == players_.end()) return;
  // Copied because erase invalidates the entry, and the callback needs the leaver after the list
  // is up to date.
  const ActorInfo leaver = *it;
  players_.erase(it);
  if (callbacks_.onPlayerLeft) callbacks_.onPlayerLeft(leaver);
}

void NetworkClient::Handle(MasterSwitched&& m) {
  if (!InRoom()) return;
  masterActor_ = m.masterActor;
  if (callbacks_.onMasterSwitched) callbacks_.onMasterSwitched(m.masterActor);
}

void NetworkClient::Handle(PropertyChanged&& m) {
  if (!InRoom()) return;
  if (m.value.IsNull()) {
    room_.properties.erase(m.key);
  } else {
    room_.properties.insert_or_assign(m.key, m.value);
  }
  if (callbacks_.onRoomPropertyChanged) callbacks_.onRoomPropertyChanged(m.key, m.value, m.sender);
}

void NetworkClient::Handle(Instantiated&& m) {
  if (!InRoom() || m.viewIds.empty()) return;
  // All ids are checked before any is registered, so a clash leaves the tables as they were.
  // Mapping an id twice would cut it off from its first object.
  for (std::int32_t id : m.viewIds) {
    if (viewToObject_.count(id) != 0) {
      NetLog("dropped an instantiation of {}: view {} is in use here", m.templatePath, id);
      return;
    }
  }
  const std::int32_t key = m.viewIds.front();
  for (std::int32_t id : m.viewIds) viewToObject_[id] = key;
  NetworkObjectInfo info{m.owner, m.sender, std::move(m.templatePath), m.position, m.rotation,
                         std::move(m.viewIds), std::move(m.data)};
  objectOrder_.push_back(key);
  const NetworkObjectInfo& stored = objects_[key] = std::move(info);
  ++objectsVersion_;
  if (callbacks_.onInstantiate) callbacks_.onInstantiate(stored);
}

void NetworkClient::Handle(Destroyed&& m) {
  auto it = viewToObject_.find(m.viewId);
  if (!InRoom() || it == viewToObject_.end()) return;
  // Copied, since the loop below erases the very entry that `it` points to.
  const std::int32_t key = it->second;
  for (std::int32_t id : objects_.at(key).viewIds) viewToObject_.erase(id);
  objects_.erase(key);
  ++objectsVersion_;
  std::erase(objectOrder_, key);
  if (callbacks_.onDestroy) callbacks_.onDestroy(key, m.sender);
}

void NetworkClient::Handle(OwnershipChanged&& m) {
  auto it = viewToObject_.find(m.viewId);
  if (!InRoom() || it == viewToObject_.end()) return;
  objects_.at(it->second).owner = m.owner;
  ++objectsVersion_;
  if (callbacks_.onOwnershipChanged) callbacks_.onOwnershipChanged(it->second, m.owner, m.sender);
}

void NetworkClient::Handle(CallDelivered&& m) {
  if (!InRoom()) return;
  const std::string& method = MethodName(methods_, m.methodId, m.method);
  // Empty for a number outside our table, and also for number 0 sent without a name.
  if (method.empty()) {
    NetLog("dropped a call from actor {}: method number {} is none of ours", m.sender, m.methodId);
    return;
  }
  if (callbacks_.onCall) callbacks_.onCall(m.viewId, method, m.args, m.sender);
}

void NetworkClient::Handle(EventDelivered&& m) {
  if (!InRoom()) return;
  if (callbacks_.onEvent) callbacks_.onEvent(m.code, m.payload, m.sender);
}

void NetworkClient::Handle(TransformDelivered&& m) {
  if (!InRoom()) return;
  if (!callbacks_.onTransform) return;
  // Each view gets a callback of its own, and all views of a batch share its sequence number.
  for (const ViewPose& v : m.views) callbacks_.onTransform(v.viewId, m.sequence, v.samples, m.sender);
}

}  // namespace engine::net
