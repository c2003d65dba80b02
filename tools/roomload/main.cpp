// roomload: drives a running roomserver with rooms of two NetworkClients each, as players
// would, and reports what arrived and how late, and how late its own threads woke (a share
// of every receipt it times). Each client sends 50 calls a second, each with a 42-float map,
// and 20 events a second. Usage: roomload --help.
#include <fmt/core.h>
#include <sys/epoll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
  /// After a round with traffic a thread waits this long before it reads its sockets again
  /// (microseconds; 0: whenever traffic comes), as a game reads once a frame.
  int paceUs = 0;
  /// Load processes, each with its share of the rooms and --threads threads.
  int processes = 1;
};

constexpr const char* kUsage =
    "usage: roomload [--port N] [--rooms N] [--late N] [--seconds N] [--threads N] [--calls N] [--events N]\n"
    "                [--server-pid PID] [--pace US] [--processes N]\n"
    "  rooms of two clients each against roomserver on 127.0.0.1:PORT; late rooms come 2 s into the load;\n"
    "  PID names the server for its CPU; US paces each thread's reads after traffic (default 0);\n"
    "  N load processes share the rooms, each with the threads asked\n";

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
  /// When the thread learnt that this client's sockets had traffic: a receipt is timed from
  /// there, not from when the thread got round to reading them.
  std::int64_t readableSinceUs = 0;
  /// Where in the call and event periods this client sends (0..1): players are not in step,
  /// but the clients of one thread are, so that the thread wakes once to send for them all.
  double phase = 0;
  bool sendingStarted = false;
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

// How often the threads of a process have gone to sleep and been woken, summed over them.
std::uint64_t ProcessWakeUps(int pid) {
  if (pid <= 0) return 0;
  std::uint64_t total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid), error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("voluntary_ctxt_switches:")) total += std::stoull(line.substr(line.find(':') + 1));
    }
  }
  return total;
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
    } else if (option == "--processes") {
      ok = ParseInt(value, 1, 16, o.processes);
    } else if (option == "--pace") {
      ok = ParseInt(value, 0, 20000, o.paceUs);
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
    // A datagram that came while this very read was under way is timed from now.
    const auto sentUs = static_cast<std::int64_t>(*sent);
    const std::int64_t receivedUs = sentUs < lc.readableSinceUs ? lc.readableSinceUs : NowUs();
    lc.latencyUs.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(0, receivedUs - sentUs)));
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
  sigset_t none;
  sigemptyset(&none);
  const auto noteLateness = [&](std::int64_t dueUs) {
    if (shared.send) lateUs.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(0, NowUs() - dueUs)));
  };
  bool hadTraffic = false;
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
      if (sending && !lc.sendingStarted) {
        lc.sendingStarted = true;
        lc.nextCallUs = now + static_cast<std::int64_t>(lc.phase * static_cast<double>(callEvery));
        lc.nextEventUs = now + static_cast<std::int64_t>(lc.phase * static_cast<double>(eventEvery));
      }
      const bool callDue = sending && callEvery > 0 && now >= lc.nextCallUs;
      const bool eventDue = sending && eventEvery > 0 && now >= lc.nextEventUs;
      // A client is serviced when its sockets have traffic, after it sends, and now and then
      // for ENet's own timers (pings, resends); reading idle sockets would cost the machine.
      if (readable[i] || now >= lc.nextServiceUs) {
        if (!readable[i]) lc.readableSinceUs = NowUs();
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
      // What was queued leaves now, not on the thread's next round; the sockets are read when
      // they have traffic.
      if (callDue || eventDue) lc.client.Flush();
      wakeUs = std::min(wakeUs, lc.nextServiceUs);
      if (sending && callEvery > 0) wakeUs = std::min(wakeUs, lc.nextCallUs);
      if (sending && eventEvery > 0) wakeUs = std::min(wakeUs, lc.nextEventUs);
    }
    for (std::size_t i = 0; i < clients.size(); ++i) WatchSockets(poller, i, clients[i]->client.sockets(), watched[i]);
    // Paced, the traffic of the interval is read in one round, and the server's sends to a
    // thread that is not waiting on its sockets wake nobody.
    if (hadTraffic && o.paceUs > 0) {
      const std::int64_t untilUs = std::min(now + o.paceUs, wakeUs);
      if (untilUs > NowUs()) {
        std::this_thread::sleep_for(std::chrono::microseconds(untilUs - NowUs()));
        noteLateness(untilUs);
      }
    }
    // Sleep until a socket has traffic or a send is due.
    const std::int64_t waitUs = std::clamp<std::int64_t>(wakeUs - NowUs(), 0, kHousekeepingUs);
    const timespec timeout{.tv_sec = 0, .tv_nsec = static_cast<long>(waitUs * 1000)};
    const std::int64_t dueUs = NowUs() + waitUs;
    const int n = epoll_pwait2(poller, ready.data(), static_cast<int>(ready.size()), &timeout, &none);
    if (n == 0 && waitUs > 0) noteLateness(dueUs);
    hadTraffic = n > 0;
    const std::int64_t wokeUs = NowUs();
    for (int k = 0; k < n; ++k) {
      const std::size_t i = ready[static_cast<std::size_t>(k)].data.u64;
      if (!readable[i]) clients[i]->readableSinceUs = wokeUs;
      readable[i] = true;
    }
  }
  close(poller);
}

