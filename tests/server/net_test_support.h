/*
 * Lets a test thread drive a server and several game clients and check what each client was told.
 * A test hands a client closures, which its loop runs between ticks while the test blocks until
 * they are done. The network callbacks turn what happens into text lines, and the test waits for a
 * line or compares the list. One mutex per client guards the queue, the lines and the running
 * flag, and no closure or callback runs with it held.
 */
#pragma once
// Real room server and real clients on their own threads, for the co-op tests. Every wait is
// bounded; everything stays on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/network_client.h"
#include "engine/net/network_service.h"
#include "server/room_server.h"

namespace roomservice::testing {

namespace net = engine::net;

inline constexpr const char* kAppId = "wrenfield";
// Serves both as the client's appVersion and as the room's Version property, so GameRoom and
// GameExpectation match by default.
inline constexpr const char* kVersion = "0.1.0";
// Generous: it bounds only a failing wait, and a loaded machine can starve the client threads.
inline constexpr auto kWait = std::chrono::seconds(30);

/// A short text for a value, for the callback lines.
inline std::string Describe(const net::Value& v) {
  if (v.IsNull()) return "null";
  if (auto* b = v.TryGet<bool>()) return *b ? "true" : "false";
  if (auto* i = v.TryGet<std::int32_t>()) return std::to_string(*i);
  // The suffix keeps number types apart in a line: an int 1 prints as 1, a float as 1f and a
  // double as 1d.
  if (auto* f = v.TryGet<float>()) return fmt::format("{}f", *f);
  if (auto* d = v.TryGet<double>()) return fmt::format("{}d", *d);
  if (auto* s = v.TryGet<std::string>()) return *s;
  if (auto* a = v.TryGet<net::ValueArray>()) {
    std::string out = "[";
    for (std::size_t i = 0; i < a->size(); ++i) out += (i ? "," : "") + Describe((*a)[i]);
    return out + "]";
  }
  if (auto* m = v.TryGet<net::ValueMap>()) {
    std::string out = "{";
    // A size above 1 means an entry already follows the brace, so only later entries get a comma.
    for (const auto& [k, e] : *m) out += (out.size() > 1 ? "," : "") + k + "=" + Describe(e);
    return out + "}";
  }
  // Any other type shows its name alone, so two different values of it give the same text.
  return v.TypeName();
}

/// roomserver in-process on 127.0.0.1, port 0, serviced on its own thread.
class ServerThread {
 public:
  // The lambda edits the parameter before server_ is built from it, so these three fields override
  // whatever the caller set. Port 0 lets the system pick a free port, and tests that run side by
  // side do not collide; read the real one from port().
  explicit ServerThread(ServerSettings settings = {}) : server_([&] {
    settings.port = 0;
    settings.bindAddress = "127.0.0.1";
    settings.logLevel = LogLevel::Warn;
    return settings;
  }()) {
    // Start runs on the constructing thread, before the service thread exists, so a test can use
    // port() as soon as the constructor returns.
    server_.Start();
    thread_ = std::thread([this] { server_.Run(stop_); });
  }
  ~ServerThread() { Stop(); }
  /// Stops the server now, as SIGTERM would; the destructor then has nothing left to do.
  void Stop() {
    // After the join the thread is no longer joinable, which makes a second call do nothing.
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
  }
  std::uint16_t port() const { return server_.port(); }
  const ServerStats& stats() const { return server_.stats(); }
  const RoomDirectory& directory() const { return server_.directory(); }

 private:
  RoomServer server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

/// A client World on its own thread, with its NetworkService, ticked every millisecond as a
/// second game process would be. Requests run on that thread; every callback is written down
/// as one line.
class ClientThread {
 public:
  using Setup = std::function<void(engine::World&, engine::net::NetworkService&)>;

  explicit ClientThread(std::string nick, engine::WorldOptions options = {.logToStderr = false}, Setup setup = {})
      : nick_(std::move(nick)) {
    // The options and setup are copied into the thread's closure, because Loop refers to them from
    // a thread that outlives this constructor's parameters.
    thread_ = std::thread([this, options, setup] { Loop(options, setup); });
    // Blocks until the callbacks are set on the client's thread, so no later request can be
    // answered before its line would be recorded.
    DoWorld([this](engine::World&, engine::net::NetworkService& n) { Record(n); });
  }
  ~ClientThread() {
    {
      // The lock must be gone before the join: Loop needs the mutex to see the flag, and would
      // otherwise never end.
      std::lock_guard lock(mutex_);
      running_ = false;
    }
    thread_.join();
  }

