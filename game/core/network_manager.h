#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/net/network_client.h"
#include "engine/net/network_view.h"
#include "game/core/entity_link.h"
#include "game/core/manager_instances.h"
#include "game/core/object_pool.h"

namespace game {

class IdNumbers;

enum class NetworkStatus { Offline = 0, Server = 1, Lobby = 2, Room = 3 };
enum class NetworkServer { Offline = 0, China = 1 };

/// Deployment settings of the room service: the application ids and hosts are settings of the
/// build, never constants of the game.
struct NetworkSettings {
  std::string chinaAppId = "wrenfield";
  std::string chinaHost = "127.0.0.1";
  std::string globalAppId = "wrenfield";
  std::string globalHost = "127.0.0.1";
  std::uint16_t port = 7350;
};

/// The one network manager: connection, lobby and rooms, the local player's character, the
/// pools and the broadcast events. A component of the persistent scene; the operations are
/// static and act on the current World's bound instance.
class NetworkManager : public BoundManager<NetworkManager>, public NetworkObjectMaker {
 public:
  static constexpr std::uint8_t Event_CreateUIDamageInfo = 1;
  static constexpr std::uint8_t Event_CreateSound = 2;
  static constexpr std::uint8_t Event_CreateEffect = 3;
  static constexpr std::uint8_t Event_CreateParticle = 4;
  static constexpr std::uint8_t Event_CreateCameraImpulse = 5;
  /// A frame's damage numbers, sounds and effects played here already, as EventBatch packs them.
  static constexpr std::uint8_t Event_CreateUIDamageInfos = 6;
  static constexpr std::uint8_t Event_CreateSounds = 7;
  static constexpr std::uint8_t Event_CreateEffects = 8;

  NetworkServer CurServer = NetworkServer::Offline;
  NetworkSettings settings;
  /// The nick name sent with every connection: the save profile's id, set when it loads.
  std::string profileId = "Player";
  /// The template of the pooled damage number.
  std::string uiDamageInfoTemplate = "UI/UIDamageInfo";
  engine::Handle<engine::GameObject> playerMain;
  NetworkStatus networkStatus = NetworkStatus::Offline;
  /// The room cache: the lobby's entries by room name.
  std::map<std::string, engine::net::RoomListEntry> rooms;
  ObjectPool objectPool;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  // ---- connection, lobby and rooms ----
  static engine::GameObject* GetMinePlayer();
  static void SetMinePlayer(engine::GameObject* player);
  /// The other players' characters: active objects tagged "Entity" with player movement, not
  /// the local one. A fresh list on every call, so callers may call again while iterating.
  static std::vector<engine::GameObject*> GetPlayers();
  /// Calls `visit(GameObject&)` for each of GetPlayers' characters, in the same order, with no
  /// list: O(objects tagged "Entity"). `visit` must not change a tag.
  template <class F>
  static void ForEachPlayer(F&& visit) {
    engine::World* world = engine::World::Current();
    if (!world) return;
    const engine::GameObject* mine = GetMinePlayer();
    world->ForEachWithTag("Entity", [&](engine::GameObject& o) {
      if (&o != mine && !o.isDestroyPending() && o.TryGet<PlayerMoveLink>()) visit(o);
    });
  }
  static NetworkStatus GetNetworkStatus();
  static const std::map<std::string, engine::net::RoomListEntry>* GetRooms();
  static void StartOfflineMode();
  static void ConnectToOffline();
  static void ConnectToChina();
  static void ConnectToGlobal();
  /// Joins the lobby from status `Server`; a no-op while already in it; the refusal otherwise.
  static void JoinLobby();
  static void UpdateRoomList();
  static void JoinRoom(const std::string& roomName, const std::string& roomPaw, bool isCreate);
  static engine::Routine LeaveRoom();
  static engine::Routine BackLobby();
  static void UpdateRoomProperties(const std::string& key, engine::net::Value value);
  static void PlayerJoinRoom();
  /// Whether this client is the master of its room (the offline room included).
  static bool IsMasterClient();
  /// The local character's own view: calls about the room, the run or a manager go on it.
  /// Null while there is no local character.
  static engine::net::NetworkView* GetMineView();
  /// Whether this client owns the object's view, and so is the one that acts on a call naming
  /// it. False for an object without a view.
  static bool IsOwnedHere(const engine::GameObject& object);

  // ---- development spawners (nothing in the game calls them) ----
  /// A pooled "Entity/Enemy/Entity_BOSS1" at the local character, at the current enemy level.
  void CreateBoss();
  /// A pooled "Entity/Enemy/" + name at the local character, at the current enemy level.
  void CreateEntity(const std::string& name);

