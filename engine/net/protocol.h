#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/value.h"

// The room service's message set, shared by roomserver and its client. Each message lists its
// fields once in Visit; message_codec.h turns that list into the encoder and the checked decoder.
// Message ids and enum members are append-only: a peer of the same protocol version must agree.
namespace engine::net {

/// Bumped whenever a message's fields change; a client of another version is refused.
constexpr std::uint32_t kProtocolVersion = 9;

/// ENet channels: everything but events and transform states goes reliable and ordered on 0;
/// those two go unreliable on 1.
constexpr std::uint8_t kReliableChannel = 0;
constexpr std::uint8_t kEventChannel = 1;
constexpr std::size_t kChannelCount = 2;

/// Largest frame either side accepts, in bytes; bigger frames are dropped as malformed.
constexpr std::size_t kMaxFrameBytes = 64 * 1024;
/// Longest application id, version, nick name, room name, property key or method name.
constexpr std::size_t kMaxNameBytes = 64;
/// Longest template path.
constexpr std::size_t kMaxPathBytes = 256;
/// Highest method number a call may name. A call names its method by number, 1 up, in the
/// order of the sorted names that both clients' receivers registered (the same build agrees),
/// or by name with the number 0.
constexpr std::uint32_t kMaxMethodId = 4096;

/// The lobby every client joins.
/// View ids per actor: actor a owns the ids a * kViewIdsPerActor + 1 to (a + 1) * kViewIdsPerActor - 1.
constexpr std::int32_t kViewIdsPerActor = 100000;
/// The highest actor number a room hands out, so that every actor's view ids fit in 32 bits.
constexpr std::int32_t kMaxActorNumber = 21000;
/// Whether `viewId` lies in the range of `actor`.
constexpr bool ViewIdBelongsTo(std::int32_t viewId, std::int32_t actor) {
  return actor > 0 && actor <= kMaxActorNumber && viewId > actor * kViewIdsPerActor &&
         viewId < (actor + 1) * kViewIdsPerActor;
}

constexpr const char* kLobbyName = "Lobby";
/// The only room-list filter the service answers: every visible room.
constexpr const char* kAllRoomsFilter = "1";

enum class MessageId : std::uint8_t {
  // client to server
  Hello = 1,
  JoinLobby = 2,
  LeaveLobby = 3,
  ListRooms = 4,
  CreateRoom = 5,
  JoinRoom = 6,
  LeaveRoom = 7,
  SetProperty = 8,
  Instantiate = 9,
  Destroy = 10,
  TransferOwnership = 11,
  Call = 12,
  RaiseEvent = 13,
  TransformState = 14,
  // server to client
  Welcome = 64,
  JoinedLobby = 65,
  LeftLobby = 66,
  RoomList = 67,
  OperationFailed = 68,
  JoinedRoom = 69,
  LeftRoom = 70,
  PlayerEntered = 71,
  PlayerLeft = 72,
  MasterSwitched = 73,
  PropertyChanged = 74,
  Instantiated = 75,
  Destroyed = 76,
  OwnershipChanged = 77,
  CallDelivered = 78,
  EventDelivered = 79,
  MoveToShard = 80,
  TransformDelivered = 81,
};

/// Who a remote call goes to. All: the sender runs it at once and the others get it; Others:
/// only the others; OthersBuffered: the others, and the room keeps it for later joiners.
enum class CallTarget : std::uint8_t { All = 0, Others = 1, OthersBuffered = 2 };
constexpr std::uint8_t EnumLimit(CallTarget) { return 2; }

/// Who an event reaches: every member, the sender too, or the others only.
enum class EventReceivers : std::uint8_t { All = 0, Others = 1 };
constexpr std::uint8_t EnumLimit(EventReceivers) { return 1; }

/// Why the server refused a request; each refusal has its own code.
enum class ErrorCode : std::uint8_t {
  InvalidRequest = 1,
  NotInLobby = 2,
  AlreadyInRoom = 3,
  NotInRoom = 4,
  RoomNameTaken = 5,
  RoomNotFound = 6,
  RoomFull = 7,
  RoomClosed = 8,
  WrongPassword = 9,
  PropertyMismatch = 10,
  BadFilter = 11,
  NotAllowed = 12,
  ViewIdInUse = 13,
  UnknownView = 14,
  /// Every game server is past its capacity; the text is "服务器已满".
  ServerFull = 15,
  /// The room's properties would pass their byte caps.
  PropertiesTooLarge = 16,
  /// The game server that holds the room could not be reached.
  ShardUnavailable = 17,
};
constexpr std::uint8_t EnumLimit(ErrorCode) { return 17; }

/// Encoded bytes of a room's lobby-listed properties, and of all its properties, at most.
constexpr std::size_t kMaxListedPropertyBytes = 8 * 1024;
constexpr std::size_t kMaxPropertyBytes = 32 * 1024;
/// The refusal text of a full service.
constexpr const char* kServerFullText = "服务器已满";

/// Why a connection ended. Sent by the server as ENet's disconnect data; the client reads 0
/// (no data) as a lost connection.
enum class DisconnectCause : std::uint32_t {
  ConnectionLost = 0,
  ClientDisconnect = 1,
  MaxConcurrentUsers = 2,
  UnknownApplication = 3,
  ProtocolMismatch = 4,
  ServerShutdown = 5,
  NoHello = 6,
  ConnectFailed = 7,
  BadHello = 8,
};

/// The cause as the game reads it ("maximum concurrent users reached", ...).
const char* DisconnectCauseText(DisconnectCause cause);

/// An actor of a room: its number (1 up, never reused in a room) and nick name.
struct ActorInfo {
  std::int32_t number = 0;
  std::string nickName;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("number", s.number);
    f("nickName", s.nickName);
  }
  bool operator==(const ActorInfo&) const = default;
};

