#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "server/server_log.h"

namespace roomservice {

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
  /// Remote calls plus events a peer may send per second, sustained.
  int messagesPerSecond = 200;
  /// How many of them may arrive at once after a quiet spell.
  int messageBurst = 400;
  /// Milliseconds without an acknowledgement after which a peer counts as gone (a time-out
  /// leaver: its objects go and the master is handed over as for any leaver).
  int peerTimeoutMs = 10000;
  /// Milliseconds a connected peer has to say hello before it is disconnected.
  int helloTimeoutMs = 5000;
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