std::uint32_t Percentile(const std::vector<std::uint32_t>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[i];
}

// What one load process measured while it sent.
struct Tally {
  std::uint64_t callsSent = 0, callsReceived = 0, outOfOrder = 0, eventsSent = 0, eventsReceived = 0;
  std::uint64_t joinedRooms = 0, refusedRooms = 0, ownTicks = 0;
  std::vector<std::uint32_t> latencyUs, lateUs;

  void Add(const Tally& t) {
    callsSent += t.callsSent;
    callsReceived += t.callsReceived;
    outOfOrder += t.outOfOrder;
    eventsSent += t.eventsSent;
    eventsReceived += t.eventsReceived;
    joinedRooms += t.joinedRooms;
    refusedRooms += t.refusedRooms;
    ownTicks += t.ownTicks;
    latencyUs.insert(latencyUs.end(), t.latencyUs.begin(), t.latencyUs.end());
    lateUs.insert(lateUs.end(), t.lateUs.begin(), t.lateUs.end());
  }
};

// How a load run tells its driver it is ready, waits for the word to send, and says it stopped.
struct Cues {
  std::function<void()> ready;
  std::function<void()> go;
  std::function<void()> stopped;
};

// Plays the rooms `first` to `first + count - 1` and the late rooms `firstLate` on: sets them
// up, waits for the go, sends for the run's seconds and lets what is in flight land.
Tally RunLoad(const Options& o, int first, int count, int firstLate, int lateCount, const Cues& cues) {
  // Every client in one list, host then guest for each room, spread over the threads by room.
  std::vector<std::vector<std::unique_ptr<LoadClient>>> perThread(static_cast<std::size_t>(o.threads));
  // The golden ratio's fraction spreads the threads' phases evenly however many there are;
  // `first` tells this process's threads from the others'.
  constexpr double kPhaseStep = 0.6180339887498949;
  for (int k = 0; k < count + lateCount; ++k) {
    const bool late = k >= count;
    const int room = late ? o.rooms + firstLate + (k - count) : first + k;
    auto& list = perThread[static_cast<std::size_t>(k % o.threads)];
    for (int side = 0; side < 2; ++side) {
      auto lc = std::make_unique<LoadClient>();
      lc->host = side == 0;
      lc->late = late;
      lc->room = fmt::format("load-{}", room);
      const double turn = static_cast<double>(first + k % o.threads) * kPhaseStep;
      lc->phase = turn - static_cast<double>(static_cast<std::int64_t>(turn));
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
  while (shared.ready < count * 2 && Clock::now() < setupUntil) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  cues.ready();
  cues.go();

  const std::uint64_t ownTicksBefore = ProcessTicks(getpid());
  shared.send = true;
  if (lateCount > 0 && o.seconds > 2) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    shared.lateGo = true;
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds - 2));
  } else {
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  }
  shared.send = false;
  cues.stopped();
  Tally tally;
  tally.ownTicks = ProcessTicks(getpid()) - ownTicksBefore;
  // Let what is in flight land before counting.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  shared.stop = true;
  for (std::thread& t : threads) t.join();

  for (auto& list : perThread) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const LoadClient& lc = *list[i];
      tally.callsSent += lc.callsSent;
      tally.callsReceived += lc.callsReceived;
      tally.outOfOrder += lc.outOfOrder;
      tally.eventsSent += lc.eventsSent;
      tally.eventsReceived += lc.eventsReceived;
      if (lc.host && lc.joined && list[i + 1]->joined) ++tally.joinedRooms;
      tally.latencyUs.insert(tally.latencyUs.end(), lc.latencyUs.begin(), lc.latencyUs.end());
    }
  }
  tally.refusedRooms = static_cast<std::uint64_t>(shared.refused.load());
  for (const auto& l : lateByThread) tally.lateUs.insert(tally.lateUs.end(), l.begin(), l.end());
  return tally;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* at = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* at = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void WriteTally(int fd, const Tally& t) {
  const std::uint64_t counts[] = {t.callsSent, t.callsReceived, t.outOfOrder, t.eventsSent, t.eventsReceived,
                                  t.joinedRooms, t.refusedRooms, t.ownTicks, t.latencyUs.size(), t.lateUs.size()};
  WriteAll(fd, counts, sizeof counts);
  WriteAll(fd, t.latencyUs.data(), t.latencyUs.size() * sizeof(std::uint32_t));
  WriteAll(fd, t.lateUs.data(), t.lateUs.size() * sizeof(std::uint32_t));
}

