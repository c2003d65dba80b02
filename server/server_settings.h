#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/protocol.h"
#include "server/server_log.h"

namespace roomservice {

/// The number of cores, at most 8.
int DefaultShardCount();

/// What roomserver runs with; every field has a command-line option.
struct ServerSettings {
  /// 0 picks a free port (tests); the bound port is RoomServer::port().
  std::uint16_t port = 7350;
  std::string bindAddress = "127.0.0.1";
  /// Application ids a client may connect with.
  std::vector<std::string> appIds = {"wrenfield"};
  /// Clients past their hello beyond this are disconnected with "maximum concurrent users reached".
  int maxUsers = 20;
  LogLevel logLevel = LogLevel::Info;
  /// Remote calls plus events a peer may send per second, sustained. Sized for a full co-op fight:
  /// its master streams the poses and states of every enemy and shot, over 5,000 a second.
  int messagesPerSecond = 10000;
  /// How many of them may arrive at once after a quiet spell.
  int messageBurst = 20000;
  /// Milliseconds without an acknowledgement after which a peer counts as gone (a time-out
  /// leaver: its objects go and the master is handed over as for any leaver).
  int peerTimeoutMs = 10000;
  /// Milliseconds a peer has to finish the handshake and say hello before it is dropped.
  int helloTimeoutMs = 2000;
  /// Lobby and room requests (list, join, create, leave, properties, destroy) per second per
  /// peer, sustained, and at once.
  int requestsPerSecond = 20;
  int requestBurst = 40;
  /// Connections from one address, finished or not, at most.
  int maxPerAddress = 8;
  /// Game-server shards, each with its own thread, ENet host and port.
  int shards = DefaultShardCount();
  /// Service time per second (0..1 of a core) past which a shard takes no new rooms.
  double shardCapacity = 0.8;
  /// Service time per second up to which new rooms are packed onto the busiest shard under it,
  /// so that idle shards sleep; once every shard is past it, rooms go to the one with the
  /// fewest. 0 spreads them from the first room.
  double shardFillShare = 0.4;
  /// The highest actor number a room hands out before it reuses the numbers of leavers.
  std::int32_t maxActorNumber = engine::net::kMaxActorNumber;
  /// Room properties only the room's master may change once the room is made.
  std::vector<std::string> masterKeys = {"Password", "GameMode", "GameStatus", "Version"};
  /// SO_RCVBUF and SO_SNDBUF of every socket.
  int socketBufferBytes = 4 * 1024 * 1024;
  /// While traffic flows, a host's passes start at most this often (microseconds; 0: a pass
  /// per wake-up): the datagrams of the interval are read, answered and relayed in one pass,
  /// for one wake-up. The first datagram after a quiet pass is served at once.
  int passIntervalUs = 250;
};

/// The --help text.
std::string UsageText();

struct ParsedCommandLine {
  ServerSettings settings;
  bool showHelp = false;
};

/// Parses roomserver's arguments (without the program name). An error is a text naming the
/// option at fault.
std::variant<ParsedCommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace roomservice
