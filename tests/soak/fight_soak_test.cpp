// The co-op fight left running: the real roomserver process, started here on a free port, and
// the two client Worlds of a room in this process, for a stretch of game time run faster than
// real time. It holds when no error line is logged, the memory of each process stays within
// 10% of what it was after the warm-up, and both clients are still in the room at the end.
//
//   fight_soak_test --roomserver PATH [--seconds N] [--enemies N] [--shots N]
// (defaults: 60 s, and the reference fight's 150 enemies and 400 live shots; the long form
// runs 600 s)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "tests/soak/coop_fight.h"

namespace {

std::string gRoomServer;
int gSeconds = 60;
int gEnemies = 150;
int gShots = -1;  // the reference fight's own share per World

// The server's queues and pools take about 25 s of the fight's traffic to reach their working
// size (measured: 29 MB at 15 s, 32.5 MB from 25 s on); the clients' by 5 s.
constexpr int kWarmUpSeconds = 25;
constexpr double kMemoryTolerance = 0.10;
// Calls, events and states a second per peer that the server lets through: the reference
// fight's master needs more than the default.
constexpr const char* kServerRate = "100000";

// Resident set size of a process in KiB, from /proc; 0 when it cannot be read.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The roomserver process on 127.0.0.1 and a port of its choosing, its output in `dir`.
class RoomServerProcess {
 public:
  RoomServerProcess(const std::string& exe, const std::filesystem::path& dir) : out_(dir / "out"), err_(dir / "err") {
    pid_ = fork();
    if (pid_ == 0) {
      std::freopen(out_.c_str(), "w", stdout);
      std::freopen(err_.c_str(), "w", stderr);
      execl(exe.c_str(), exe.c_str(), "--port", "0", "--rate", kServerRate, static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port_ == 0 && std::chrono::steady_clock::now() < until) {
      const std::string text = ReadAll(out_);
      const std::string prefix = "roomserver listening on 127.0.0.1:";
      if (auto at = text.find(prefix); at != std::string::npos && text.find('\n', at) != std::string::npos)
        port_ = static_cast<std::uint16_t>(std::stoi(text.substr(at + prefix.size())));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~RoomServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  std::uint16_t port() const { return port_; }
  /// Its error lines so far: logged errors and sanitizer reports.
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> out;
    std::istringstream text(ReadAll(err_));
    for (std::string line; std::getline(text, line);)
      if (line.find("] error: ") != std::string::npos || line.find("AddressSanitizer") != std::string::npos ||
          line.find("runtime error") != std::string::npos)
        out.push_back(line);
    return out;
  }

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// The error, assertion and exception lines of both Worlds.
class ErrorLines {
 public:
  void Listen(engine::World& world, const std::string& who) {
    world.log().AddListener([this, who](std::string_view message, engine::LogType type, std::string_view) {
      if (type == engine::LogType::Log || type == engine::LogType::Warning) return;
      std::lock_guard lock(mutex_);
      lines_.push_back(fmt::format("{} [{}] {}", who, engine::LogTypeName(type), message));
    });
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  " + l + "\n";
  return out;
}

TEST(FightSoak, TheRoomPlaysOnWithoutErrorsOrGrowingMemory) {
  ASSERT_FALSE(gRoomServer.empty()) << "--roomserver PATH is required";
  testing_support::TempAssets dir;
  RoomServerProcess server(gRoomServer, dir.root());
  ASSERT_NE(server.port(), 0) << "roomserver did not start:\n" << ReadAll(dir.root() / "err");

  ErrorLines errors;
  combat_test::CoopFight fight;
  std::string error;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(fight.Start(server.port(), dir.root(), {.seed = 1, .enemies = gEnemies, .liveShots = gShots},
                          [&](engine::World& w, const std::string& who) { errors.Listen(w, who); }, error))
      << error;
  fight.Run(kWarmUpSeconds * combat_test::CoopFight::kStepsPerSecond);
  for (auto* w : {&fight.host(), &fight.guest()}) w->log().Clear();
  const long clientBase = ResidentKiB(getpid()), serverBase = ResidentKiB(server.pid());
  ASSERT_GT(clientBase, 0);
  ASSERT_GT(serverBase, 0);
  long clientPeak = clientBase, serverPeak = serverBase;
  fight.Run((gSeconds - kWarmUpSeconds) * combat_test::CoopFight::kStepsPerSecond, [&](int) {
    // The test threads keep every log line for assertions; this run reads only the errors.
    for (auto* w : {&fight.host(), &fight.guest()}) w->log().Clear();
    clientPeak = std::max(clientPeak, ResidentKiB(getpid()));
    serverPeak = std::max(serverPeak, ResidentKiB(server.pid()));
  });
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const long clientEnd = ResidentKiB(getpid()), serverEnd = ResidentKiB(server.pid());
  const combat_test::CoopGap gap = fight.Gap();
  std::printf("soak: %d s of game time in %.1f s; after the warm-up -> at the end (peak): clients %ld -> %ld (%ld) KiB, "
              "roomserver %ld -> %ld (%ld) KiB; the guest %.2f s behind over %d enemies\n",
              gSeconds, wallSeconds, clientBase, clientEnd, clientPeak, serverBase, serverEnd, serverPeak, gap.lagSeconds,
              gap.enemies);

  EXPECT_EQ(errors.lines(), std::vector<std::string>{}) << Joined(errors.lines());
  EXPECT_EQ(server.ErrorLines(), std::vector<std::string>{}) << Joined(server.ErrorLines());
  EXPECT_LE(clientPeak, clientBase * (1 + kMemoryTolerance)) << "the clients' process grew";
  EXPECT_LE(serverPeak, serverBase * (1 + kMemoryTolerance)) << "roomserver grew";
  for (auto* w : {&fight.host(), &fight.guest()}) {
    w->Do([](engine::World& world) {
      const auto& client = game::NetworkServiceOf(world).client();
      EXPECT_TRUE(client.InRoom());
      EXPECT_EQ(client.players().size(), 2u);
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--roomserver") gRoomServer = argv[++i];
    else if (arg == "--seconds") gSeconds = std::max(kWarmUpSeconds + 1, std::atoi(argv[++i]));
    else if (arg == "--enemies") gEnemies = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--shots") gShots = std::max(0, std::atoi(argv[++i]));
  }
  return RUN_ALL_TESTS();
}
