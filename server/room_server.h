#pragma once
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/net/byte_writer.h"
#include "engine/net/protocol.h"
#include "server/rate_limiter.h"
#include "server/room.h"
#include "server/server_log.h"
#include "server/server_settings.h"

namespace roomservice {

/// Counters a test or the operator can read while the server runs.
struct ServerStats {
  std::atomic<std::uint64_t> malformedFrames{0};
  std::atomic<std::uint64_t> rateLimited{0};
  std::atomic<std::uint64_t> refusedConnections{0};
  std::atomic<std::uint32_t> users{0};
  std::atomic<std::uint32_t> rooms{0};
};

/// The room service: lobby "Lobby", rooms, relay. Single-threaded: every member function but
/// port() and stats() runs on the thread that calls Service() or Run().
class RoomServer {
 public:
  explicit RoomServer(ServerSettings settings);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  /// Binds the UDP socket. Throws std::runtime_error on a bad address or a port in use.
  void Start();
  /// The bound port (the chosen one when the settings asked for 0).
  std::uint16_t port() const { return port_; }
  const ServerStats& stats() const { return stats_; }

  /// Waits up to `timeoutMs` for traffic, then handles everything that has arrived.
  void Service(std::uint32_t timeoutMs);
  /// Services until `stop` is set, then shuts down.
  void Run(const std::atomic<bool>& stop);
  /// Disconnects every peer with "server shut down" and waits briefly for the notices to leave.
  void Shutdown();

 private:
  struct Client {
    Client(std::uint32_t id, ENetPeer* peer, std::uint64_t nowMs, RateLimiter limiter)
        : id(id), peer(peer), connectedAtMs(nowMs), limiter(limiter) {}
    std::uint32_t id = 0;
    ENetPeer* peer = nullptr;
    bool welcomed = false;
    bool inLobby = false;
    std::string nickName;
    std::string room;
    std::int32_t actor = 0;
    std::uint64_t connectedAtMs = 0;
    RateLimiter limiter;
    std::uint64_t malformed = 0;
    std::uint64_t limited = 0;
  };

  void OnConnect(ENetPeer* peer);
  void OnDisconnect(ENetPeer* peer);
  void OnReceive(ENetPeer* peer, const ENetPacket& packet);
  Client* FindClient(ENetPeer* peer);
  Room* RoomOf(const Client& c);

  void Handle(Client& c, engine::net::Hello&& m);
  void Handle(Client& c, engine::net::JoinLobby&& m);
  void Handle(Client& c, engine::net::LeaveLobby&& m);
  void Handle(Client& c, engine::net::ListRooms&& m);
  void Handle(Client& c, engine::net::CreateRoom&& m);
  void Handle(Client& c, engine::net::JoinRoom&& m);
  void Handle(Client& c, engine::net::LeaveRoom&& m);
  void Handle(Client& c, engine::net::SetProperty&& m);
  void Handle(Client& c, engine::net::Instantiate&& m);
  void Handle(Client& c, engine::net::Destroy&& m);
  void Handle(Client& c, engine::net::TransferOwnership&& m);
  void Handle(Client& c, engine::net::Call&& m);
  void Handle(Client& c, engine::net::RaiseEvent&& m);

  void Malformed(Client& c, const std::string& error);
  bool AllowRated(Client& c);
  void Fail(Client& c, engine::net::MessageId op, engine::net::ErrorCode code, std::string message);
  void EnterRoom(Client& c, Room& room);
  void ExitRoom(Client& c);
  void LeaveLobbyIfIn(Client& c);
  void NotifyLobby(const engine::net::RoomListEntry& entry);
  void SendFullList(Client& c);
  void DropClient(Client& c, engine::net::DisconnectCause cause);
  void DisconnectSilentPeers();

  template <class M>
  void Send(Client& c, const M& message, std::uint8_t channel = engine::net::kReliableChannel);
  void SendFrame(ENetPeer* peer, const std::vector<std::uint8_t>& frame);
  /// Sends one frame to every member of `room` but `except` (0: to all).
  template <class M>
  void Broadcast(const Room& room, const M& message, std::int32_t except,
                 std::uint8_t channel = engine::net::kReliableChannel);

  ServerSettings settings_;
  ServerLog log_;
  ENetHost* host_ = nullptr;
  std::uint16_t port_ = 0;
  std::uint32_t nextClientId_ = 1;
  std::map<std::uint32_t, Client> clients_;
  std::map<std::string, Room, std::less<>> rooms_;
  std::set<std::uint32_t> lobby_;
  std::uint64_t nextSilentCheckMs_ = 0;
  engine::net::ByteWriter scratch_;
  ServerStats stats_;
};

}  // namespace roomservice