  /// Runs `fn` on the client's thread, with its World current, and waits for it.
  void DoWorld(std::function<void(engine::World&, engine::net::NetworkService&)> fn) {
    // Never call this from the client's own thread, for instance inside another task: it would
    // wait for a task that only that thread can run. The closure may refer to locals here because
    // the caller does not leave before done is set. A fatal assertion in fn leaves fn alone; the
    // task still finishes and the test goes on.
    std::unique_lock lock(mutex_);
    bool done = false;
    tasks_.push_back([&](engine::World& w, engine::net::NetworkService& n) {
      fn(w, n);
      // Taken only after fn returns, since fn may fire callbacks that lock the same mutex in Line.
      std::lock_guard inner(mutex_);
      done = true;
      doneCv_.notify_all();
    });
    doneCv_.wait(lock, [&] { return done; });
  }
  void Do(std::function<void(net::NetworkClient&)> fn) {
    DoWorld([&](engine::World&, engine::net::NetworkService& n) { fn(n.client()); });
  }
  template <class R>
  R Get(std::function<R(net::NetworkClient&)> fn) {
    // R needs a default value and assignment, as the result is filled in on the client's thread
    // and returned on the caller's.
    R result{};
    Do([&](net::NetworkClient& c) { result = fn(c); });
    return result;
  }
  /// Ticks on until `pred` holds on the client's thread; bounded by kWait.
  bool WaitWorld(std::function<bool(engine::World&, engine::net::NetworkService&)> pred) {
    // The predicate may run many times, once per try, so it should only look. Time is checked
    // between tries.
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < until) {
      bool ok = false;
      DoWorld([&](engine::World& w, engine::net::NetworkService& n) { ok = pred(w, n); });
      if (ok) return true;
      // Sleeps without the lock, so the client can tick between two tries.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << nick_ << " waited in vain for its World";
    return false;
  }

  void Connect(std::uint16_t port, std::string appId = kAppId, std::string sessionToken = {}) {
    Do([&](net::NetworkClient& c) {
      net::ConnectSettings s;
      s.port = port;
      s.appId = appId;
      s.appVersion = kVersion;
      s.nickName = nick_;
      s.sessionToken = sessionToken;
      // Covers only the client's acceptance of the request; the outcome comes later as a
      // "connected" or "disconnected:" line.
      EXPECT_TRUE(c.Connect(s));
    });
  }
  /// Connects, waits for the server's welcome and joins the lobby.
  void ConnectToLobby(std::uint16_t port) {
    Connect(port);
    // A failure here leaves this function only, not the calling test.
    ASSERT_TRUE(WaitFor("connected"));
    Do([](net::NetworkClient& c) { c.JoinLobby(); });
    ASSERT_TRUE(WaitFor("joinedLobby"));
  }

