#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/peer_host.h"
#include "server/room_directory.h"

namespace roomservice {

/// The service's master server: hello, the lobby "Lobby" and its room list, and matchmaking.
/// A create or a join is answered with the shard that holds (or will hold) the room; the
/// client repeats it there. Single-threaded like its PeerHost.
class MasterServer final : public PeerHandler {
 public:
  MasterServer(const ServerSettings& settings, ServerStats& stats, RoomDirectory& directory);

  /// Binds the settings' port. Throws std::runtime_error.
  void Start();
  std::uint16_t port() const { return host_.port(); }
  void Service(std::uint32_t timeoutMs);
  void Shutdown();

  void OnWelcomed(Client& c) override;
  void OnLeaving(Client& c) override;
  void OnFrame(Client& c, std::span<const std::uint8_t> frame) override;
  bool HasRoomForUser() const override;

 private:
  void Handle(Client& c, engine::net::JoinLobby&& m);
  void Handle(Client& c, engine::net::LeaveLobby&& m);
  void Handle(Client& c, engine::net::ListRooms&& m);
  void Handle(Client& c, engine::net::CreateRoom&& m);
  void Handle(Client& c, engine::net::JoinRoom&& m);
  template <class M>
  void Handle(Client& c, M&& m);

  /// Of the shards below their capacity with seats: the busiest one still under the fill
  /// share, else the one with the fewest rooms; -1 for none.
  int PickShard(std::uint8_t seats) const;
  /// Sends `entries` to `ids` in frames that fit kMaxFrameBytes; the first page is marked as
  /// the full list when `isFullList`.
  void SendPages(std::span<const std::uint32_t> ids, const std::vector<engine::net::RoomListEntry>& entries,
                 bool isFullList);
  /// Lobby updates: at most one per room every 100 ms.
  void FlushLobbyUpdates(std::uint64_t nowMs);
  void LogLoad(std::uint64_t nowMs);
  void MoveTo(Client& c, int shard);

  const ServerSettings& settings_;
  ServerStats& stats_;
  RoomDirectory& directory_;
  ServerLog log_;
  PeerHost host_;
  std::set<std::uint32_t> lobby_;
  std::map<std::string, engine::net::RoomListEntry, std::less<>> pendingLobby_;
  std::map<std::string, std::uint64_t, std::less<>> lastLobbyUpdateMs_;
  std::uint64_t nextLoadLogMs_ = 0;
  std::uint64_t lastLoadLogMs_ = 0;
  std::uint64_t lastCpuUs_ = 0;
  std::uint64_t lastIn_ = 0;
  std::uint64_t lastOut_ = 0;
  std::uint64_t lastDrops_ = 0;
  std::uint64_t lastOversize_ = 0;
  std::uint64_t lastDatagramsIn_ = 0;
  std::uint64_t lastDatagramsOut_ = 0;
  std::uint64_t lastMasterIn_ = 0;
  std::uint64_t lastMasterOut_ = 0;
  LatencyHistogram::Counts lastInServer_{};
};

}  // namespace roomservice
