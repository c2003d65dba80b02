#pragma once
// A client World with the persistent managers of the networking and core services, on the
// calling thread or on a thread of its own for the co-op tests.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/core/world_seed.h"
#include "engine/core/world.h"
#include "engine/net/remote_call_table.h"
#include "game/core/core_types.h"
#include "game/core/entity_link.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"

namespace game_testing {

/// Stands in for the combat subsystem's Entity, with its player-level relay receiver.
struct TestEntity : engine::Component, game::EntityLink {
  int level = 0;
  int initialized = 0;
  void SetEntityLevel(int l) override { level = l; }
  void InitializeEntity() override { ++initialized; }
  void SyncLoadScene(const engine::net::RemoteCallInfo& info, std::string, std::string sceneID) {
    game::SceneLoadManager::SyncLoadScene(info, sceneID);
  }
  static void RemoteCalls(engine::net::RemoteCallTable<TestEntity>& calls) {
    calls.Add("SyncLoadScene", &TestEntity::SyncLoadScene);
  }
};
/// Stands in for the player-movement component.
struct TestPlayerMove : engine::Component, game::PlayerMoveLink {};

/// The three scene records and their scenes, each scene a floor and its start location.
inline void WriteSceneAssets(const testing_support::TempAssets& assets) {
  const struct {
    const char* id;
    int x;
  } scenes[] = {{"WrenfieldScene", 1}, {"LevelScene", 2}, {"Boss1Scene", 3}};
  int order = 0;
  for (const auto& s : scenes) {
    const std::string id = s.id, x = std::to_string(s.x);
    assets.Write("Data/Scene/" + std::to_string(++order) + id + ".json",
                 R"({"id": ")" + id + R"(", "startLocation": [)" + x + R"(, 2], "BGAudio": ")" + id + R"("})");
    assets.Write("Scenes/" + id + ".json", R"({"objects": [{"name": ")" + id + R"( Floor", "tag": "Ground"},
      {"name": "Start Location", "transform": {"position": [)" + x + R"(, 2]}}]})");
  }
}

/// Templates the network code takes by name.
inline void WriteCoreTemplates(const testing_support::TempAssets& assets) {
  assets.Write("Character/Tessaly.json", R"({"name": "Tessaly", "tag": "Entity",
    "components": [{"type": "UUID"}, {"type": "TestEntity"}, {"type": "TestPlayerMove"}]})");
  assets.Write("Entity/Bullet/Ball.json", R"({"name": "Ball", "tag": "Entity",
    "components": [{"type": "UUID"}, {"type": "TestEntity"}]})");
  assets.Write("Entity/Enemy/Entity_BOSS1.json", R"({"name": "Entity_BOSS1", "tag": "Entity",
    "components": [{"type": "UUID"}, {"type": "TestEntity"}]})");
  assets.Write("Entity/Bullet/Misnamed.json", R"({"name": "Other", "components": [{"type": "UUID"}]})");
  assets.Write("UI/UIDamageInfo.json", R"({"name": "UIDamageInfo", "components": [{"type": "UIDamageInfo"}]})");
  assets.Write("Effect/Spark.json", R"({"name": "Spark"})");
  WriteSceneAssets(assets);
}

/// Makes a World current on this thread with the managers in its persistent scene.
inline std::unique_ptr<engine::World> MakeCoreWorld(const std::filesystem::path& assetsRoot) {
  auto world = std::make_unique<engine::World>(engine::WorldOptions{.assetsRoot = assetsRoot, .randomSeed = game_testing::NextWorldSeed(), .logToStderr = false});
  world->MakeCurrent();
  game::RegisterCoreTypes(world->registry());
  world->registry().Component<TestEntity>("TestEntity");
  world->registry().Component<TestPlayerMove>("TestPlayerMove");
  engine::GameObject& managers = world->CreateObject("Managers");
  managers.AddComponent<game::UIManager>();
  managers.AddComponent<game::SceneLoadManager>();
  managers.AddComponent<game::CoeffManager>();
  managers.AddComponent<game::CharactersManager>();
  managers.AddComponent<game::NetworkManager>();
  game::NetworkServiceOf(*world).RegisterRemoteCalls<TestEntity>();
  return world;
}

