// The co-op fight's traffic and agreement: two started games in one room over the room server
// in this process, 30 s of game time after a 5 s warm-up. Reports bytes per second of game time
// each way per client by call, event and message kind (target: at most 48 KB/s each way per
// client), the server's totals, and how far the guest's copies of the master's enemies are
// from the master's own state at the end (target: within one state-sync interval, 0.5 s).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "engine/net/network_service.h"
#include "server/room_server.h"
#include "tests/soak/coop_fight.h"
#include "tests/server/net_test_support.h"

namespace {

constexpr int kWarmUpSeconds = 5;
constexpr int kSeconds = 30;

struct Traffic {
  engine::net::TrafficCounter sent, received;
  std::uint64_t wireSent = 0, wireReceived = 0;
  std::uint32_t roundTripMs = 0;
};

Traffic TrafficOf(game_testing::WorldThread& w) {
  Traffic t;
  w.Do([&](engine::World& world) {
    const auto& client = game::NetworkServiceOf(world).client();
    t = {client.sentTraffic(), client.receivedTraffic(), client.wireBytesSent(), client.wireBytesReceived(),
         client.roundTripMs()};
  });
  return t;
}

void PrintDirection(const std::string& who, const char* direction, const engine::net::TrafficCounter& counter,
                    std::uint64_t wireBytes) {
  fmt::print("{} {}: {:.0f} B/s in frames, {:.0f} B/s on the wire\n", who, direction,
             double(counter.Total().bytes) / kSeconds, double(wireBytes) / kSeconds);
  for (const auto& [name, tally] : counter.ByName())
    fmt::print("  {:<32} {:>9.0f} B/s {:>7.1f} msg/s\n", name, double(tally.bytes) / kSeconds,
               double(tally.messages) / kSeconds);
}

void PrintTraffic(const std::string& who, const Traffic& t) {
  fmt::print("{}: round trip to the server {} ms at the end\n", who, t.roundTripMs);
  PrintDirection(who, "sent", t.sent, t.wireSent);
  PrintDirection(who, "received", t.received, t.wireReceived);
}

// The reference fight's master sends far more calls and states a second than the server's
// default per-peer limit lets through: the limit is lifted here, and the figures show what the
// fight asks for.
roomservice::ServerSettings Unlimited() {
  roomservice::ServerSettings s;
  s.messagesPerSecond = 1000000;
  s.messageBurst = 2000000;
  return s;
}

void BM_CoopFightTraffic(benchmark::State& state) {
  roomservice::testing::ServerThread server(Unlimited());
  // Object poses the guest took, however many a message carried; touched on the guest's thread.
  std::uint64_t guestPoses = 0;
  combat_test::CoopFight fight;
  std::string error;
  const auto dataDir = std::filesystem::temp_directory_path() / "fight-coop-bench-data";
  if (!fight.Start(server.port(), dataDir, {.seed = 1}, {}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  fight.Run(kWarmUpSeconds * combat_test::CoopFight::kStepsPerSecond);
  fight.guest().Do([&](engine::World& world) {
    game::NetworkServiceOf(world).callbacks().onTransform = [&](std::int32_t, std::uint32_t,
                                                                const std::vector<engine::net::TransformSample>&,
                                                                std::int32_t) { ++guestPoses; };
  });
  std::uint64_t serverIn = 0, serverOut = 0;
  for (auto _ : state) {
    guestPoses = 0;
    for (auto* w : {&fight.host(), &fight.guest()})
      w->Do([](engine::World& world) { game::NetworkServiceOf(world).client().ResetTraffic(); });
    serverIn = server.stats().bytesIn;
    serverOut = server.stats().bytesOut;
    fight.Run(kSeconds * combat_test::CoopFight::kStepsPerSecond);
  }
  const Traffic host = TrafficOf(fight.host()), guest = TrafficOf(fight.guest());
  const combat_test::CoopGap gap = fight.Gap();
  PrintTraffic("host", host);
  PrintTraffic("guest", guest);
  fmt::print("guest took {:.0f} object poses a second\n", double(guestPoses) / kSeconds);
  fmt::print("server: {:.0f} B/s in, {:.0f} B/s out\n", double(server.stats().bytesIn - serverIn) / kSeconds,
             double(server.stats().bytesOut - serverOut) / kSeconds);
  fmt::print("gap over {} enemies: the guest {:.3f} s behind in shown state and health (health {:.2f} apart now), "
             "{:.3f} s behind in place (position {:.3f} apart now, {:.3f} from the last 0.5 s)\n",
             gap.enemies, gap.lagSeconds, gap.hpNow, gap.positionLagSeconds, gap.positionNow, gap.positionInInterval);
  state.counters["host sent B/s"] = double(host.sent.Total().bytes) / kSeconds;
  state.counters["host received B/s"] = double(host.received.Total().bytes) / kSeconds;
  state.counters["guest sent B/s"] = double(guest.sent.Total().bytes) / kSeconds;
  state.counters["guest received B/s"] = double(guest.received.Total().bytes) / kSeconds;
  state.counters["lag s"] = gap.lagSeconds;
  state.counters["position lag s"] = gap.positionLagSeconds;
}

}  // namespace

// One run of 30 s of game time; the wall time it took is the reported time.
BENCHMARK(BM_CoopFightTraffic)->Unit(benchmark::kMillisecond)->Iterations(1);
