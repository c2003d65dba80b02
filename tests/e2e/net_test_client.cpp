// A small client of the room service for the end-to-end test: the host makes a room and
// answers a ping; the guest finds the room in the lobby, joins, pings and waits for the pong.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/net/network_client.h"

namespace {

namespace net = engine::net;

// Both processes have to use the same name: the host creates the room under it and the guest looks
// for it in the lobby's list.
constexpr const char* kRoom = "e2e room";

// Returns the exit code 1, so main can report and leave in one statement.
int Fail(const char* what) {
  std::fprintf(stderr, "net_test_client: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: net_test_client PORT NICK host|guest");
  const bool host = std::string(argv[3]) == "host";
  net::ConnectSettings settings;
  settings.port = static_cast<std::uint16_t>(std::stoi(argv[1]));
  settings.appId = "wrenfield";
  settings.appVersion = "0.1.0";
  settings.nickName = argv[2];

  net::NetworkClient client;
  // The callbacks end the run through these three. They start out as a failure, so a loop that
  // simply reaches its deadline reports "timed out" and exits with 1.
  bool done = false;
  int result = 1;
  std::string failure = "timed out";
  auto& cb = client.callbacks();
  cb.onConnected = [&] { client.JoinLobby(); };
  cb.onDisconnected = [&](net::DisconnectCause cause) {
    failure = std::string("disconnected: ") + net::DisconnectCauseText(cause);
    done = true;
  };
  cb.onJoinFailed = [&](net::ErrorCode, const std::string& message) {
    failure = "join failed: " + message;
    done = true;
  };
  cb.onJoinedLobby = [&] {
    if (!host) return;
    net::RoomOptions options;
    options.properties = {{"GameStatus", net::Value("Lobby")}, {"Version", net::Value("0.1.0")}};
    options.lobbyKeys = {"GameStatus", "Version"};
    client.CreateRoom(kRoom, options);
  };
  cb.onRoomListUpdate = [&](const std::vector<net::RoomListEntry>& entries, bool) {
    // The guest joins only from the lobby, so a list update that arrives at another time starts no
    // join.
    if (host || !client.InLobby()) return;
    for (const auto& e : entries) {
      if (e.name == kRoom && !e.removed) {
        client.JoinRoom(kRoom, "", {{"GameStatus", net::Value("Lobby")}, {"Version", net::Value("0.1.0")}});
      }
    }
  };
  cb.onJoinedRoom = [&] {
    std::printf("%s joined '%s' as actor %d\n", settings.nickName.c_str(), client.room().name.c_str(),
                client.localActor());
    // The guest opens the exchange once it is in the room; the host has to be there already, since
    // the guest found the room in the list.
    if (!host) client.Call(1, "SyncPing", net::CallTarget::Others, {net::Value("ping")});
  };
  cb.onCall = [&](std::int32_t, const std::string& method, const net::ValueArray& args, std::int32_t sender) {
    std::printf("%s got %s from actor %d\n", settings.nickName.c_str(), method.c_str(), sender);
    if (host && method == "SyncPing" && args.size() == 1 && args[0] == net::Value("ping")) {
      client.Call(1, "SyncPong", net::CallTarget::Others, {net::Value("pong")});
    } else if (!host && method == "SyncPong" && sender == client.masterActor()) {
      result = 0;
      done = true;
    }
  };
  // The host stays until a player leaves rather than stopping after its pong, so the room is not
  // taken down while the reply is still on its way.
  cb.onPlayerLeft = [&](const net::ActorInfo& who) {
    std::printf("%s saw %s leave\n", settings.nickName.c_str(), who.nickName.c_str());
    if (host) {
      result = 0;
      done = true;
    }
  };

  // Connecting comes after all callbacks are set, so no early event is missed.
  if (!client.Connect(settings)) return Fail("cannot connect");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The client is driven by these Service calls. The steady clock keeps the 15 second limit
  // unaffected by changes to the system time.
  while (!done && std::chrono::steady_clock::now() < until) {
    client.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (result != 0) return Fail(failure.c_str());
  // For the guest, this departure is what lets the waiting host finish with success.
  client.Disconnect();
  std::printf("%s done\n", settings.nickName.c_str());
  return 0;
}
