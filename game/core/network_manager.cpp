/*
 * Drives the network connection from offline play or a server through lobby and room, and plays
 * the broadcast events of a room. Service callbacks advance the connection, while the static
 * operations check its state before asking the client for the next step. Each SyncCreate method
 * plays its event here at once when it can, then queues it in the frame's batch or raises it
 * singly; the EventCreate methods decode what arrives and end in the same Show or Play methods.
 * Awake must run before the rest, as it binds the instance and installs the callbacks.
 */
#include "game/core/network_manager.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/app_info.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/expr/numeric_cast.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/core_types.h"
#include "game/core/entity_link.h"
#include "game/core/event_batch.h"
#include "game/core/event_payload.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/core/tool_manager.h"
#include "game/core/uuid.h"
#include "game/core/uuid_index.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_damage_info.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace net = engine::net;
using engine::GameObject;

namespace {

constexpr const char* kOfflineRoom = "Offline";

void Prompt(const std::string& message, UIManager::PromptCallback callback = {}) {
  UIManager::OpenPromptMenu(PromptType::Prompt, message, {}, std::move(callback));
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

const char* ServerName(NetworkServer s) { return s == NetworkServer::China ? "China" : "Offline"; }

}  // namespace

// ---- lifecycle ----

void NetworkManager::Awake() {
  // Binding comes first so that `instance` already finds this manager while the services and
  // callbacks below are set up.
  BoundManager<NetworkManager>::Awake();
  CurServer = NetworkServer::Offline;
  AddCoreServices(world());
  NetworkServiceOf(world()).RegisterRemoteCalls<UUID>();
  // Registered at once rather than in Start: the title screen may switch offline mode on in
  // the frame the manager is made.
  RegisterCallbacks();
}

void NetworkManager::Start() { networkStatus = ComputeStatus(); }

// A named type rather than a lambda, so that LocalEventReceiver can recognise it inside the
// std::function and take the manager out of it.
struct NetworkManager::EventReceiver {
  engine::Handle<NetworkManager> self;
  // Every receiver sees every event and keeps to its own code, in the order of the codes.
  void operator()(std::uint8_t code, const net::Value& payload, std::int32_t) const {
    using Receiver = void (NetworkManager::*)(std::uint8_t, const net::Value&);
    // The handle is resolved again before each receiver, because playing an event may run code
    // that destroys the manager.
    for (Receiver r : {&NetworkManager::EventCreateUIDamageInfo, &NetworkManager::EventCreateSound,
                       &NetworkManager::EventCreateEffect, &NetworkManager::EventCreateParticle,
                       &NetworkManager::EventCreateCameraImpulse, &NetworkManager::EventCreateUIDamageInfos,
                       &NetworkManager::EventCreateSounds, &NetworkManager::EventCreateEffects})
      if (NetworkManager* m = self.Get()) (m->*r)(code, payload);
  }
};

void NetworkManager::OnEnable() { NetworkServiceOf(world()).callbacks().onEvent = EventReceiver{HandleAs<NetworkManager>()}; }

// Gives the manager that would handle an event raised now, or null outside a room, while the
// manager is disabled, or when something else has been installed as the event callback. The
// SyncCreate methods may play an event directly only when this is not null; otherwise they would
// show something this client's receiver would not.
NetworkManager* NetworkManager::LocalEventReceiver() {
  auto* service = net::NetworkService::Current();
  if (!service || !service->client().InRoom()) return nullptr;
  const auto* receiver = service->callbacks().onEvent.target<EventReceiver>();
  return receiver ? receiver->self.Get() : nullptr;
}

void NetworkManager::OnDisable() {
  // Only the event callback goes; the connection callbacks stay, so a disabled manager still
  // follows joins and disconnects.
  if (auto* service = world().FindService<net::NetworkService>()) service->callbacks().onEvent = {};
}

void NetworkManager::OnDestroy() {
  // FindService is used here instead of NetworkServiceOf, so a World whose service is already gone
  // is tolerated during teardown.
  if (auto* service = world().FindService<net::NetworkService>()) service->callbacks() = {};
  BoundManager<NetworkManager>::OnDestroy();
}

void NetworkManager::FixedUpdate() { networkStatus = ComputeStatus(); }

net::NetworkClient* NetworkManager::Client() const {
  auto* service = world().FindService<net::NetworkService>();
  return service ? &service->client() : nullptr;
}

// Offline mode is tested before the client state, so the offline room reports Offline and not
// Room. JoinRoom and LeaveRoom therefore refuse while playing offline. Code that needs to know
// about any room, the offline one included, asks the client's InRoom instead.
NetworkStatus NetworkManager::ComputeStatus() const {
  const net::NetworkClient* c = Client();
  if (!c || c->IsOfflineMode()) return NetworkStatus::Offline;
  switch (c->state()) {
    case net::ClientState::Disconnected:
    // A connection still being made counts as Offline until the server has accepted it.
    case net::ClientState::Connecting: return NetworkStatus::Offline;
    case net::ClientState::InLobby: return NetworkStatus::Lobby;
    case net::ClientState::InRoom: return NetworkStatus::Room;
    case net::ClientState::Connected: return NetworkStatus::Server;
  }
  return NetworkStatus::Offline;
}

void NetworkManager::RegisterCallbacks() {
  auto& cb = NetworkServiceOf(world()).callbacks();
  // The callbacks live in the service and may outlast this component, so each one holds a handle
  // and does nothing once it no longer resolves. The event callback is not among them; OnEnable
  // and OnDisable manage that one.
  const engine::Handle<NetworkManager> self = HandleAs<NetworkManager>();
  cb.onConnected = [self] {
    if (auto* m = self.Get()) m->OnConnected();
  };
  cb.onDisconnected = [self](net::DisconnectCause cause) {
    if (auto* m = self.Get()) m->OnDisconnected(cause);
  };
  cb.onJoinedLobby = [self] {
    if (auto* m = self.Get()) m->OnJoinedLobby();
  };
  cb.onLeftLobby = [self] {
    if (auto* m = self.Get()) m->OnLeftLobby();
  };
  cb.onRoomListUpdate = [self](const std::vector<net::RoomListEntry>& entries, bool full) {
    if (auto* m = self.Get()) m->OnRoomListUpdate(entries, full);
  };
  cb.onJoinedRoom = [self] {
    if (auto* m = self.Get()) m->OnJoinedRoom();
  };
  cb.onJoinFailed = [self](net::ErrorCode code, const std::string& message) {
    if (auto* m = self.Get()) m->OnJoinFailed(code, message);
  };
  cb.onPlayerLeft = [self](const net::ActorInfo& actor) {
    if (auto* m = self.Get()) m->OnPlayerLeft(actor);
  };
  cb.onInstantiate = [self](const net::NetworkObjectInfo& info) {
    if (auto* m = self.Get()) m->OnInstantiate(info);
  };
}

// ---- service callbacks ----

void NetworkManager::OnConnected() {
  net::NetworkClient& c = *Client();
  engine::LogInfo("连接成功");
  engine::LogInfo("{}", TrueFalse(c.IsOfflineMode()));
  // Offline play has no lobby step: it enters its own room directly, and OnJoinedRoom then runs as
  // it does online. On a server the lobby comes first, and the player picks a room there.
  if (c.IsOfflineMode()) {
    c.JoinRoom(kOfflineRoom);
  } else {
    c.JoinLobby();
  }
}

void NetworkManager::OnJoinedLobby() {
  net::NetworkClient& c = *Client();
  engine::LogInfo("进入大厅成功");
  engine::LogInfo("是否连接大厅: {}", TrueFalse(c.InLobby()));
  engine::LogInfo("是否连接房间: {}", TrueFalse(c.InRoom()));
  // Rooms from an earlier visit to the lobby may no longer exist, so the list starts empty and is
  // requested anew.
  rooms.clear();
  c.RequestRoomList(net::kAllRoomsFilter);
}

void NetworkManager::OnLeftLobby() {
  engine::LogInfo("离开游戏大厅");
  rooms.clear();
}

void NetworkManager::OnRoomListUpdate(const std::vector<net::RoomListEntry>& entries, bool isFullList) {
  // A full list is the whole truth: rooms it does not name are gone.
  if (isFullList) rooms.clear();
  // Entries are applied in order, so the last one for a name wins. With A and B listed, a partial
  // update naming A with 0 players and C with 1 leaves B and C; the same update as a full list
  // leaves C alone.
  for (const net::RoomListEntry& e : entries) {
    if (e.playerCount == 0 || e.removed) {
      rooms.erase(e.name);
    } else {
      rooms.insert_or_assign(e.name, e);
    }
  }
  engine::LogInfo("刷新房间列表");
  engine::LogInfo("{}", rooms.size());
}

void NetworkManager::OnDisconnected(net::DisconnectCause cause) {
  engine::LogInfo("断开连接");
  net::NetworkClient& c = *Client();
  // A full server sends the player to offline mode whatever CurServer says. This path returns
  // early, so playerMain is kept, unlike in the other cases.
  if (cause == net::DisconnectCause::MaxConcurrentUsers) {
    c.SetOfflineMode(true);
    StartRoutine(CCUMaxTip());
    return;
  }
  playerMain = {};
  // CurServer was set before the disconnect, so Offline here means the player asked to leave the
  // server. After a connection lost under China the client stays disconnected until another
  // connect is requested.
  if (CurServer == NetworkServer::Offline) {
    engine::LogInfo("离线模式重新进入服务器");
    c.SetOfflineMode(true);
  }
}

void NetworkManager::OnJoinedRoom() {
  // Joining the offline room is part of starting up, so it gets no message.
  if (CurServer != NetworkServer::Offline) Prompt("你成功加入了这个房间!");
  engine::LogInfo("进入房间");
  PlayerJoinRoom();
  if (net::NetworkClient* c = Client()) c->SetNickName(profileId);
}

void NetworkManager::OnJoinFailed(net::ErrorCode code, const std::string& message) {
  // A wrong password has its own message because the player can correct it; other causes share a
  // general one, and the code and text go to the log.
  Prompt(code == net::ErrorCode::WrongPassword ? "房间密码有误!" : "加入房间失败, 请重试!");
  engine::LogError("Failed to join room. ReturnCode: {} Message: {}", int(code), message);
}

void NetworkManager::OnPlayerLeft(const net::ActorInfo& actor) {
  engine::LogInfo("玩家 {} 离开了房间", actor.nickName);
}

engine::Routine NetworkManager::CCUMaxTip() {
  co_await engine::WaitForSeconds{0.25f};
  // The manager is looked up after the wait, since it may have been destroyed in that quarter of a
  // second.
  NetworkManager* m = instance();
  engine::LogInfo("当前模式: {}", ServerName(m ? m->CurServer : NetworkServer::Offline));
  Prompt("当前在线模式中已达到人数上限 (20/20), 无法进入在线模式, 请切换至离线模式进行游玩");
}

// ---- operations ----

GameObject* NetworkManager::GetMinePlayer() {
  // An object marked for destruction can still resolve through its handle, so it is filtered out
  // here and callers don't start work on a character that is about to vanish.
  NetworkManager* m = instance();
  GameObject* p = m ? m->playerMain.Get() : nullptr;
  return p && !p->isDestroyPending() ? p : nullptr;
}

void NetworkManager::SetMinePlayer(GameObject* player) {
  if (NetworkManager* m = instance()) m->playerMain = player ? player->handle() : engine::Handle<GameObject>();
}

// Copies the pointers into a list of its own, so the caller can loop over it while spawning or
// removing players. They are raw pointers and should not be kept beyond immediate use.
std::vector<GameObject*> NetworkManager::GetPlayers() {
  std::vector<GameObject*> out;
  ForEachPlayer([&out](GameObject& o) { out.push_back(&o); });
  return out;
}

// Returns the value stored at the last physics step, which may lag behind the client. The
// operations below call ComputeStatus instead, so that they decide on the current state.
NetworkStatus NetworkManager::GetNetworkStatus() {
  NetworkManager* m = instance();
  return m ? m->networkStatus : NetworkStatus::Offline;
}

// Points at the live map, which the list callbacks change; copy what must outlast the next update.
const std::map<std::string, net::RoomListEntry>* NetworkManager::GetRooms() {
  NetworkManager* m = instance();
  return m ? &m->rooms : nullptr;
}

bool NetworkManager::IsMasterClient() {
  NetworkManager* m = instance();
  net::NetworkClient* c = m ? m->Client() : nullptr;
  return c && c->IsMasterClient();
}

net::NetworkView* NetworkManager::GetMineView() {
  GameObject* mine = GetMinePlayer();
  return mine ? mine->TryGet<net::NetworkView>() : nullptr;
}

bool NetworkManager::IsOwnedHere(const GameObject& object) {
  const auto* view = object.TryGet<net::NetworkView>();
  return view && view->isMine();
}

void NetworkManager::StartOfflineMode() {
  if (NetworkManager* m = instance()) m->Client()->SetOfflineMode(true);
}

void NetworkManager::ConnectToOffline() {
  NetworkManager* m = instance();
  if (!m) return;
  // Must be set before disconnecting: OnDisconnected reads it to decide whether to go on in
  // offline mode.
  m->CurServer = NetworkServer::Offline;
  m->Client()->Disconnect();
}

void NetworkManager::Connect(const std::string& appId, const std::string& host) {
  net::NetworkClient& c = *Client();
  // Offline mode is switched off before the settings are used, so that the client makes a real
  // connection.
  c.SetOfflineMode(false);
  net::ConnectSettings s;
  s.host = host;
  s.port = settings.port;
  s.appId = appId;
  s.appVersion = std::string(engine::kAppVersion);
  s.nickName = profileId;
  // A false result means the attempt could not even begin. Later failures arrive through
  // OnDisconnected.
  if (!c.Connect(s)) engine::LogError("[net] cannot connect to {}:{}", host, settings.port);
}

void NetworkManager::ConnectToChina() {
  NetworkManager* m = instance();
  if (!m) return;
  m->CurServer = NetworkServer::China;
  m->Connect(m->settings.chinaAppId, m->settings.chinaHost);
}

void NetworkManager::ConnectToGlobal() {
  NetworkManager* m = instance();
  if (!m) return;
  m->Connect(m->settings.globalAppId, m->settings.globalHost);
}

void NetworkManager::JoinLobby() {
  NetworkManager* m = instance();
  if (!m) return;
  const NetworkStatus status = m->ComputeStatus();
  if (status == NetworkStatus::Lobby) return;  // already there: the leave prompt's answer lands here
  // Only a client on the server but in neither lobby nor room can enter the lobby; offline and in
  // a room the player gets a message.
  if (status != NetworkStatus::Server) {
    Prompt("当前状态无法加入大厅!");
    return;
  }
  m->Client()->JoinLobby();
}

void NetworkManager::UpdateRoomList() {
  NetworkManager* m = instance();
  // Outside the lobby the request is dropped without a message, unlike the joins, so a screen may
  // call this at any time.
  if (m && m->ComputeStatus() == NetworkStatus::Lobby) m->Client()->RequestRoomList(net::kAllRoomsFilter);
}

// Creates a room or joins a listed one, from the lobby only. The result comes later through
// OnJoinedRoom or OnJoinFailed, so returning from here does not mean the player is inside.
void NetworkManager::JoinRoom(const std::string& roomName, const std::string& roomPaw, bool isCreate) {
  NetworkManager* m = instance();
  if (!m) return;
  const NetworkStatus status = m->ComputeStatus();
  if (status == NetworkStatus::Room) {
    Prompt("你当前处于一个房间中, 无法加入其他房间!");
    return;
  }
  if (status != NetworkStatus::Lobby) {
    Prompt("当前状态无法加入房间!");
    return;
  }
  net::NetworkClient& c = *m->Client();
  const std::string version(engine::kAppVersion);
  if (isCreate) {
    // The password stays with the server, which checks it at every join; the lobby lists
    // only that the room is locked. A taken name is refused, never joined.
    net::RoomOptions options;
    options.maxPlayers = 2;
    options.isOpen = true;
    options.isVisible = true;
    options.password = roomPaw;
    options.properties = {{"GameMode", net::Value("大厅")}, {"GameStatus", net::Value("Lobby")},
                          {"Version", net::Value(version)}};
    // These keys make the three properties visible in the lobby list; the status and version are
    // also what a join below expects to match.
    options.lobbyKeys = {"GameMode", "GameStatus", "Version"};
    c.CreateRoom(roomName, options);
    return;
  }
  auto it = m->rooms.find(roomName);
  // The room may have closed since the list was drawn; the request is then dropped without a
  // message.
  if (it == m->rooms.end()) return;
  // A missing password is answered here and saves a trip to the server. A wrong one can't be
  // recognised locally and comes back through OnJoinFailed.
  if (it->second.isLocked && roomPaw.empty()) {
    Prompt("房间密码有误!");
    return;
  }
  // The server admits only a room of this version that is still in the hub.
  const net::ValueMap expected{{"GameStatus", net::Value("Lobby")}, {"Version", net::Value(version)}};
  // A password typed for an open room is replaced by an empty one.
  c.JoinRoom(roomName, it->second.isLocked ? roomPaw : std::string(), expected);
}

engine::Routine NetworkManager::LeaveRoom() {
  NetworkManager* m = instance();
  if (!m || m->ComputeStatus() != NetworkStatus::Room) {
    Prompt("你未处于房间中, 无法退出房间!");
    co_return;
  }
  // The name is copied before leaving, because the client's room data no longer describes this
  // room afterwards and the message still needs it.
  const std::string name = m->Client()->room().name;
  m->Client()->LeaveRoom();
  co_await engine::WaitRealtime{0.25f};
  // The answer itself is ignored: closing the prompt in either way leads to the lobby. If the
  // client has already entered it by then, JoinLobby returns quietly.
  Prompt("你离开了" + name, [](bool) { JoinLobby(); });
}

// Takes the whole room back to the hub: room properties first, then the run state, then the
// transition and the scene. Setting GameStatus back to "Lobby" also lets new players in again,
// since JoinRoom expects that value.
engine::Routine NetworkManager::BackLobby() {
  UpdateRoomProperties("GameStatus", net::Value("Lobby"));
  UpdateRoomProperties("GameMode", net::Value("大厅"));
  auto& run = CoeffManager::statics();
  run.isStart = false;
  run.TimeInSeconds = 0;
  // Sent to the others only, because this client plays its own transition on the next line.
  // Sending before the wait lets the screens cover at about the same time.
  if (net::NetworkView* view = GetMineView()) view->RPC("SyncPlayTransition", net::CallTarget::Others, std::string());
  if (TransitionMenuHandler* menu = UIManager::GetTransitionMenu()) co_await TransitionMenuHandler::PlayArrowStart(menu->HandleAs<TransitionMenuHandler>());
  // The load waits for the transition to finish, so the change of scene happens behind it. Without
  // a menu it starts at once.
  SceneLoadManager::OnLoadScene(SceneLoadManager::GetSceneData("WrenfieldScene"), true);
}

void NetworkManager::UpdateRoomProperties(const std::string& key, net::Value value) {
  NetworkManager* m = instance();
  net::NetworkClient* c = m ? m->Client() : nullptr;
  // Tests InRoom rather than the status, so that properties are also set in the offline room,
  // where the status reads Offline.
  if (c && c->InRoom()) c->SetRoomProperty(key, std::move(value));
}

void NetworkManager::PlayerJoinRoom() {
  // The character is reloaded before a scene is chosen, and this happens even when no first scene
  // is configured.
  CharactersManager::ReloadCharacter();
  const SceneData* first = SceneLoadManager::GetFirstLoadScene();
  if (!first) return;
  // With no scene loaded yet, the first one is loaded. Otherwise the player is moved to that
  // scene's location without a load, as after entering a room from the hub.
  if (!SceneLoadManager::GetCurrentScene()) {
    SceneLoadManager::OnLoadScene(first, false);
  } else {
    SceneLoadManager::SetPlayerLocation(*first);
  }
}

// ---- development spawners ----

void NetworkManager::CreateBoss() { SpawnAtMinePlayer("Entity/Enemy/Entity_BOSS1"); }

void NetworkManager::CreateEntity(const std::string& name) { SpawnAtMinePlayer("Entity/Enemy/" + name); }

void NetworkManager::SpawnAtMinePlayer(const std::string& templatePath) {
  GameObject* mine = GetMinePlayer();
  if (!mine) {
    engine::LogWarning("[net] no local character to spawn {} at", templatePath);
    return;
  }
  // The position is copied before spawning, so nothing the new object does on creation can change
  // where it is placed.
  const engine::Vec3 at = mine->Position();
  GameObject* spawned = GetNetworkObject(templatePath);
  if (!spawned) return;
  spawned->SetPosition(at);
  if (auto* entity = spawned->TryGet<EntityLink>()) {
    // The level is set first so that InitializeEntity runs with it already in place. The
    // fractional part of EnemyLevel is cut off: 3.9 gives level 3.
    entity->SetEntityLevel(engine::expr::TruncateToInt32(CoeffManager::statics().EnemyLevel));
    entity->InitializeEntity();
  }
}

// ---- pools ----

GameObject* NetworkManager::GetNetworkObject(std::string_view templatePath) {
  NetworkManager* m = instance();
  // The pool gets the manager as well as the World here, while GetObject below passes the World
  // alone: networked objects need the network, local ones don't.
  return m ? m->objectPool.GetNetworkObject(m->world(), *m, templatePath) : nullptr;
}

GameObject* NetworkManager::GetObject(std::string_view templatePath) {
  NetworkManager* m = instance();
  return m ? m->objectPool.GetObject(m->world(), templatePath) : nullptr;
}

void NetworkManager::PushObject(GameObject& object) {
  if (NetworkManager* m = instance()) m->objectPool.PushObject(object);
}

namespace {
// The manager of the current World when it is in a room, where networked objects can be made.
NetworkManager* InRoomManager() {
  NetworkManager* m = NetworkManager::instance();
  // Asks the client directly, so the offline room counts as a room here.
  const auto* service = m ? m->world().FindService<net::NetworkService>() : nullptr;
  return service && service->client().InRoom() ? m : nullptr;
}
}  // namespace

std::size_t NetworkManager::ReservePool(std::string_view templatePath, std::size_t count) {
  NetworkManager* m = InRoomManager();
  if (!m || count == 0) return 0;
  m->objectPool.Reserve(m->world(), *m, templatePath, count);
  // Reports the number requested; 0 tells the caller that nothing was reserved and that it has
  // nothing to release.
  return count;
}

std::size_t NetworkManager::GrowPool(std::string_view templatePath, float share, std::size_t atLeast) {
  NetworkManager* m = InRoomManager();
  return m ? m->objectPool.Grow(m->world(), *m, templatePath, share, atLeast) : 0;
}

std::size_t NetworkManager::GrowLocalPools(float share) {
  NetworkManager* m = instance();
  // Local objects need no room, so unlike GrowPool this works wherever a manager exists.
  return m ? m->objectPool.GrowLocal(m->world(), share) : 0;
}

void NetworkManager::ReleasePool(std::string_view templatePath, std::size_t count) {
  if (NetworkManager* m = instance()) m->objectPool.Release(templatePath, count);
}

void NetworkManager::ClearPool() {
  if (NetworkManager* m = instance()) m->objectPool.ClearPool(m->world(), m);
}

bool NetworkManager::IsFromMaster(std::int32_t sender) {
  NetworkManager* m = instance();
  net::NetworkClient* c = m ? m->Client() : nullptr;
  // The master is looked up on each call because it can change when a player leaves. Outside a
  // room no sender qualifies.
  return c && c->InRoom() && sender == c->masterActor();
}

void NetworkManager::ReceiveClearPool(std::int32_t sender) {
  // Any actor in the room can send this call, but the pool is shared state, so only the master's
  // request is obeyed.
  if (!IsFromMaster(sender)) {
    engine::LogWarning("[net] SyncClearPool from actor {}, not the master: dropped", sender);
    return;
  }
  ClearPool();
}

GameObject* NetworkManager::InstantiatePooled(std::string_view templatePath, engine::Vec3 position) {
  // The mark tells the other clients to keep their copy hidden until it is shown.
  return NetworkServiceOf(world()).Instantiate(std::string(templatePath), position, 0, {net::Value(true)});
}

bool NetworkManager::OwnsView(const GameObject& object) const {
  const auto* view = object.TryGet<net::NetworkView>();
  return view && view->isMine();
}

// Not the opposite of OwnsView: an object without a network view gives false in both, as it
// belongs to no client.
bool NetworkManager::OwnedElsewhere(const GameObject& object) const {
  const auto* view = object.TryGet<net::NetworkView>();
  return view && !view->isMine();
}

void NetworkManager::DestroyNetworked(GameObject& object) { DestroyNetworkObject(world(), object); }

void NetworkManager::OnInstantiate(const net::NetworkObjectInfo& info) {
  if (info.viewIds.empty()) return;
  // The first view id identifies the object, and the lookup can fail if the object is already
  // gone.
  net::NetworkView* view = NetworkServiceOf(world()).FindView(info.viewIds.front());
  if (!view) return;
  // A pooled copy of another client's object stays hidden until its owner shows it.
  const bool pooled = !info.data.empty() && info.data.front() == net::Value(true);
  // InstantiatePooled sends true as the first data value. The owner's own copy is left alone,
  // because the owner decides when to show it; on other clients the whole object is hidden from
  // its root.
  if (pooled && !view->isMine()) view->gameObject().Root().SetActive(false);
}

// ---- broadcast events ----

namespace {

// An event the sender played already goes to the others only; one it did not goes to everyone.
void Raise(std::uint8_t code, net::ValueArray payload, bool playedHere = false) {
  // Without a network service the event is silently dropped.
  if (auto* s = net::NetworkService::Current())
    s->client().RaiseEvent(code, net::Value(std::move(payload)),
                           playedHere ? net::EventReceivers::Others : net::EventReceivers::All);
}

// Offline nobody else hears an event, so one played here needs no payload at all.
bool Offline() {
  auto* s = net::NetworkService::Current();
  return s && s->client().IsOfflineMode();
}

net::Vec3 Wire(engine::Vec3 v) { return {v.x, v.y, v.z}; }

// A position in the plane goes without its z, which the reader takes as 0.
net::Value ShortVector(engine::Vec3 v) { return v.z == 0 ? net::Value(net::Vec2{v.x, v.y}) : net::Value(Wire(v)); }

// A whole number in a small range goes as an integer, which takes fewer bytes than a float;
// the reader takes either as a number.
net::Value ShortNumber(float f) {
  constexpr float kLimit = 1 << 20;
  // 12.0 goes as the integer 12, while 12.5 and 2000000.0 go as floats. NaN fails the first
  // comparison and so reaches the cast to float form, never the integer one.
  return std::fabs(f) < kLimit && f == std::trunc(f) ? net::Value(static_cast<std::int32_t>(f)) : net::Value(f);
}

// What EventPayload reads back as a number and as vectors.
bool ReadsAsNumber(float f) { return std::isfinite(f) && std::fabs(double(f)) <= 3.4e38; }
bool Finite(engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// How an event names the active entity with identity `uuid`: its view's id when it has one,
// which is far shorter than the identity, else the identity.
net::Value IdentityRef(engine::World& world, const std::string& uuid) {
  // A view id of 0 is no identity, and an inactive or unknown entity isn't found at all; in both
  // cases the text goes out unchanged.
  if (const GameObject* entity = UUIDIndex::Of(world).FindActiveEntity(world, uuid))
    if (const auto* view = entity->TryGet<net::NetworkView>(); view && view->viewId() != 0)
      return net::Value(view->viewId());
  return net::Value(uuid);
}

void Dropped(std::uint8_t code, const std::string& why) {
  engine::LogWarning("[net] broadcast event {} dropped: {}", int(code), why);
}

}  // namespace

// Both ends number this fixed list in the same way, so a common colour travels as a small number.
// Any other colour travels as text in a single event. Changing the list changes the numbers, so
// all clients in a room need the same one; ShowUIDamageInfo also tests for the heals by these
// exact spellings.
const IdNumbers& NetworkManager::DamageNumberColors() {
  // Plain hits and the three heals.
  static const IdNumbers kColors = [] {
    IdNumbers n;
    n.Assign({"#FFFFFF", "#b4ee00", "#31B0E5", "#F2C026"});
    return n;
  }();
  return kColors;
}

// The pattern the other SyncCreate methods follow. If this client can handle the event, it plays
// now and the sender is left out of the later broadcast. If the values would be refused, nothing
// plays here and the event goes to everyone, so the refusal is logged in one place.
void NetworkManager::SyncCreateUIDamageInfo(const std::string& uuid, float damage, bool isCrit, const std::string& color,
                                            engine::Vec2 position) {
  // What the reader would refuse goes the long way, to be refused with its message.
  NetworkManager* m = LocalEventReceiver();
  const bool here = m && ReadsAsNumber(damage) && Finite(position);
  // Damage of 0.1 or less still shows a number but doesn't count as a real hit, so it causes no
  // flash.
  if (here) m->ShowUIDamageInfo(uuid, damage, isCrit, color, position, damage > 0.1f);
  engine::World* world = engine::World::Current();
  if ((here && Offline()) || !world) return;
  net::Value entity = IdentityRef(*world, uuid);
  net::Value colorRef = NetworkManager::DamageNumberColors().Ref(color);
  // The batch refuses what its compact form can't carry; such an event goes out alone below, with
  // its values in full.
  if (here && EventBatch::Of(*world).QueueDamageNumber(entity, damage, isCrit, colorRef, position)) return;
  Raise(Event_CreateUIDamageInfo,
        {std::move(entity), ShortNumber(damage), net::Value(isCrit), std::move(colorRef),
         net::Value(net::Vec2{position.x, position.y})},
        here);
}

void NetworkManager::SyncCreateSound(engine::Vec3 position, const std::string& soundID) {
  NetworkManager* m = LocalEventReceiver();
  const bool here = m && Finite(position);
  if (here) m->PlaySound(position, soundID);
  // The World is fetched after playing, and the steps that need its tables and batch stop when
  // there is none.
  engine::World* world = engine::World::Current();
  if ((here && Offline()) || !world) return;
  net::Value clip = BroadcastSinks::Of(*world).soundIds.Ref(soundID);
  if (here && EventBatch::Of(*world).QueueSound(position, clip)) return;
  Raise(Event_CreateSound, {ShortVector(position), std::move(clip)}, here);
}

void NetworkManager::SyncCreateEffect(const std::string& effectID, engine::Vec3 position, float angle, bool isFlip) {
  // What the reader would refuse goes the long way, to be refused with its message.
  NetworkManager* m = LocalEventReceiver();
  const bool here = m && Finite(position) && ReadsAsNumber(angle);
  if (here) m->ShowEffect(effectID, position, angle, isFlip);
  engine::World* world = engine::World::Current();
  if ((here && Offline()) || !world) return;
  const net::Value state = BroadcastSinks::Of(*world).effectStates.Ref(effectID);
  if (here && EventBatch::Of(*world).QueueEffect(state, position, angle, isFlip)) return;
  // Most effects are neither turned nor mirrored: those go without the two.
  if (angle == 0 && !isFlip) return Raise(Event_CreateEffect, {state, ShortVector(position)}, here);
  Raise(Event_CreateEffect, {state, ShortVector(position), ShortNumber(angle), net::Value(isFlip)}, here);
}

void NetworkManager::SyncCreateParticle(const std::string& particleID, const std::string& targetUUID,
                                        engine::Vec3 position) {
  NetworkManager* m = LocalEventReceiver();
  const bool here = m && Finite(position);
  if (here) m->ShowParticle(particleID, targetUUID, position);
  engine::World* world = engine::World::Current();
  if ((here && Offline()) || !world) return;
  // Particles have no batch and go out one by one. An empty target means the particle follows
  // nothing, so it is sent as it stands instead of being looked up.
  Raise(Event_CreateParticle,
        {BroadcastSinks::Of(*world).particleIds.Ref(particleID),
         targetUUID.empty() ? net::Value(targetUUID) : IdentityRef(*world, targetUUID), ShortVector(position)},
        here);
}

void NetworkManager::SyncCreateCameraImpulse(engine::Vec3 location, float radius, std::int32_t shape, float time,
                                             float force, engine::Vec3 velocity) {
  NetworkManager* m = LocalEventReceiver();
  const bool here =
      m && Finite(location) && Finite(velocity) && ReadsAsNumber(radius) && ReadsAsNumber(time) && ReadsAsNumber(force);
  // Every client gets the impulse whatever its distance, since only the receiver knows where its
  // own character stands; CameraImpulse makes that check. No ids are involved, so no World is
  // needed here.
  if (here) m->CameraImpulse(location, radius, shape, time, force, velocity);
  if (here && Offline()) return;
  Raise(Event_CreateCameraImpulse, {net::Value(Wire(location)), net::Value(radius), net::Value(shape), net::Value(time),
                                    net::Value(force), net::Value(Wire(velocity))},
        here);
}

void NetworkManager::EventCreateUIDamageInfo(std::uint8_t code, const net::Value& payload) {
  if (code != Event_CreateUIDamageInfo) return;
  // The reads must follow the order in which SyncCreateUIDamageInfo writes the values, and the
  // number is the expected length. One check after the last read covers them all, so nothing is
  // shown from a partly valid payload.
  EventPayload p(payload, 5);
  const std::string uuid = p.Identity();
  const float amount = p.Number();
  const bool isCrit = p.Flag();
  const std::string color = p.Name(NetworkManager::DamageNumberColors());
  const engine::Vec2 position = p.Vector2();
  if (!p.ok()) return Dropped(code, p.error());
  // The single event carries no flag for a real hit, so the sender's threshold is applied again;
  // the two must stay equal.
  ShowUIDamageInfo(uuid, amount, isCrit, color, position, amount > 0.1f);
}

void NetworkManager::ShowUIDamageInfo(const std::string& uuid, float amount, bool isCrit, const std::string& color,
                                      engine::Vec2 position, bool realDamage) {
  // The colour can come from another client as free text, so its form is checked before it reaches
  // the number display.
  if (!ToolManager::IsRgbHex(color)) return Dropped(Event_CreateUIDamageInfo, "the colour is not #RRGGBB");
  GameObject* entity = UUIDIndex::Of(world()).FindActiveEntity(world(), uuid);
  if (!entity) return;
  // Taking an object from the pool and filling it may run code that destroys the entity, so a
  // handle is kept and resolved again before the flash.
  const engine::Handle<GameObject> target = entity->handle();
  if (GameObject* number = GetObject(uiDamageInfoTemplate)) {
    number->SetPosition({position.x, position.y, 0});
    if (auto* info = number->TryGet<UIDamageInfo>()) info->SetUIDamageInfo(amount, isCrit, color);
  }
  // Heals use the same number display but must not flash the target as a hit would. The comparison
  // is case-sensitive.
  const bool recovery = color == "#b4ee00" || color == "#31B0E5" || color == "#F2C026";
  auto& sinks = BroadcastSinks::Of(world());
  if (realDamage && !recovery && sinks.flashWhite)
    if (GameObject* e = target.Get()) sinks.flashWhite(*e);
}

void NetworkManager::EventCreateSound(std::uint8_t code, const net::Value& payload) {
  if (code != Event_CreateSound) return;
  EventPayload p(payload, 2);
  const engine::Vec3 position = p.Vector3();
  const std::string soundID = p.Name(BroadcastSinks::Of(world()).soundIds);
  if (!p.ok()) return Dropped(code, p.error());
  PlaySound(position, soundID);
}

void NetworkManager::PlaySound(engine::Vec3 position, const std::string& soundID) {
  // The sink is optional: without one, as in a World with no audio, the sound is skipped.
  if (auto& sink = BroadcastSinks::Of(world()).playSound) sink(position, soundID);
}

void NetworkManager::EventCreateEffect(std::uint8_t code, const net::Value& payload) {
  // Nothing here draws effects, and the names are numbered by what does.
  if (code != Event_CreateEffect || !BroadcastSinks::Of(world()).showEffect) return;
  const auto* items = payload.TryGet<net::ValueArray>();
  // A payload that is not an array is not plain either, so it is read as the four-value form and
  // refused there.
  const bool plain = items && items->size() == 2;
  EventPayload p(payload, plain ? 2 : 4);
  const std::string effectID = p.Name(BroadcastSinks::Of(world()).effectStates);
  const engine::Vec3 position = p.Vector3();
  // The short form implies no turn and no mirroring. Reading these from it would run past its end
  // and drop a valid event.
  const float angle = plain ? 0.0f : p.Number();
  const bool isFlip = !plain && p.Flag();
  if (!p.ok()) return Dropped(code, p.error());
  ShowEffect(effectID, position, angle, isFlip);
}

void NetworkManager::ShowEffect(const std::string& effectID, engine::Vec3 position, float angle, bool isFlip) {
  if (effectID.empty()) return;
  if (auto& sink = BroadcastSinks::Of(world()).showEffect) sink(effectID, position, angle, isFlip);
}

void NetworkManager::EventCreateParticle(std::uint8_t code, const net::Value& payload) {
  if (code != Event_CreateParticle) return;
  EventPayload p(payload, 3);
  const std::string particleID = p.Name(BroadcastSinks::Of(world()).particleIds);
  const std::string follow = p.Identity();
  const engine::Vec3 position = p.Vector3();
  if (!p.ok()) return Dropped(code, p.error());
  ShowParticle(particleID, follow, position);
}

void NetworkManager::ShowParticle(const std::string& particleID, const std::string& targetUUID, engine::Vec3 position) {
  if (particleID.empty()) return;
  // A target that can't be found leaves the handle empty, and the particle still plays at its
  // position. The search includes inactive entities, unlike the one for damage numbers.
  engine::Handle<GameObject> target;
  if (!targetUUID.empty())
    if (GameObject* o = UUIDIndex::Of(world()).FindAnyEntity(world(), targetUUID)) target = o->handle();
  if (auto& sink = BroadcastSinks::Of(world()).showParticle) sink(particleID, target, position);
}

void NetworkManager::EventCreateCameraImpulse(std::uint8_t code, const net::Value& payload) {
  if (code != Event_CreateCameraImpulse) return;
  EventPayload p(payload, 6);
  // Six values, read in the order SyncCreateCameraImpulse sends them; shape is read as an integer,
  // the other scalars as numbers.
  const engine::Vec3 location = p.Vector3();
  const float radius = p.Number();
  const std::int32_t shape = p.Integer();
  const float time = p.Number();
  const float force = p.Number();
  const engine::Vec3 velocity = p.Vector3();
  if (!p.ok()) return Dropped(code, p.error());
  CameraImpulse(location, radius, shape, time, force, velocity);
}

// A frame's batch is read whole before any of it plays: one bad entry drops the event.
void NetworkManager::EventCreateUIDamageInfos(std::uint8_t code, const net::Value& payload) {
  if (code != Event_CreateUIDamageInfos) return;
  std::string error;
  const net::ValueArray* items = EventBatch::Entries(payload, EventBatch::kNumberStride, error);
  if (!items) return Dropped(code, error);
  // One decoded entry. Its colour points into the static colour table, not into the temporary
  // Value passed to Resolve, so it stays valid until the second loop.
  struct Number {
    std::string uuid;
    std::int32_t shown = 0;
    std::int32_t flags = 0;
    const std::string* color = nullptr;
    engine::Vec2 position;
  };
  std::vector<Number> numbers(items->size() / EventBatch::kNumberStride);
  for (std::size_t e = 0; e < numbers.size(); ++e) {
    const net::Value* entry = &(*items)[e * EventBatch::kNumberStride];
    Number& n = numbers[e];
    n.uuid = EventPayload::IdentityOfView(*entry[0].TryGet<std::int32_t>());
    n.shown = *entry[1].TryGet<std::int32_t>();
    n.flags = *entry[2].TryGet<std::int32_t>();
    // Flags hold the critical hit in bit 0, the real hit in bit 1 and the colour number above
    // them: 11 is 2 × 4 + 3, so colour 2, critical and real. Negative flags are refused before the
    // division, which would round them towards zero.
    n.color = n.flags >= 0 ? DamageNumberColors().Resolve(net::Value(n.flags / 4)) : nullptr;
    if (n.shown < 0 || n.shown > EventBatch::kMaxShownAmount || !n.color ||
        !EventBatch::ReadPlace(entry[3], n.position.x) || !EventBatch::ReadPlace(entry[4], n.position.y))
      return Dropped(code, fmt::format("entry {}: the amount, colour or place is out of bounds", e));
  }
  // The amount is a whole number in a batch, so the 0.1 threshold can't be applied again here; the
  // sender's decision arrives in bit 1 instead.
  for (const Number& n : numbers)
    ShowUIDamageInfo(n.uuid, static_cast<float>(n.shown), (n.flags & 1) != 0, *n.color, n.position, (n.flags & 2) != 0);
}

void NetworkManager::EventCreateSounds(std::uint8_t code, const net::Value& payload) {
  if (code != Event_CreateSounds) return;
  std::string error;
  const net::ValueArray* items = EventBatch::Entries(payload, EventBatch::kSoundStride, error);
  if (!items) return Dropped(code, error);
  const IdNumbers& clips = BroadcastSinks::Of(world()).soundIds;
  std::vector<std::pair<const std::string*, engine::Vec3>> sounds(items->size() / EventBatch::kSoundStride);
  for (std::size_t e = 0; e < sounds.size(); ++e) {
    const net::Value* entry = &(*items)[e * EventBatch::kSoundStride];
    auto& [clip, at] = sounds[e];
    // The result points into the number table or, for an id sent as text, into the payload. Both
    // outlast the loop that plays the sounds.
    clip = clips.Resolve(entry[0]);
    if (!clip || !EventBatch::ReadPlace(entry[1], at.x) || !EventBatch::ReadPlace(entry[2], at.y))
      return Dropped(code, fmt::format("entry {}: an unknown clip or a place out of bounds", e));
  }
  for (const auto& [clip, at] : sounds) PlaySound(at, *clip);
}

void NetworkManager::EventCreateEffects(std::uint8_t code, const net::Value& payload) {
  // Nothing here draws effects, and the names are numbered by what does.
  if (code != Event_CreateEffects || !BroadcastSinks::Of(world()).showEffect) return;
  std::string error;
  const net::ValueArray* items = EventBatch::Entries(payload, EventBatch::kEffectStride, error);
  if (!items) return Dropped(code, error);
  const IdNumbers& states = BroadcastSinks::Of(world()).effectStates;
  struct Effect {
    const std::string* state = nullptr;
    engine::Vec3 position;
    std::int32_t turn = 0;
  };
  std::vector<Effect> effects(items->size() / EventBatch::kEffectStride);
  for (std::size_t e = 0; e < effects.size(); ++e) {
    const net::Value* entry = &(*items)[e * EventBatch::kEffectStride];
    Effect& f = effects[e];
    f.state = states.Resolve(entry[0]);
    f.turn = *entry[3].TryGet<std::int32_t>();
    // The limit is the largest angle in steps, doubled, plus the mirror bit. Taking the absolute
    // value as a double also handles the lowest 32-bit integer, which has no positive counterpart.
    if (!f.state || !EventBatch::ReadPlace(entry[1], f.position.x) || !EventBatch::ReadPlace(entry[2], f.position.y) ||
        std::fabs(static_cast<double>(f.turn)) > 2 * EventBatch::kMaxAngle * EventBatch::kAngleSteps + 1)
      return Dropped(code, fmt::format("entry {}: an unknown state, or a place or angle out of bounds", e));
  }
  for (const Effect& f : effects)
    ShowEffect(*f.state, f.position, static_cast<float>(f.turn >> 1) / EventBatch::kAngleSteps, (f.turn & 1) != 0);
}

void NetworkManager::CameraImpulse(engine::Vec3 location, float radius, std::int32_t shape, float time, float force,
                                   engine::Vec3 velocity) {
  GameObject* mine = GetMinePlayer();
  // Distance is measured from this client's own character: with a radius of 10, one that stands 3
  // across and 4 up from the location is 5 away and feels it. Without a character there is no
  // shake.
  if (!mine || (mine->Position() - location).Length() > radius) return;
  if (auto& sink = BroadcastSinks::Of(world()).cameraImpulse) sink(shape, time, force, velocity);
}

}  // namespace game
