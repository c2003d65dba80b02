// roomserver: the room service's executable. Parses the command line and services until
// SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "server/room_server.h"
#include "server/server_settings.h"

namespace {

// True once SIGINT or SIGTERM is pending; the signals are blocked and polled, so no handler
// and no global flag are needed.
bool StopRequested(const sigset_t& signals) {
  timespec zero{};
  return sigtimedwait(&signals, nullptr, &zero) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = roomservice::ParseCommandLine(args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "roomserver: %s\n%s", error->c_str(), roomservice::UsageText().c_str());
    return 2;
  }
  const auto& commandLine = std::get<roomservice::ParsedCommandLine>(parsed);
  if (commandLine.showHelp) {
    std::fputs(roomservice::UsageText().c_str(), stdout);
    return 0;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    roomservice::RoomServer server(commandLine.settings);
    server.Start();
    std::printf("roomserver listening on %s:%u\n", commandLine.settings.bindAddress.c_str(),
                static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    while (!StopRequested(signals)) server.Service(10);
    server.Shutdown();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roomserver: %s\n", e.what());
    return 1;
  }
  return 0;
}
