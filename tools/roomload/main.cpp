// roomload: drives a running roomserver with rooms of two NetworkClients each, as players
// would, and reports what arrived and how late, and how late its own threads woke (a share
// of every receipt it times). Each client sends 50 calls a second, each with a 42-float map,
// and 20 events a second. Usage: roomload --help.
#include <fmt/core.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/network_client.h"

namespace {

namespace net = engine::net;
using Clock = std::chrono::steady_clock;

// How often an idle client is serviced all the same, in microseconds.
constexpr std::int64_t kHousekeepingUs = 20000;

struct Options {
  std::uint16_t port = 7350;
  int rooms = 200;
  int seconds = 10;
  int threads = 8;
  int callsPerSecond = 50;
  int eventsPerSecond = 20;
  int serverPid = 0;
  /// Rooms more, whose clients come 2 s into the load: past capacity, they are refused.
  int lateRooms = 0;
};

constexpr const char* kUsage =
    "usage: roomload [--port N] [--rooms N] [--late N] [--seconds N] [--threads N] [--calls N] [--events N]\n"
    "                [--server-pid PID]\n"
    "  rooms of two clients each against roomserver on 127.0.0.1:PORT; late rooms come 2 s into the load;\n"
    "  PID names the server for its CPU\n";

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// One client of a room, serviced by its thread; it counts what it sent and what reached it.
struct LoadClient {
  net::NetworkClient client;
  bool host = false;
  bool late = false;
  bool started = false;
  std::string room;
  bool joined = false;
  bool joinAsked = false;
  bool failed = false;
  bool refusedFull = false;
  std::int64_t nextCallUs = 0;
  std::int64_t nextEventUs = 0;
  std::int64_t nextServiceUs = 0;
  std::int32_t sequence = 0;
  std::int32_t lastSeen = -1;
  std::uint64_t callsSent = 0;
  std::uint64_t callsReceived = 0;
  std::uint64_t outOfOrder = 0;
  std::uint64_t eventsSent = 0;
  std::uint64_t eventsReceived = 0;
  std::vector<std::uint32_t> latencyUs;
};

net::ValueMap FloatMap() {
  net::ValueMap map;
  for (int i = 0; i < 42; ++i) map.emplace(fmt::format("f{:02}", i), net::Value(static_cast<float>(i) * 0.5f));
  return map;
}

// utime + stime of a process, in clock ticks; 0 when it cannot be read.
std::uint64_t ProcessTicks(int pid) {
  if (pid <= 0) return 0;
  std::ifstream stat(fmt::format("/proc/{}/stat", pid));
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::size_t at = close + 2;
  while (at < text.size() && fields.size() < 15) {
    const auto space = text.find(' ', at);
    fields.push_back(text.substr(at, space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  if (fields.size() < 13) return 0;
  return std::stoull(fields[11]) + std::stoull(fields[12]);
}

bool ParseInt(const std::string& text, int min, int max, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && out >= min && out <= max;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    int n = 0;
    bool ok = true;
    if (option == "--port") {
      ok = ParseInt(value, 1, 65535, n);
      o.port = static_cast<std::uint16_t>(n);
    } else if (option == "--rooms") {
      ok = ParseInt(value, 1, 5000, o.rooms);
    } else if (option == "--late") {
      ok = ParseInt(value, 0, 5000, o.lateRooms);
    } else if (option == "--seconds") {
      ok = ParseInt(value, 1, 600, o.seconds);
    } else if (option == "--threads") {
      ok = ParseInt(value, 1, 64, o.threads);
    } else if (option == "--calls") {
      ok = ParseInt(value, 0, 1000, o.callsPerSecond);
    } else if (option == "--events") {
      ok = ParseInt(value, 0, 1000, o.eventsPerSecond);
    } else if (option == "--server-pid") {
      ok = ParseInt(value, 1, 1 << 30, o.serverPid);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

void Wire(LoadClient& lc) {
  auto& cb = lc.client.callbacks();
  cb.onConnected = [&lc] {
    if (lc.joined || lc.failed) return;
    if (lc.host) {
      net::RoomOptions options;
      options.maxPlayers = 2;
      lc.client.CreateRoom(lc.room, options);
    }
  };
  cb.onJoinedRoom = [&lc] { lc.joined = true; };
  cb.onJoinFailed = [&lc](net::ErrorCode code, const std::string&) {
    // A guest asks again (its host's room may not be listed yet); a refused host is done.
    lc.joinAsked = false;
    lc.failed = lc.host || code == net::ErrorCode::ServerFull;
    lc.refusedFull = code == net::ErrorCode::ServerFull;
  };
  cb.onCall = [&lc](std::int32_t, const std::string&, const net::ValueArray& args, std::int32_t) {
    if (args.size() < 2) return;
    const auto* sent = args[0].TryGet<double>();
    const auto* seq = args[1].TryGet<std::int32_t>();
    if (sent == nullptr || seq == nullptr) return;
    ++lc.callsReceived;
    if (*seq != lc.lastSeen + 1) ++lc.outOfOrder;
    lc.lastSeen = *seq;
    lc.latencyUs.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(0, NowUs() - static_cast<std::int64_t>(*sent))));
  };
  cb.onEvent = [&lc](std::uint8_t, const net::Value&, std::int32_t sender) {
    if (sender != lc.client.localActor()) ++lc.eventsReceived;
  };
}

struct Shared {
  const Options* options = nullptr;
  std::atomic<int> ready{0};
  std::atomic<int> refused{0};
  std::atomic<bool> send{false};
  std::atomic<bool> lateGo{false};
  std::atomic<bool> stop{false};
};

// Keeps `poller` watching the sockets a client has now: they change when it moves to a room's
// server. A closed socket leaves the set by itself, so a failed removal is expected.
void WatchSockets(int poller, std::size_t client, const std::array<int, 2>& now, std::array<int, 2>& watched) {
  if (now == watched) return;
  for (int fd : watched) {
    if (fd >= 0) epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
  }
  for (int fd : now) {
    if (fd < 0) continue;
    epoll_event e{.events = EPOLLIN, .data = {.u64 = client}};
    epoll_ctl(poller, EPOLL_CTL_ADD, fd, &e);
  }
  watched = now;
}

// `lateUs` gets, for each sleep that ran to its time-out while the load was sent, how many
// microseconds past that time the thread woke: its wait for a core, which every receipt the
// thread times includes as well.
void RunThread(Shared& shared, std::vector<std::unique_ptr<LoadClient>>& clients, std::vector<std::uint32_t>& lateUs) {
  const Options& o = *shared.options;
  const net::ValueMap floats = FloatMap();
  const std::int64_t callEvery = o.callsPerSecond > 0 ? 1000000 / o.callsPerSecond : 0;
  const std::int64_t eventEvery = o.eventsPerSecond > 0 ? 1000000 / o.eventsPerSecond : 0;
  const auto start = [&o](LoadClient& lc) {
    net::ConnectSettings s;
    s.port = o.port;
    s.appId = "wrenfield";
    s.appVersion = "load";
    s.nickName = lc.room + (lc.host ? "-a" : "-b");
    lc.client.Connect(s);
    lc.started = true;
  };
  for (auto& lc : clients) {
    Wire(*lc);
    if (!lc->late) start(*lc);
  }
  std::vector<bool> counted(clients.size(), false);
  std::vector<bool> readable(clients.size(), true);
  // Each client's sockets, watched by one epoll set: a wake-up names the ready clients only.
  std::vector<std::array<int, 2>> watched(clients.size(), {-1, -1});
  const int poller = epoll_create1(EPOLL_CLOEXEC);
  std::vector<epoll_event> ready(clients.size() * 2);
  while (!shared.stop) {
    const std::int64_t now = NowUs();
    std::int64_t wakeUs = now + kHousekeepingUs;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      LoadClient& lc = *clients[i];
      if (!lc.started) {
        if (shared.lateGo) start(lc);
        continue;
      }
      const bool sending = shared.send && lc.joined && lc.client.players().size() >= 2;
      const bool callDue = sending && callEvery > 0 && now >= lc.nextCallUs;
      const bool eventDue = sending && eventEvery > 0 && now >= lc.nextEventUs;
      // A client is serviced when its sockets have traffic, after it sends, and now and then
      // for ENet's own timers (pings, resends); reading idle sockets would cost the machine.
      if (readable[i] || now >= lc.nextServiceUs) {
        readable[i] = false;
        lc.nextServiceUs = now + kHousekeepingUs;
        lc.client.Service();
      }
      // The guest joins once its host's room exists.
      if (!lc.host && !lc.joined && !lc.joinAsked && !lc.failed && lc.client.state() == net::ClientState::Connected &&
          clients[i - 1]->joined) {
        lc.joinAsked = lc.client.JoinRoom(lc.room);
      }
      if (!counted[i] && (lc.joined || lc.failed)) {
        counted[i] = true;
        ++shared.ready;
        if (lc.refusedFull) ++shared.refused;
      }
      if (callDue) {
        lc.nextCallUs = std::max(lc.nextCallUs + callEvery, now - callEvery);
        lc.client.Call(1, "SyncLoad", net::CallTarget::Others,
                       {net::Value(static_cast<double>(NowUs())), net::Value(lc.sequence++), net::Value(floats)});
        ++lc.callsSent;
      }
      if (eventDue) {
        lc.nextEventUs = std::max(lc.nextEventUs + eventEvery, now - eventEvery);
        lc.client.RaiseEvent(7, net::Value(lc.sequence));
        ++lc.eventsSent;
      }
      // Service flushes: what was queued leaves now, not on the thread's next round.
      if (callDue || eventDue) {
        lc.nextServiceUs = now + kHousekeepingUs;
        lc.client.Service();
      }
      wakeUs = std::min(wakeUs, lc.nextServiceUs);
      if (sending && callEvery > 0) wakeUs = std::min(wakeUs, lc.nextCallUs);
      if (sending && eventEvery > 0) wakeUs = std::min(wakeUs, lc.nextEventUs);
    }
    // Sleep until a socket has traffic or a send is due.
    for (std::size_t i = 0; i < clients.size(); ++i) WatchSockets(poller, i, clients[i]->client.sockets(), watched[i]);
    const std::int64_t waitUs = std::clamp<std::int64_t>(wakeUs - NowUs(), 0, kHousekeepingUs);
    const timespec timeout{.tv_sec = 0, .tv_nsec = static_cast<long>(waitUs * 1000)};
    sigset_t none;
    sigemptyset(&none);
    const std::int64_t dueUs = NowUs() + waitUs;
    const int n = epoll_pwait2(poller, ready.data(), static_cast<int>(ready.size()), &timeout, &none);
    if (n == 0 && shared.send) lateUs.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(0, NowUs() - dueUs)));
    for (int k = 0; k < n; ++k) readable[ready[static_cast<std::size_t>(k)].data.u64] = true;
  }
  close(poller);
}

std::uint32_t Percentile(const std::vector<std::uint32_t>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[i];
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Every client in one list, host then guest for each room, spread over the threads by room.
  std::vector<std::vector<std::unique_ptr<LoadClient>>> perThread(static_cast<std::size_t>(o.threads));
  for (int r = 0; r < o.rooms + o.lateRooms; ++r) {
    auto& list = perThread[static_cast<std::size_t>(r % o.threads)];
    for (int k = 0; k < 2; ++k) {
      auto lc = std::make_unique<LoadClient>();
      lc->host = k == 0;
      lc->late = r >= o.rooms;
      lc->room = fmt::format("load-{}", r);
      lc->latencyUs.reserve(static_cast<std::size_t>(o.callsPerSecond * o.seconds + 64));
      list.push_back(std::move(lc));
    }
  }
  Shared shared;
  shared.options = &o;
  std::vector<std::vector<std::uint32_t>> lateByThread(perThread.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < perThread.size(); ++t) {
    threads.emplace_back([&shared, &list = perThread[t], &late = lateByThread[t]] { RunThread(shared, list, late); });
  }

  const auto setupUntil = Clock::now() + std::chrono::seconds(60);
  while (shared.ready < o.rooms * 2 && Clock::now() < setupUntil) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const std::uint64_t ticksBefore = ProcessTicks(o.serverPid);
  const std::uint64_t ownTicksBefore = ProcessTicks(getpid());
  const auto start = Clock::now();
  shared.send = true;
  if (o.lateRooms > 0 && o.seconds > 2) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    shared.lateGo = true;
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds - 2));
  } else {
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  }
  shared.send = false;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const std::uint64_t ticksAfter = ProcessTicks(o.serverPid);
  const std::uint64_t ownTicksAfter = ProcessTicks(getpid());
  // Let what is in flight land before counting.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  shared.stop = true;
  for (std::thread& t : threads) t.join();

  std::uint64_t callsSent = 0, callsReceived = 0, outOfOrder = 0, eventsSent = 0, eventsReceived = 0;
  int joinedRooms = 0;
  std::vector<std::uint32_t> latency;
  for (auto& list : perThread) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const LoadClient& lc = *list[i];
      callsSent += lc.callsSent;
      callsReceived += lc.callsReceived;
      outOfOrder += lc.outOfOrder;
      eventsSent += lc.eventsSent;
      eventsReceived += lc.eventsReceived;
      if (lc.host && lc.joined && list[i + 1]->joined) ++joinedRooms;
      latency.insert(latency.end(), lc.latencyUs.begin(), lc.latencyUs.end());
    }
  }
  std::sort(latency.begin(), latency.end());
  std::vector<std::uint32_t> late;
  for (const auto& l : lateByThread) late.insert(late.end(), l.begin(), l.end());
  std::sort(late.begin(), late.end());
  const auto coresOf = [&](std::uint64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(ticksPerSecond) / elapsed;
  };
  fmt::print("rooms {} asked ({} late), {} playing, {} rooms refused as full; {:.1f} s\n", o.rooms + o.lateRooms,
             o.lateRooms, joinedRooms, shared.refused.load(), elapsed);
  fmt::print("calls sent {}, received {} ({:.3f}%), out of order {}\n", callsSent, callsReceived,
             callsSent > 0 ? 100.0 * static_cast<double>(callsReceived) / static_cast<double>(callsSent) : 0.0,
             outOfOrder);
  fmt::print("events sent {}, received {}\n", eventsSent, eventsReceived);
  fmt::print("latency ms: p50 {:.3f}, p99 {:.3f}, p99.9 {:.3f}, max {:.3f}\n", Percentile(latency, 0.5) / 1000.0,
             Percentile(latency, 0.99) / 1000.0, Percentile(latency, 0.999) / 1000.0,
             latency.empty() ? 0.0 : latency.back() / 1000.0);
  fmt::print("roomload's own wake-up lateness ms: p50 {:.3f}, p99 {:.3f}, p99.9 {:.3f} ({} wake-ups)\n",
             Percentile(late, 0.5) / 1000.0, Percentile(late, 0.99) / 1000.0, Percentile(late, 0.999) / 1000.0,
             late.size());
  if (o.serverPid > 0) fmt::print("server CPU {:.2f} cores\n", coresOf(ticksAfter - ticksBefore));
  // The tool shares the machine: what it burns is taken from the server.
  fmt::print("roomload CPU {:.2f} cores\n", coresOf(ownTicksAfter - ownTicksBefore));
  return 0;
}