  /// Waits until a line equal to `line` was written; bounded by kWait.
  bool WaitFor(const std::string& line) {
    // Searches every line kept so far, so a line written before the call counts too. To wait for a
    // second "connected", call ClearLines before the request.
    return WaitUntil([&](const std::vector<std::string>& lines) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }
  bool WaitUntil(std::function<bool(const std::vector<std::string>&)> pred) {
    std::unique_lock lock(mutex_);
    // The predicate runs on the caller's thread with the mutex held, so it must use its argument
    // and not call Lines or DoWorld, which would lock again.
    const bool ok = linesCv_.wait_for(lock, kWait, [&] { return pred(lines_); });
    if (!ok) ADD_FAILURE() << nick_ << " waited in vain; lines:\n" << JoinedLocked();
    return ok;
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  /// Lines that start with `prefix`, in order.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : Lines()) {
      // Searching back from position 0 can match only at the start: "left:" finds "left:2:bob" but
      // not "leftRoom".
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }
  /// The lines from the first that starts with `prefix` on.
  std::vector<std::string> LinesFrom(const std::string& prefix) {
    std::vector<std::string> all = Lines();
    auto it = std::find_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    // Empty if no line has the prefix.
    return {it, all.end()};
  }
  void ClearLines() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  std::int32_t Actor() {
    return Get<std::int32_t>([](net::NetworkClient& c) { return c.localActor(); });
  }
  const std::string& nick() const { return nick_; }

 private:
  void Loop(const engine::WorldOptions& options, const Setup& setup) {
    engine::World world(options);
    auto& service = world.AddService<engine::net::NetworkService>(world);
    // Runs before the first task and tick, so services added here are there for both.
    if (setup) setup(world, service);
    for (;;) {
      std::deque<std::function<void(engine::World&, engine::net::NetworkService&)>> tasks;
      {
        std::lock_guard lock(mutex_);
        if (!running_) break;
        // Takes the whole queue at once and runs it unlocked, in order; a task queued meanwhile
        // waits for the next pass.
        tasks.swap(tasks_);
      }
      for (auto& t : tasks) t(world, service);
      // One fixed step of game time for about a millisecond of real time, so game time runs well
      // ahead of the clock.
      world.Tick(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void Line(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    linesCv_.notify_all();
  }

  // The caller must hold the mutex.
  std::string JoinedLocked() const {
    std::string out;
    for (const std::string& l : lines_) out += "  " + l + "\n";
    return out;
  }

  // Tests match these lines literally, so changing a format breaks them. onTransform is left unset
  // for tests that want it.
  void Record(engine::net::NetworkService& service) {
    net::NetworkClient& c = service.client();
    auto& cb = service.callbacks();
    cb.onConnected = [this] { Line("connected"); };
    cb.onDisconnected = [this](net::DisconnectCause cause) {
      Line(std::string("disconnected:") + net::DisconnectCauseText(cause));
    };
    cb.onJoinedLobby = [this] { Line("joinedLobby"); };
    cb.onLeftLobby = [this] { Line("leftLobby"); };
    cb.onRoomListUpdate = [this](const std::vector<net::RoomListEntry>& entries, bool full) {
      for (const auto& e : entries) {
        // An open room r with one of two players in a full list gives
        // "room:r:1/2:open:full:{...}".
        Line(fmt::format("room:{}:{}/{}:{}{}{}:{}", e.name, e.playerCount, e.maxPlayers, e.isLocked ? "locked" : "open",
                         e.removed ? ":removed" : "", full ? ":full" : "", Describe(net::Value(e.properties))));
      }
      // Written even when the full list has no rooms, so a test can tell an empty lobby from no
      // answer.
      if (full) Line("roomListEnd");
    };
    // The callback brings no arguments, so the facts are read from the client at that moment. The
    // second player of room r gets "joinedRoom:r:actor2:master1".
    cb.onJoinedRoom = [this, &c] {
      Line(fmt::format("joinedRoom:{}:actor{}:master{}", c.room().name, c.localActor(), c.masterActor()));
    };
    cb.onJoinFailed = [this](net::ErrorCode code, const std::string&) {
      // Only the number is kept; the message text is dropped, so its wording can change freely.
      Line(fmt::format("joinFailed:{}", static_cast<int>(code)));
    };
    cb.onLeftRoom = [this] { Line("leftRoom"); };
    cb.onPlayerEntered = [this](const net::ActorInfo& a) { Line(fmt::format("entered:{}:{}", a.number, a.nickName)); };
    cb.onPlayerLeft = [this](const net::ActorInfo& a) { Line(fmt::format("left:{}:{}", a.number, a.nickName)); };
    cb.onMasterSwitched = [this](std::int32_t m) { Line(fmt::format("master:{}", m)); };
    cb.onRoomPropertyChanged = [this](const std::string& k, const net::Value& v, std::int32_t s) {
      Line(fmt::format("prop:{}={}:from{}", k, Describe(v), s));
    };
    cb.onOperationFailed = [this](net::MessageId op, net::ErrorCode code, const std::string&) {
      Line(fmt::format("opFailed:{}:{}", static_cast<int>(op), static_cast<int>(code)));
    };
    cb.onInstantiate = [this](const net::NetworkObjectInfo& o) {
      // An object with several views is named by its first id alone.
      Line(fmt::format("instantiate:{}:{}:owner{}:from{}", o.templatePath, o.viewIds.front(), o.owner, o.creator));
    };
    cb.onDestroy = [this](std::int32_t view, std::int32_t sender) { Line(fmt::format("destroy:{}:from{}", view, sender)); };
    cb.onOwnershipChanged = [this](std::int32_t view, std::int32_t owner, std::int32_t sender) {
      Line(fmt::format("owner:{}:{}:from{}", view, owner, sender));
    };
    cb.onCall = [this](std::int32_t view, const std::string& method, const net::ValueArray& args, std::int32_t sender) {
      // Wrapping the arguments makes them print as one list, so a call without any shows "[]".
      Line(fmt::format("call:{}:{}:{}:from{}", view, method, Describe(net::Value(args)), sender));
    };
    cb.onEvent = [this](std::uint8_t code, const net::Value& payload, std::int32_t sender) {
      Line(fmt::format("event:{}:{}:from{}", code, Describe(payload), sender));
    };
  }

  std::string nick_;
  std::mutex mutex_;
  // Kept apart from linesCv_ so that new lines do not wake callers waiting for a task.
  std::condition_variable doneCv_;
  std::condition_variable linesCv_;
  std::deque<std::function<void(engine::World&, engine::net::NetworkService&)>> tasks_;
  std::vector<std::string> lines_;
  bool running_ = true;
  std::thread thread_;
};

/// The room options the game creates its rooms with.
inline net::RoomOptions GameRoom(std::string password = {}) {
  net::RoomOptions o;
  // A test that needs a third peer must raise this before it creates the room.
  o.maxPlayers = 2;
  o.properties = {{"GameMode", net::Value("大厅")},
                  {"GameStatus", net::Value("Lobby")},
                  {"Version", net::Value(kVersion)},
                  {"Secret", net::Value("unlisted")}};
  // Secret is left out on purpose: it is a room property but no lobby key, so a listing that
  // showed it would be wrong.
  o.lobbyKeys = {"GameMode", "GameStatus", "Version"};
  o.password = std::move(password);
  return o;
}

/// What the game expects of a room it joins.
inline net::ValueMap GameExpectation(std::string version = kVersion) {
  // Pass another version to get an expectation that a GameRoom does not meet.
  return {{"GameStatus", net::Value("Lobby")}, {"Version", net::Value(std::move(version))}};
}

}  // namespace roomservice::testing
