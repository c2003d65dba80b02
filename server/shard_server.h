#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "server/peer_host.h"
#include "server/room.h"
#include "server/room_directory.h"

namespace roomservice {

/// A game server: a set of rooms and their members on its own ENet host and port, serviced
/// on one thread. Calls and events are relayed as their payload bytes came, behind the sender
/// the shard stamps. It needs of the rest of the service only the room directory, so a shard
/// on another machine would need only its address.
class ShardServer final : public PeerHandler {
 public:
  /// `index`: this shard's place in the directory.
  ShardServer(int index, const ServerSettings& settings, ServerStats& stats, RoomDirectory& directory);

  /// Binds a free port on the settings' address. Throws std::runtime_error.
  void Start();
  std::uint16_t port() const { return host_.port(); }
  void Service(std::uint32_t timeoutMs);
  /// Services until `stop` is set, then shuts down; measures its own load as it goes.
  void Run(const std::atomic<bool>& stop);
  void Shutdown() { host_.Shutdown(); }

  void OnLeaving(Client& c) override;
  void OnFrame(Client& c, std::span<const std::uint8_t> frame) override;

 private:
  void Handle(Client& c, engine::net::CreateRoom&& m);
  void Handle(Client& c, engine::net::JoinRoom&& m);
  void Handle(Client& c, engine::net::LeaveRoom&& m);
  void Handle(Client& c, engine::net::SetProperty&& m);
  void Handle(Client& c, engine::net::Instantiate&& m);
  void Handle(Client& c, engine::net::Destroy&& m);
  void Handle(Client& c, engine::net::TransferOwnership&& m);
  template <class M>
  void Handle(Client& c, M&& m);
  /// The relay: header and sender checked, the payload forwarded as it came.
  void RelayCall(Client& c, std::span<const std::uint8_t> frame);
  void RelayEvent(Client& c, std::span<const std::uint8_t> frame);
  /// Passes on the views of a batch of poses that the sender controls, as their bytes came.
  void RelayTransform(Client& c, std::span<const std::uint8_t> frame);

  Room* RoomOf(const Client& c);
  void EnterRoom(Client& c, int slot);
  void ExitRoom(Client& c);
  void Publish(const Room& room);
  /// Sends one frame to every member of `room` but `except` (0: to all).
  void BroadcastFrame(const Room& room, std::span<const std::uint8_t> frame, std::int32_t except,
                 std::uint8_t channel = engine::net::kReliableChannel);
  template <class M>
  void Broadcast(const Room& room, const M& message, std::int32_t except) {
    BroadcastFrame(room, host_.Encode(message), except);
  }
  bool IsMasterKey(const std::string& key) const;
  void MeasureLoad(std::uint64_t nowMs);

  int index_;
  const ServerSettings& settings_;
  ServerStats& stats_;
  RoomDirectory& directory_;
  ServerLog log_;
  PeerHost host_;
  // Rooms by slot; a client keeps its room's slot, so no message looks a room up by name.
  std::vector<std::unique_ptr<Room>> rooms_;
  std::vector<int> freeSlots_;
  std::map<std::string, int, std::less<>> byName_;
  std::vector<std::uint32_t> ids_;
  engine::net::ByteWriter relay_;
  engine::net::ByteWriter relayViews_;
  std::uint64_t lastMeasureMs_ = 0;
  std::uint64_t lastCpuNs_ = 0;
  std::uint64_t busyWallNs_ = 0;
};

}  // namespace roomservice
