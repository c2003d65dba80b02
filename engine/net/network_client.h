#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/byte_writer.h"
#include "engine/net/method_table.h"
#include "engine/net/protocol.h"
#include "engine/net/traffic_counter.h"

struct _ENetHost;
struct _ENetPeer;

namespace engine::net {

class DatagramBatch;

/// Where and as whom to connect; the game fills it from its settings.
struct ConnectSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 7350;
  std::string appId;
  std::string appVersion;
  std::string nickName;
  /// The session's secret, sent in hello: a client that comes back with it replaces its own
  /// ghost on the server at once. Empty: the client makes one, kept for its lifetime.
  std::string sessionToken;
};

/// Where the client stands. Offline mode is a flag beside it: offline, Connected then InRoom
/// are reached at once and never touch the network.
enum class ClientState { Disconnected, Connecting, Connected, InLobby, InRoom };

/// What a new room is made with.
struct RoomOptions {
  std::uint8_t maxPlayers = 2;
  bool isOpen = true;
  bool isVisible = true;
  ValueMap properties;
  /// Keys of `properties` the lobby lists.
  std::vector<std::string> lobbyKeys;
  /// Empty for an open room; checked by the server and never listed.
  std::string password;
};

/// A network object as the room knows it.
struct NetworkObjectInfo {
  std::int32_t owner = 0;
  std::int32_t creator = 0;
  std::string templatePath;
  Vec3 position;
  float rotation = 0;
  std::vector<std::int32_t> viewIds;
  ValueArray data;
};

/// The callbacks of the client, each optional, all called on the thread that calls Service()
/// (or, for what happens at once offline and for All calls, inside the request itself).
struct NetworkCallbacks {
  std::function<void()> onConnected;
  std::function<void(DisconnectCause)> onDisconnected;
  std::function<void()> onJoinedLobby;
  std::function<void()> onLeftLobby;
  /// Changed rooms (an entry with `removed` set or no players is gone), or the full list.
  std::function<void(const std::vector<RoomListEntry>&, bool isFullList)> onRoomListUpdate;
  std::function<void()> onJoinedRoom;
  /// A create or a join was refused.
  std::function<void(ErrorCode, const std::string& message)> onJoinFailed;
  std::function<void()> onLeftRoom;
  std::function<void(const ActorInfo&)> onPlayerEntered;
  std::function<void(const ActorInfo&)> onPlayerLeft;
  std::function<void(std::int32_t masterActor)> onMasterSwitched;
  /// One property set by `sender`; a null value means removed.
  std::function<void(const std::string& key, const Value& value, std::int32_t sender)> onRoomPropertyChanged;
  /// Any other refused request.
  std::function<void(MessageId operation, ErrorCode, const std::string& message)> onOperationFailed;
  std::function<void(const NetworkObjectInfo&)> onInstantiate;
  /// `viewId` is the object's first view id; sender 0 is the room cleaning up.
  std::function<void(std::int32_t viewId, std::int32_t sender)> onDestroy;
  std::function<void(std::int32_t viewId, std::int32_t owner, std::int32_t sender)> onOwnershipChanged;
  std::function<void(std::int32_t viewId, const std::string& method, const ValueArray& args, std::int32_t sender)>
      onCall;
  std::function<void(std::uint8_t code, const Value& payload, std::int32_t sender)> onEvent;
  /// A transform state of the view's object, as its controller sent it (the server checked that).
  std::function<void(std::int32_t viewId, std::uint32_t sequence, const std::vector<TransformSample>& samples,
                     std::int32_t sender)>
      onTransform;
};

/// The room service's client: one connection to the master server, one room at a time on the
/// game server the master names, or offline mode with the one-member room made locally. The
/// move to a room's game server is the client's own affair: the callbacks and states are those
/// of a single connection. Nothing happens on another thread: Service() pumps the connections
/// and dispatches callbacks on the caller's thread.
class NetworkClient {
 public:
  /// View ids per actor: actor a allocates a*kViewIdsPerActor + 1 up.
  static constexpr std::int32_t kViewIdsPerActor = net::kViewIdsPerActor;
  /// The offline room's name.
  static constexpr const char* kOfflineRoomName = "Offline";

  NetworkClient();
  ~NetworkClient();
  NetworkClient(const NetworkClient&) = delete;
  NetworkClient& operator=(const NetworkClient&) = delete;

  NetworkCallbacks& callbacks() { return callbacks_; }
  /// The numbers calls name their methods by; the World's receivers fill it as they register.
  MethodTable& methods() { return methods_; }