/// A room as the lobby lists it. `properties` holds only the lobby-listed keys; a locked room
/// shows that it is locked, never its password.
struct RoomListEntry {
  std::string name;
  std::uint8_t playerCount = 0;
  std::uint8_t maxPlayers = 0;
  bool isOpen = true;
  bool isLocked = false;
  bool removed = false;
  ValueMap properties;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("name", s.name);
    f("playerCount", s.playerCount);
    f("maxPlayers", s.maxPlayers);
    f("isOpen", s.isOpen);
    f("isLocked", s.isLocked);
    f("removed", s.removed);
    f("properties", s.properties);
  }
};

/// A room as its members see it.
struct RoomInfo {
  std::string name;
  std::uint8_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool isLocked = false;
  ValueMap properties;
  std::vector<std::string> lobbyKeys;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("name", s.name);
    f("maxPlayers", s.maxPlayers);
    f("isOpen", s.isOpen);
    f("isVisible", s.isVisible);
    f("isLocked", s.isLocked);
    f("properties", s.properties);
    f("lobbyKeys", s.lobbyKeys);
  }
};

// ---- client to server ----

struct Hello {
  static constexpr MessageId kId = MessageId::Hello;
  std::uint32_t protocolVersion = kProtocolVersion;
  std::string appId;
  std::string appVersion;
  std::string nickName;
  /// The client's secret for this session: a returning client with the same token replaces
  /// its own ghost at once. Empty: no ghost is replaced.
  std::string sessionToken;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("protocolVersion", s.protocolVersion);
    f("appId", s.appId);
    f("appVersion", s.appVersion);
    f("nickName", s.nickName);
    f("sessionToken", s.sessionToken);
  }
};

struct JoinLobby {
  static constexpr MessageId kId = MessageId::JoinLobby;
  template <class S, class F>
  static void Visit(S&, F&) {}
};

struct LeaveLobby {
  static constexpr MessageId kId = MessageId::LeaveLobby;
  template <class S, class F>
  static void Visit(S&, F&) {}
};

struct ListRooms {
  static constexpr MessageId kId = MessageId::ListRooms;
  std::string filter = kAllRoomsFilter;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("filter", s.filter);
  }
};

struct CreateRoom {
  static constexpr MessageId kId = MessageId::CreateRoom;
  std::string name;
  std::uint8_t maxPlayers = 2;
  bool isOpen = true;
  bool isVisible = true;
  ValueMap properties;
  std::vector<std::string> lobbyKeys;
  std::string password;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("name", s.name);
    f("maxPlayers", s.maxPlayers);
    f("isOpen", s.isOpen);
    f("isVisible", s.isVisible);
    f("properties", s.properties);
    f("lobbyKeys", s.lobbyKeys);
    f("password", s.password);
  }
};

struct JoinRoom {
  static constexpr MessageId kId = MessageId::JoinRoom;
  std::string name;
  std::string password;
  /// Property values the room must hold for the join to pass ("Version", "GameStatus").
  ValueMap expected;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("name", s.name);
    f("password", s.password);
    f("expected", s.expected);
  }
};

struct LeaveRoom {
  static constexpr MessageId kId = MessageId::LeaveRoom;
  template <class S, class F>
  static void Visit(S&, F&) {}
};

/// Sets one custom property; a null value removes it.
struct SetProperty {
  static constexpr MessageId kId = MessageId::SetProperty;
  std::string key;
  Value value;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("key", s.key);
    f("value", s.value);
  }
};