bool ReadTally(int fd, Tally& t) {
  std::uint64_t counts[10] = {};
  if (!ReadAll(fd, counts, sizeof counts)) return false;
  t.callsSent = counts[0];
  t.callsReceived = counts[1];
  t.outOfOrder = counts[2];
  t.eventsSent = counts[3];
  t.eventsReceived = counts[4];
  t.joinedRooms = counts[5];
  t.refusedRooms = counts[6];
  t.ownTicks = counts[7];
  t.latencyUs.resize(counts[8]);
  t.lateUs.resize(counts[9]);
  return ReadAll(fd, t.latencyUs.data(), t.latencyUs.size() * sizeof(std::uint32_t)) &&
         ReadAll(fd, t.lateUs.data(), t.lateUs.size() * sizeof(std::uint32_t));
}

// The server's counters over the sending stretch.
struct ServerWindow {
  std::uint64_t ticks = 0, wakeUps = 0;
  Clock::time_point start;
  double elapsed = 0;
  void Begin(int pid) {
    ticks = ProcessTicks(pid);
    wakeUps = ProcessWakeUps(pid);
    start = Clock::now();
  }
  void End(int pid) {
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    ticks = ProcessTicks(pid) - ticks;
    wakeUps = ProcessWakeUps(pid) - wakeUps;
  }
};