  /// Starts connecting; false (and a log line) for a bad address or while not disconnected.
  bool Connect(const ConnectSettings& settings);
  /// Leaves the server (or offline mode's room) at once; onDisconnected follows in Service().
  void Disconnect();
  /// On: any connection is dropped quietly, then onConnected runs at once. Off: the offline
  /// room is left (its objects destroyed) and the client is disconnected.
  void SetOfflineMode(bool on);
  bool IsOfflineMode() const { return offline_; }
  void SetNickName(std::string nickName) { settings_.nickName = std::move(nickName); }

  bool JoinLobby();
  bool LeaveLobby();
  /// Asks for the full room list; the server answers only the filter "1".
  bool RequestRoomList(const std::string& filter = kAllRoomsFilter);
  /// Creates a room of a unique name and enters it as master. Offline: the room is made at once.
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  /// Joins if the server agrees: seat, open, password and the `expected` property values.
  bool JoinRoom(const std::string& name, const std::string& password = {}, const ValueMap& expected = {});
  bool LeaveRoom();
  /// Sets one custom property (null removes it); online the change arrives with the callback.
  bool SetRoomProperty(const std::string& key, Value value);

  /// Makes a network object with `viewCount` fresh view ids, here at once (onInstantiate runs
  /// inside this call) and on the others. Empty on failure.
  std::vector<std::int32_t> Instantiate(const std::string& templatePath, Vec3 position, float rotation,
                                        int viewCount = 1, ValueArray data = {}, bool isRoomObject = false);
  /// Destroys the object with that view, here at once and on the others.
  bool Destroy(std::int32_t viewId);
  bool TransferOwnership(std::int32_t viewId, std::int32_t newOwner);
  /// All runs onCall here at once, inside this call, then sends; Others never run here.
  bool Call(std::int32_t viewId, const std::string& method, CallTarget target, ValueArray args);
  /// Unreliable, to every member including this client (at once when offline), or with Others to
  /// the other members only.
  bool RaiseEvent(std::uint8_t code, Value payload, EventReceivers receivers = EventReceivers::All);

  /// Unreliable, to the others, in one message: the poses of objects this client controls, in
  /// rising view id order, each view once. Offline there is nobody to tell. False when not in a
  /// room, or when a view is not ours, out of order or twice (then nothing goes).
  bool SendTransforms(std::uint32_t sequence, const std::vector<ViewPose>& views);

  /// Pumps the connection and dispatches what arrived. Call once per frame. What it sends
  /// leaves at its end, a datagram per server; acknowledgements with nothing else to carry
  /// wait up to `kAckHoldUs` for the next message to that server, and go alone at the first
  /// Service() or Flush() after.
  void Service();
  /// Sends what is queued now, without reading the sockets: for a program that has just made
  /// calls and will Service() again when its sockets have traffic.
  void Flush();
  /// How long the acknowledgements of what a Service() read may wait to ride with a message,
  /// in microseconds: a little over a frame, or a call period of 50 a second.
  static constexpr std::int64_t kAckHoldUs = 25000;

  ClientState state() const { return state_; }
  bool InRoom() const { return state_ == ClientState::InRoom; }
  bool InLobby() const { return state_ == ClientState::InLobby; }
  const RoomInfo& room() const { return room_; }
  std::int32_t localActor() const { return localActor_; }
  /// Everything an object's ownership answer depends on, cheap to compare: an answer worked out
  /// under one stamp holds while the stamp stays the same.
  struct OwnershipStamp {
    ClientState state = ClientState::Disconnected;
    std::int32_t localActor = 0;
    std::int32_t masterActor = 0;
    std::uint64_t objectsVersion = 0;
    bool operator==(const OwnershipStamp&) const = default;
  };
  OwnershipStamp ownershipStamp() const { return {state_, localActor_, masterActor_, objectsVersion_}; }
  std::int32_t masterActor() const { return masterActor_; }
  bool IsMasterClient() const { return InRoom() && localActor_ == masterActor_; }
  /// Every member, this client included, by actor number.
  const std::vector<ActorInfo>& players() const { return players_; }
  const std::string& nickName() const { return settings_.nickName; }
  /// The last round-trip time to the server (the room's, in a room) in milliseconds; 0 offline.
  std::uint32_t roundTripMs() const;
  /// The sockets of its connections, the master's then the room server's (-1: none), so that a
  /// program driving many clients on one thread can wait on them all and Service() the ready ones.
  std::array<int, 2> sockets() const;
  /// The token this session says hello with.
  const std::string& sessionToken() const { return token_; }
  /// What this client sent and received since it was made (or `ResetTraffic`), by call,
  /// event and message kind, in frame bytes. Offline nothing is counted: nothing travels.
  const TrafficCounter& sentTraffic() const { return sent_; }
  const TrafficCounter& receivedTraffic() const { return received_; }
  /// Bytes ENet put on and took off the wire for this client, its headers, acknowledgements
  /// and resends included (the UDP and IP headers not).
  std::uint64_t wireBytesSent() const { return wireSent_; }
  std::uint64_t wireBytesReceived() const { return wireReceived_; }
  void ResetTraffic();
  /// The object that has this view, or null.
  const NetworkObjectInfo* FindObject(std::int32_t viewId) const;
  /// The owner of the view's object; for a room object (owner 0) the master.
  std::int32_t ControllerOf(std::int32_t viewId) const;