struct Instantiate {
  static constexpr MessageId kId = MessageId::Instantiate;
  std::string templatePath;
  Vec3 position;
  /// Degrees about z.
  float rotation = 0;
  std::vector<std::int32_t> viewIds;
  ValueArray data;
  /// Owned by the room (actor 0, run by the master); only the master may make one.
  bool isRoomObject = false;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("templatePath", s.templatePath);
    f("position", s.position);
    f("rotation", s.rotation);
    f("viewIds", s.viewIds);
    f("data", s.data);
    f("isRoomObject", s.isRoomObject);
  }
};

/// Destroys the network object that owns `viewId`.
struct Destroy {
  static constexpr MessageId kId = MessageId::Destroy;
  std::int32_t viewId = 0;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("viewId", s.viewId);
  }
};

struct TransferOwnership {
  static constexpr MessageId kId = MessageId::TransferOwnership;
  std::int32_t viewId = 0;
  std::int32_t newOwner = 0;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("viewId", s.viewId);
    f("newOwner", s.newOwner);
  }
};

/// `methodId` names the method (see kMaxMethodId), with `method` empty; or 0, and `method`
/// is its name.
struct Call {
  static constexpr MessageId kId = MessageId::Call;
  std::int32_t viewId = 0;
  std::uint32_t methodId = 0;
  std::string method;
  CallTarget target = CallTarget::All;
  ValueArray args;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("viewId", s.viewId);
    f("methodId", s.methodId);
    f("method", s.method);
    f("target", s.target);
    f("args", s.args);
  }
};

struct RaiseEvent {
  static constexpr MessageId kId = MessageId::RaiseEvent;
  EventReceivers receivers = EventReceivers::All;
  std::uint8_t code = 0;
  Value payload;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("receivers", s.receivers);
    f("code", s.code);
    f("payload", s.payload);
  }
};

// ---- server to client; `sender` is always the actor the server saw send it ----

struct Welcome {
  static constexpr MessageId kId = MessageId::Welcome;
  std::uint32_t protocolVersion = kProtocolVersion;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("protocolVersion", s.protocolVersion);
  }
};

struct JoinedLobby {
  static constexpr MessageId kId = MessageId::JoinedLobby;
  template <class S, class F>
  static void Visit(S&, F&) {}
};

struct LeftLobby {
  static constexpr MessageId kId = MessageId::LeftLobby;
  template <class S, class F>
  static void Visit(S&, F&) {}
};

/// The full list (on lobby join and on request) or the changed rooms.
struct RoomList {
  static constexpr MessageId kId = MessageId::RoomList;
  bool isFullList = false;
  std::vector<RoomListEntry> entries;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("isFullList", s.isFullList);
    f("entries", s.entries);
  }
};

struct OperationFailed {
  static constexpr MessageId kId = MessageId::OperationFailed;
  /// The request's message id.
  std::uint8_t operation = 0;
  ErrorCode code = ErrorCode::InvalidRequest;
  std::string message;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("operation", s.operation);
    f("code", s.code);
    f("message", s.message);
  }
};

/// Answers a create or a join; the room's buffer follows, then live traffic.
struct JoinedRoom {
  static constexpr MessageId kId = MessageId::JoinedRoom;
  RoomInfo room;
  std::int32_t localActor = 0;
  std::int32_t masterActor = 0;
  std::vector<ActorInfo> actors;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("room", s.room);
    f("localActor", s.localActor);
    f("masterActor", s.masterActor);
    f("actors", s.actors);
  }
};

struct LeftRoom {
  static constexpr MessageId kId = MessageId::LeftRoom;
  template <class S, class F>
  static void Visit(S&, F&) {}
};

struct PlayerEntered {
  static constexpr MessageId kId = MessageId::PlayerEntered;
  ActorInfo actor;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("actor", s.actor);
  }
};

struct PlayerLeft {
  static constexpr MessageId kId = MessageId::PlayerLeft;
  std::int32_t actor = 0;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("actor", s.actor);
  }
};

struct MasterSwitched {
  static constexpr MessageId kId = MessageId::MasterSwitched;
  std::int32_t masterActor = 0;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("masterActor", s.masterActor);
  }
};

struct PropertyChanged {
  static constexpr MessageId kId = MessageId::PropertyChanged;
  std::int32_t sender = 0;
  std::string key;
  Value value;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("sender", s.sender);
    f("key", s.key);
    f("value", s.value);
  }
};