/// Every log line of a World, for assertions.
class LogLines {
 public:
  explicit LogLines(engine::World& world) {
    world.log().AddListener([this](std::string_view m, engine::LogType, std::string_view) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(m);
    });
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int Count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return int(std::count(lines_.begin(), lines_.end(), line));
  }
  int CountContaining(const std::string& part) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

/// The prompts the UI hub of the current World has shown, oldest first.
inline std::vector<std::string> Prompts() {
  std::vector<std::string> out;
  if (auto* ui = game::UIManager::instance())
    for (const auto& p : ui->prompts()) out.push_back(p.message);
  return out;
}

/// A client World on its own thread that ticks by itself. The test runs work there and waits
/// for conditions; every wait is bounded.
class WorldThread {
 public:
  using Factory = std::function<std::unique_ptr<engine::World>()>;
  explicit WorldThread(std::filesystem::path assetsRoot) : WorldThread(Factory([assetsRoot] { return MakeCoreWorld(assetsRoot); })) {}
  /// A World that `make` builds on the thread.
  explicit WorldThread(Factory make) {
    thread_ = std::thread([this, make] {
      auto world = make();
      log_ = std::make_unique<LogLines>(*world);
      Loop(*world);
      world.reset();
    });
    Do([](engine::World&) {});
  }
  ~WorldThread() {
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      cv_.notify_all();
    }
    thread_.join();
  }

  /// Runs fn on the World's thread and waits for it.
  void Do(std::function<void(engine::World&)> fn) {
    std::unique_lock lock(mutex_);
    bool done = false;
    tasks_.push_back([&](engine::World& w) {
      fn(w);
      std::lock_guard inner(mutex_);
      done = true;
      cv_.notify_all();
    });
    cv_.notify_all();
    cv_.wait(lock, [&] { return done; });
  }
  template <class R>
  R Get(std::function<R(engine::World&)> fn) {
    R out{};
    Do([&](engine::World& w) { out = fn(w); });
    return out;
  }
  /// Ticks the World (one fixed step a tick) until pred holds; false after 10 s.
  bool TickUntil(std::function<bool(engine::World&)> pred, const char* what = "") {
    bool ok = false;
    Do([&](engine::World& w) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!(ok = pred(w)) && std::chrono::steady_clock::now() < until) {
        w.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    if (!ok) ADD_FAILURE() << "waited in vain: " << what;
    return ok;
  }
  /// Ticks for about `ms` milliseconds of real time.
  void TickFor(int ms) {
    Do([&](engine::World& w) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (std::chrono::steady_clock::now() < until) {
        w.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  LogLines& log() { return *log_; }

 private:
  // Between tasks the World keeps ticking, as a running client would, so that each client
  // answers the other while the test waits on one of them.
  void Loop(engine::World& world) {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait_for(lock, std::chrono::milliseconds(1), [&] { return !tasks_.empty() || !running_; });
      if (tasks_.empty() && !running_) return;
      if (tasks_.empty()) {
        lock.unlock();
        world.Tick();
        lock.lock();
        continue;
      }
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task(world);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void(engine::World&)>> tasks_;
  bool running_ = true;
  std::unique_ptr<LogLines> log_;
  std::thread thread_;
};

/// A test with one offline-ready core World over the core templates, and its log lines.
struct CoreWorldTest : ::testing::Test {
  testing_support::TempAssets assets;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<LogLines> log;

  void SetUp() override {
    WriteCoreTemplates(assets);
    world = MakeCoreWorld(assets.root());
    log = std::make_unique<LogLines>(*world);
  }
};

}  // namespace game_testing