 private:
  template <class M>
  void Send(const M& message, std::uint8_t channel = kReliableChannel);
  /// Tallies a frame under its kind; a call under its method's name.
  template <class M>
  void Count(TrafficCounter& counter, const M& message, std::size_t bytes) const;
  /// False when there is no peer or ENet refused the packet.
  bool SendBytes(_ENetPeer* peer, const std::vector<std::uint8_t>& bytes, std::uint8_t channel);
  void TakeWireCounts(_ENetHost* host);
  void SendHello(_ENetPeer* peer);
  /// Pumps one host; false when a callback closed it.
  void Pump(_ENetHost*& host, bool isShard);
  /// Sends what `host` has queued through its batch, after pumping it when `read`.
  void SendThroughBatch(_ENetHost*& host, DatagramBatch& batch, bool isShard, bool read);
  /// Sends what the batch holds and lets the host's sends go at once from now on: the host is closing.
  static void ReleaseBatch(DatagramBatch& batch);
  void OnFrame(const std::uint8_t* data, std::size_t size);
  void OnTransportDisconnect(std::uint32_t data);
  void OnShardDisconnect(std::uint32_t data);
  void CloseHost();
  /// Leaves the room's game server: politely (a notice, no wait) or not at all.
  void CloseShard();
  /// Sends a create or join to the master and keeps it to repeat on the room's shard.
  bool SendRoomRequest(std::vector<std::uint8_t> frame);
  void Handle(MoveToShard&& m);
  void EnterRoom(RoomInfo room, std::int32_t localActor, std::int32_t masterActor, std::vector<ActorInfo> actors);
  void ClearRoom();
  bool RequireRoom(const char* what) const;
  bool CanControl(std::int32_t viewId) const;
  std::int32_t NextViewId();

  void Handle(Welcome&& m);
  void Handle(JoinedLobby&& m);
  void Handle(LeftLobby&& m);
  void Handle(RoomList&& m);
  void Handle(OperationFailed&& m);
  void Handle(JoinedRoom&& m);
  void Handle(LeftRoom&& m);
  void Handle(PlayerEntered&& m);
  void Handle(PlayerLeft&& m);
  void Handle(MasterSwitched&& m);
  void Handle(PropertyChanged&& m);
  void Handle(Instantiated&& m);
  void Handle(Destroyed&& m);
  void Handle(OwnershipChanged&& m);
  void Handle(CallDelivered&& m);
  void Handle(EventDelivered&& m);
  void Handle(TransformDelivered&& m);

  NetworkCallbacks callbacks_;
  MethodTable methods_;
  ConnectSettings settings_;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  // What each host sends in a Service() or Flush(), merged per server.
  std::unique_ptr<DatagramBatch> masterBatch_;
  std::unique_ptr<DatagramBatch> shardBatch_;
  // The room's game server, from the master's answer to a create or join until the room is left.
  _ENetHost* shardHost_ = nullptr;
  _ENetPeer* shardPeer_ = nullptr;
  bool shardUp_ = false;
  bool frameFromShard_ = false;
  std::vector<std::uint8_t> pendingRoomRequest_;
  std::string token_;
  ClientState state_ = ClientState::Disconnected;
  bool offline_ = false;
  bool transportUp_ = false;
  bool disconnectNoticePending_ = false;
  std::uint64_t malformed_ = 0;
  RoomInfo room_;
  std::int32_t localActor_ = 0;
  std::int32_t masterActor_ = 0;
  std::vector<ActorInfo> players_;
  // Keyed by each object's first view id, in creation order of keys.
  std::map<std::int32_t, NetworkObjectInfo> objects_;
  std::map<std::int32_t, std::int32_t> viewToObject_;
  std::uint64_t objectsVersion_ = 0;  // counts changes to the objects and their owners
  std::vector<std::int32_t> objectOrder_;
  std::int32_t nextViewSerial_ = 1;
  ByteWriter scratch_;
  TrafficCounter sent_;
  TrafficCounter received_;
  std::uint64_t wireSent_ = 0;
  std::uint64_t wireReceived_ = 0;
};

}  // namespace engine::net