  // ---- pools ----
  static engine::GameObject* GetNetworkObject(std::string_view templatePath);
  static engine::GameObject* GetObject(std::string_view templatePath);
  static void PushObject(engine::GameObject& object);
  /// Reserves `count` of the template's network pool (see ObjectPool::Reserve) while in a room,
  /// where networked objects can be made: how many were reserved (0 outside a room).
  static std::size_t ReservePool(std::string_view templatePath, std::size_t count);
  static void ReleasePool(std::string_view templatePath, std::size_t count);
  /// Grows the template's network pool by `share` of what it made (see ObjectPool::Grow) while
  /// in a room: how many were made.
  static std::size_t GrowPool(std::string_view templatePath, float share, std::size_t atLeast = 0);
  /// Grows every pool of local copies by `share` of what it made (see ObjectPool::GrowLocal).
  static std::size_t GrowLocalPools(float share);
  static void ClearPool();
  /// A pool-clearing call from actor `sender` ("SyncClearPool", received on the sender's
  /// character): carried out only when the sender is the room's master, dropped with a log line
  /// otherwise. Arrivals clear their own pools and send nothing; the call is the master's boss
  /// intro's, which the run builds.
  static void ReceiveClearPool(std::int32_t sender);
  /// Whether actor `sender` is the master of the current room.
  static bool IsFromMaster(std::int32_t sender);

  // ---- broadcast events ----
  static void SyncCreateUIDamageInfo(const std::string& uuid, float damage, bool isCrit, const std::string& color,
                                     engine::Vec2 position);
  static void SyncCreateSound(engine::Vec3 position, const std::string& soundID);
  /// The numbers the damage number event names its most common colours by; any other colour
  /// goes as its text.
  static const IdNumbers& DamageNumberColors();
  static void SyncCreateEffect(const std::string& effectID, engine::Vec3 position, float angle, bool isFlip);
  static void SyncCreateParticle(const std::string& particleID, const std::string& targetUUID, engine::Vec3 position);
  static void SyncCreateCameraImpulse(engine::Vec3 location, float radius, std::int32_t shape, float time, float force,
                                      engine::Vec3 velocity);

  void EventCreateUIDamageInfo(std::uint8_t code, const engine::net::Value& payload);
  void EventCreateSound(std::uint8_t code, const engine::net::Value& payload);
  void EventCreateEffect(std::uint8_t code, const engine::net::Value& payload);
  void EventCreateParticle(std::uint8_t code, const engine::net::Value& payload);
  void EventCreateCameraImpulse(std::uint8_t code, const engine::net::Value& payload);
  void EventCreateUIDamageInfos(std::uint8_t code, const engine::net::Value& payload);
  void EventCreateSounds(std::uint8_t code, const engine::net::Value& payload);
  void EventCreateEffects(std::uint8_t code, const engine::net::Value& payload);

  // ---- NetworkObjectMaker ----
  engine::GameObject* InstantiatePooled(std::string_view templatePath, engine::Vec3 position) override;
  bool OwnsView(const engine::GameObject& object) const override;
  bool OwnedElsewhere(const engine::GameObject& object) const override;
  void DestroyNetworked(engine::GameObject& object) override;

 private:
  engine::net::NetworkClient* Client() const;
  NetworkStatus ComputeStatus() const;
  void Connect(const std::string& appId, const std::string& host);
  void RegisterCallbacks();
  void OnConnected();
  void OnJoinedLobby();
  void OnLeftLobby();
  void OnRoomListUpdate(const std::vector<engine::net::RoomListEntry>& entries, bool isFullList);
  void OnDisconnected(engine::net::DisconnectCause cause);
  void OnJoinedRoom();
  void OnJoinFailed(engine::net::ErrorCode code, const std::string& message);
  void OnPlayerLeft(const engine::net::ActorInfo& actor);
  void OnInstantiate(const engine::net::NetworkObjectInfo& info);
  engine::Routine CCUMaxTip();
  void SpawnAtMinePlayer(const std::string& templatePath);
  /// The receiver this manager installs for broadcast events: a named type, so that a sender
  /// can tell whether it is the one listening.
  struct EventReceiver;
  /// The current World's manager when it is in the room with its own receiver installed, else
  /// null. The sender plays its event there at once with the values as they are, and sends it
  /// to the others only, so that the server never hands it its own event back to play again.
  static NetworkManager* LocalEventReceiver();
  // What the damage-number, sound, effect, particle and camera-impulse events do once read.
  /// `realDamage`: more than 0.1 of it, which flashes the entity unless the colour is a heal's.
  void ShowUIDamageInfo(const std::string& uuid, float amount, bool isCrit, const std::string& color,
                        engine::Vec2 position, bool realDamage);
  void PlaySound(engine::Vec3 position, const std::string& soundID);
  void ShowEffect(const std::string& effectID, engine::Vec3 position, float angle, bool isFlip);
  void ShowParticle(const std::string& particleID, const std::string& targetUUID, engine::Vec3 position);
  void CameraImpulse(engine::Vec3 location, float radius, std::int32_t shape, float time, float force,
                     engine::Vec3 velocity);
};

}  // namespace game
