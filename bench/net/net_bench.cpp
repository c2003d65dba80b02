/*
 * Measures the value codec on one map, then the room server under a steady load of clients in the
 * same process. In the relay bench the main thread starts a server thread and four workers, each
 * of which creates, polls and destroys its own quarter of the clients. Atomics carry the control:
 * joined reports filled rooms, go opens the sending, done ends the workers and stop ends the
 * server. A call carries its send time, so the receiver works out the latency alone; results sit
 * in one slot per worker and are merged after the workers are joined.
 */
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/net/network_client.h"
#include "engine/net/value_codec.h"
#include "server/room_server.h"

namespace net = engine::net;

namespace {

// A stat block as the game sends it: 42 named floats.
net::ValueMap FortyTwoFloats() {
  net::ValueMap map;
  for (int i = 0; i < 42; ++i) map.emplace("stat" + std::to_string(i), net::Value(1.5f * static_cast<float>(i)));
  return map;
}

void BM_EncodeDecodeMapOf42Floats(benchmark::State& state) {
  const net::Value value(FortyTwoFloats());
  net::ByteWriter out;
  for (auto _ : state) {
    // Clearing keeps a single encoding in the writer, so the bytes counter after the loop is the
    // size of one map, not of all passes together.
    out.Clear();
    net::WriteValue(out, value);
    net::ByteReader in(out.bytes());
    net::Value back;
    net::ReadValue(in, back);
    benchmark::DoNotOptimize(back);
  }
  state.counters["bytes"] = static_cast<double>(out.bytes().size());
}
BENCHMARK(BM_EncodeDecodeMapOf42Floats)->Unit(benchmark::kMicrosecond);

// Monotonic, so a clock adjustment can't skew a latency; sender and receiver can share it because
// both run in this process.
double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One benchmark client: sends timed calls and events, records how long the relays took.
struct BenchClient {
  net::NetworkClient client;
  double nextCall = 0;
  double nextEvent = 0;
  // For a creator, set once another player enters its room; for a joiner, once it is in the room
  // itself. A full room thus adds 2 to the shared count.
  bool joined = false;
};

// 200 rooms of 2 clients on loopback; every client sends 50 reliable calls and 20 events per
// second for 10 s. Reports the relay latency of calls (send to receipt by the other client,
// client polling included) and the CPU time of the master's thread; the shards run on threads
// of their own, and tools/roomload reads the whole server process's CPU.
void BM_RelayTwoHundredRooms(benchmark::State& state) {
  constexpr int kRooms = 200;
  constexpr int kClients = kRooms * 2;
  constexpr int kThreads = 4;
  constexpr double kSeconds = 10;
  constexpr double kCallPeriod = 1.0 / 50;
  constexpr double kEventPeriod = 1.0 / 20;

  for (auto _ : state) {
    roomservice::ServerSettings settings;
    settings.port = 0;
    settings.maxUsers = kClients;
    settings.maxPerAddress = kClients;
    settings.logLevel = roomservice::LogLevel::Warn;
    roomservice::RoomServer server(settings);
    server.Start();
    std::atomic<bool> stop{false};
    std::thread serverThread([&] { server.Run(stop); });
    clockid_t serverClock{};
    // The clock id is only good while the server thread lives, so both CPU readings are taken
    // before stop is set.
    pthread_getcpuclockid(serverThread.native_handle(), &serverClock);

    std::vector<std::unique_ptr<BenchClient>> clients(kClients);
    std::vector<std::vector<double>> latencies(kThreads);
    std::vector<std::uint64_t> events(kThreads, 0);
    std::atomic<int> joined{0};
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};

    auto worker = [&](int t) {
      // Client i belongs to worker i % 4: room 0 has clients 0 and 1 on workers 0 and 1, so the
      // two ends of a room are on different workers.
      for (int i = t; i < kClients; i += kThreads) {
        auto& c = clients[i] = std::make_unique<BenchClient>();
        net::ConnectSettings s;
        s.port = server.port();
        s.appId = "wrenfield";
        s.appVersion = "0.1.0";
        s.nickName = "bench" + std::to_string(i);
        auto& cb = c->client.callbacks();
        const bool creator = i % 2 == 0;
        const std::string room = "room" + std::to_string(i / 2);
        BenchClient* self = c.get();
        cb.onConnected = [self, creator, room] {
          if (creator) self->client.CreateRoom(room, {});
        };
        cb.onPlayerEntered = [self, &joined](const net::ActorInfo&) {
          if (!self->joined) ++joined;
          self->joined = true;
        };
        cb.onJoinedRoom = [self, creator, &joined] {
          if (!creator) {
            self->joined = true;
            ++joined;
          }
        };
        cb.onCall = [&latencies, t](std::int32_t, const std::string&, const net::ValueArray& args, std::int32_t) {
          if (const double* sent = args.empty() ? nullptr : args[0].TryGet<double>()) {
            latencies[t].push_back(NowSeconds() - *sent);
          }
        };
        cb.onEvent = [&events, t](std::uint8_t, const net::Value&, std::int32_t) { ++events[t]; };
        c->client.Connect(s);
      }
      double lastJoinTry = 0;
      while (!done) {
        const double now = NowSeconds();
        for (int i = t; i < kClients; i += kThreads) {
          BenchClient& c = *clients[i];
          if (go && c.client.InRoom()) {
            if (now >= c.nextCall) {
              // Stamped afresh rather than with now, so the time this pass spent on earlier
              // clients isn't counted as latency.
              c.client.Call(1, "SyncBench", net::CallTarget::Others, {net::Value(NowSeconds())});
              // Adding the period to the due time, not to now, holds the average at 50 a second: a
              // late client catches up by one call a pass.
              c.nextCall += kCallPeriod;
            }
            if (now >= c.nextEvent) {
              c.client.RaiseEvent(1, net::Value(NowSeconds()));
              c.nextEvent += kEventPeriod;
            }
          } else if (!go && i % 2 == 1 && c.client.state() == net::ClientState::Connected && now - lastJoinTry > 0.05) {
            c.client.JoinRoom("room" + std::to_string(i / 2));
          }
          c.client.Service();
        }
        // Moved only after the whole pass, so the waiting joiners of this worker all try in the
        // same pass, and again about 50 ms later while they are still just connected.
        if (!go && now - lastJoinTry > 0.05) lastJoinTry = now;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      for (int i = t; i < kClients; i += kThreads) clients[i].reset();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);

    const double setupUntil = NowSeconds() + 30;
    while (joined < kClients && NowSeconds() < setupUntil) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Spread the senders over one period so they do not all fire at once.
    const double start = NowSeconds() + 0.1;
    // Client i starts i / 400 of a period late: calls are 50 us apart, events 125 us. Workers read
    // these times only after they see go, so they must be written before it is set.
    for (int i = 0; i < kClients; ++i) {
      clients[i]->nextCall = start + kCallPeriod * i / kClients;
      clients[i]->nextEvent = start + kEventPeriod * i / kClients;
    }
    const double cpuBefore = CpuSeconds(serverClock);
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds + 0.1));
    const double serverCpu = CpuSeconds(serverClock) - cpuBefore;
    done = true;
    for (auto& th : threads) th.join();
    stop = true;
    serverThread.join();

    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    // Takes the sample at the truncated rank and turns seconds into microseconds: with 200,000
    // samples, p99 is index 197,999.
    auto pct = [&](double p) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))] * 1e6; };
    std::uint64_t eventCount = 0;
    for (auto e : events) eventCount += e;
    state.counters["rooms_ready"] = joined / 2.0;
    state.counters["calls_relayed"] = static_cast<double>(all.size());
    state.counters["events_received"] = static_cast<double>(eventCount);
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    state.counters["max_us"] = all.empty() ? 0 : all.back() * 1e6;
    state.counters["master_cpu_s"] = serverCpu;
    state.counters["server_cores"] = serverCpu / (kSeconds + 0.1);
    state.counters["malformed"] = static_cast<double>(server.stats().malformedFrames);
    state.counters["rate_limited"] = static_cast<double>(server.stats().rateLimited);
  }
}
// One pass is already a 10 s load. Real time is used because the work is on other threads while
// this one mostly sleeps.
BENCHMARK(BM_RelayTwoHundredRooms)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