// One child process per share of the rooms, each in a session of its own so that the
// scheduler gives it a share of the machine of its own. Each says when it is ready, sends
// when all are, and hands back its tally. False when a child failed.
bool RunProcesses(const Options& o, ServerWindow& server, Tally& total) {
  struct Child {
    pid_t pid = -1;
    int toParent = -1, toChild = -1;
  };
  std::vector<Child> children(static_cast<std::size_t>(o.processes));
  for (int k = 0; k < o.processes; ++k) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return false;
    const int first = o.rooms * k / o.processes, last = o.rooms * (k + 1) / o.processes;
    const int firstLate = o.lateRooms * k / o.processes, lastLate = o.lateRooms * (k + 1) / o.processes;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      setsid();
      close(up[0]);
      close(down[1]);
      const Cues cues{[&] { WriteAll(up[1], "r", 1); },
                      [&] {
                        char go = 0;
                        ReadAll(down[0], &go, 1);
                      },
                      [] {}};
      WriteTally(up[1], RunLoad(o, first, last - first, firstLate, lastLate - firstLate, cues));
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    children[static_cast<std::size_t>(k)] = {pid, up[0], down[1]};
  }
  bool ok = true;
  for (Child& c : children) {
    char ready = 0;
    ok = ReadAll(c.toParent, &ready, 1) && ok;
  }
  server.Begin(o.serverPid);
  for (Child& c : children) WriteAll(c.toChild, "g", 1);
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  server.End(o.serverPid);
  for (Child& c : children) {
    Tally t;
    ok = ReadTally(c.toParent, t) && ok;
    total.Add(t);
    close(c.toParent);
    close(c.toChild);
    int status = 0;
    waitpid(c.pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  ServerWindow server;
  Tally tally;
  if (o.processes > 1) {
    if (!RunProcesses(o, server, tally)) {
      std::fputs("roomload: a load process failed\n", stderr);
      return 1;
    }
  } else {
    const Cues cues{[] {}, [&] { server.Begin(o.serverPid); }, [&] { server.End(o.serverPid); }};
    tally = RunLoad(o, 0, o.rooms, 0, o.lateRooms, cues);
  }
  std::sort(tally.latencyUs.begin(), tally.latencyUs.end());
  std::sort(tally.lateUs.begin(), tally.lateUs.end());
  const double elapsed = server.elapsed;
  const auto& latency = tally.latencyUs;
  const auto& late = tally.lateUs;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const auto coresOf = [&](std::uint64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(ticksPerSecond) / elapsed;
  };
  fmt::print("rooms {} asked ({} late), {} playing, {} rooms refused as full; {:.1f} s; {} load process(es)\n",
             o.rooms + o.lateRooms, o.lateRooms, tally.joinedRooms, tally.refusedRooms, elapsed, o.processes);
  fmt::print("calls sent {}, received {} ({:.3f}%), out of order {}\n", tally.callsSent, tally.callsReceived,
             tally.callsSent > 0 ? 100.0 * static_cast<double>(tally.callsReceived) / static_cast<double>(tally.callsSent)
                                 : 0.0,
             tally.outOfOrder);
  // A tool short of CPU sends less than it was asked to, which would flatter the server.
  const double asked = 2.0 * static_cast<double>(tally.joinedRooms) * o.callsPerSecond * elapsed;
  fmt::print("calls offered {:.1f}% of the {:.0f} the playing clients were to send\n",
             asked > 0 ? 100.0 * static_cast<double>(tally.callsSent) / asked : 0.0, asked);
  fmt::print("events sent {}, received {}\n", tally.eventsSent, tally.eventsReceived);
  fmt::print("latency ms: p50 {:.3f}, p99 {:.3f}, p99.9 {:.3f}, max {:.3f}\n", Percentile(latency, 0.5) / 1000.0,
             Percentile(latency, 0.99) / 1000.0, Percentile(latency, 0.999) / 1000.0,
             latency.empty() ? 0.0 : latency.back() / 1000.0);
  if (o.paceUs > 0) fmt::print("roomload reads its sockets at most every {} us after traffic\n", o.paceUs);
  fmt::print("roomload's own wake-up lateness ms: p50 {:.3f}, p99 {:.3f}, p99.9 {:.3f} ({} wake-ups)\n",
             Percentile(late, 0.5) / 1000.0, Percentile(late, 0.99) / 1000.0, Percentile(late, 0.999) / 1000.0,
             late.size());
  if (o.serverPid > 0) {
    // Every sleep of a server thread ends in a wake-up, a cost of its own beside the datagrams.
    fmt::print("server CPU {:.2f} cores, {:.0f} wake-ups a second\n", coresOf(server.ticks),
               static_cast<double>(server.wakeUps) / elapsed);
  }
  // The tool shares the machine: what it burns is taken from the server.
  fmt::print("roomload CPU {:.2f} cores\n", coresOf(tally.ownTicks));
  return 0;
}
