#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "server/master_server.h"
#include "server/peer_host.h"
#include "server/room_directory.h"
#include "server/server_settings.h"
#include "server/shard_server.h"

namespace roomservice {

/// The room service on one machine: the master server, serviced by the caller's thread, and
/// `settings.shards` game-server shards, each on a thread of its own. Clients connect to the
/// master's port and are handed to a shard's port when they make or join a room.
class RoomServer {
 public:
  explicit RoomServer(ServerSettings settings);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  /// Binds every socket and starts the shards. Throws std::runtime_error on a bad address or
  /// a port in use.
  void Start();
  /// The master's bound port (the chosen one when the settings asked for 0).
  std::uint16_t port() const { return master_.port(); }
  /// The counters of the master and every shard together; safe from any thread.
  const ServerStats& stats() const { return stats_; }
  /// Each shard's load as it last measured it; safe from any thread.
  const RoomDirectory& directory() const { return directory_; }

  /// Waits up to `timeoutMs` for the master's traffic, then handles everything that arrived.
  void Service(std::uint32_t timeoutMs);
  /// Services the master until `stop` is set, then shuts everything down.
  void Run(const std::atomic<bool>& stop);
  /// Stops the shards and disconnects every peer with "server shut down".
  void Shutdown();

 private:
  void StopShards();

  ServerSettings settings_;
  ServerStats stats_;
  RoomDirectory directory_;
  MasterServer master_;
  std::vector<std::unique_ptr<ShardServer>> shards_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stopShards_{false};
};

}  // namespace roomservice