struct Instantiated {
  static constexpr MessageId kId = MessageId::Instantiated;
  std::int32_t sender = 0;
  /// 0 for a room object.
  std::int32_t owner = 0;
  std::string templatePath;
  Vec3 position;
  float rotation = 0;
  std::vector<std::int32_t> viewIds;
  ValueArray data;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("sender", s.sender);
    f("owner", s.owner);
    f("templatePath", s.templatePath);
    f("position", s.position);
    f("rotation", s.rotation);
    f("viewIds", s.viewIds);
    f("data", s.data);
  }
};

/// `sender` 0: the server removed a leaver's object.
struct Destroyed {
  static constexpr MessageId kId = MessageId::Destroyed;
  std::int32_t sender = 0;
  std::int32_t viewId = 0;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("sender", s.sender);
    f("viewId", s.viewId);
  }
};

struct OwnershipChanged {
  static constexpr MessageId kId = MessageId::OwnershipChanged;
  std::int32_t sender = 0;
  std::int32_t viewId = 0;
  std::int32_t owner = 0;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("sender", s.sender);
    f("viewId", s.viewId);
    f("owner", s.owner);
  }
};

/// The method as the sender named it: by number or by name (see Call).
struct CallDelivered {
  static constexpr MessageId kId = MessageId::CallDelivered;
  std::int32_t sender = 0;
  std::int32_t viewId = 0;
  std::uint32_t methodId = 0;
  std::string method;
  ValueArray args;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("sender", s.sender);
    f("viewId", s.viewId);
    f("methodId", s.methodId);
    f("method", s.method);
    f("args", s.args);
  }
};

struct EventDelivered {
  static constexpr MessageId kId = MessageId::EventDelivered;
  std::int32_t sender = 0;
  std::uint8_t code = 0;
  Value payload;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("sender", s.sender);
    f("code", s.code);
    f("payload", s.payload);
  }
};

/// Answers a create or a join on the master: the room lives on the game server at `host`
/// (empty: the master's own address) and `port`; the client repeats its request there.
struct MoveToShard {
  static constexpr MessageId kId = MessageId::MoveToShard;
  std::string host;
  std::uint32_t port = 0;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("host", s.host);
    f("port", s.port);
  }
};

/// The pose of one object of a transform stream: local position, velocity (zero for the
/// listed children), rotation about z in degrees and local scale. `falls`: the body is in free
/// fall, its velocity gaining its template's gravity every step, so that a copy coasts along
/// the same curve.
struct TransformSample {
  Vec3 position;
  Vec2 velocity;
  float rotation = 0;
  Vec3 scale{1, 1, 1};
  bool falls = false;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("position", s.position);
    f("velocity", s.velocity);
    f("rotation", s.rotation);
    f("scale", s.scale);
    f("falls", s.falls);
  }
  bool operator==(const TransformSample&) const = default;
};

/// The pose of one object in a batch: its root first, then the listed children.
struct ViewPose {
  std::int32_t viewId = 0;
  std::vector<TransformSample> samples;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("viewId", s.viewId);
    f("samples", s.samples);
  }
  bool operator==(const ViewPose&) const = default;
};

/// Unreliable: the owner's poses of the objects it changed since its last send, one view at
/// most once, in rising view id order (the ids travel as differences). `sequence` rises with
/// every batch the owner sends, so that a late one can be told. The server relays only the
/// views the sender controls.
struct TransformState {
  static constexpr MessageId kId = MessageId::TransformState;
  std::uint32_t sequence = 0;
  std::vector<ViewPose> views;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("sequence", s.sequence);
    f("views", s.views);
  }
};

struct TransformDelivered {
  static constexpr MessageId kId = MessageId::TransformDelivered;
  std::int32_t sender = 0;
  std::uint32_t sequence = 0;
  std::vector<ViewPose> views;
  template <class S, class F>
  static void Visit(S& s, F& f) {
    f("sender", s.sender);
    f("sequence", s.sequence);
    f("views", s.views);
  }
};

template <class... M>
struct MessageList {};

/// What the server accepts; anything else from a client is malformed.
using ClientMessages = MessageList<Hello, JoinLobby, LeaveLobby, ListRooms, CreateRoom, JoinRoom,
                                   LeaveRoom, SetProperty, Instantiate, Destroy, TransferOwnership,
                                   Call, RaiseEvent, TransformState>;
/// What the client accepts.
using ServerMessages =
    MessageList<Welcome, JoinedLobby, LeftLobby, RoomList, OperationFailed, JoinedRoom, LeftRoom,
                PlayerEntered, PlayerLeft, MasterSwitched, PropertyChanged, Instantiated, Destroyed,
                OwnershipChanged, CallDelivered, EventDelivered, MoveToShard, TransformDelivered>;

}  // namespace engine::net
