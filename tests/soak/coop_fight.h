#pragma once
// The reference fight in co-op: two started games in one room over a room server, the host
// (the master, owner of Tessaly and of the enemies) and the guest (owner of Mirt), each World on
// its own thread. Both run in lockstep, one fixed step a frame, as fast as they go; each World's
// traffic is counted by its network client. Used by the co-op benchmark and the soak.
#include <algorithm>
#include <barrier>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/run/characters_manager.h"
#include "tests/fight/fight_scene.h"
#include "tests/game/core/game_world.h"

namespace combat_test {

/// How far the guest's copies of the master's enemies are from the master's own state.
struct CoopGap {
  /// Largest age, in seconds of game time, of the master's state (shown or hidden, and health)
  /// that a copy shows; a copy that shows nothing of the master's last second counts as 1 s.
  double lagSeconds = 0;
  /// Largest health difference between a copy and the master's enemy at the same step.
  float hpNow = 0;
  /// Largest distance between a copy and the master's enemy at the same step.
  float positionNow = 0;
  /// Largest distance between a copy and the nearest place its enemy held in the last state-sync
  /// interval (0.5 s).
  float positionInInterval = 0;
  /// Largest age, in seconds of game time, of the master's place nearest to where a shown copy
  /// stands (within `kNear`); 1 s when none of the last second is that near.
  double positionLagSeconds = 0;
  static constexpr float kNear = 0.5f;
  int enemies = 0;
};

class CoopFight {
 public:
  /// Fixed steps per second of game time; every frame is one step.
  static constexpr int kStepsPerSecond = 50;

  /// `listen` runs on each World before start-up, with "host" or "guest".
  using Listen = std::function<void(engine::World&, const std::string& who)>;

  ~CoopFight() {
    // Each scene belongs to its World's thread.
    if (host_) host_->Do([&](engine::World&) { hostScene_.reset(); });
    if (guest_) guest_->Do([&](engine::World&) { guestScene_.reset(); });
  }

  /// Starts both games on `port`, makes the room, joins it and builds the fight in both Worlds
  /// with `options` (its role set per World). False with `error` set when any of it fails.
  bool Start(std::uint16_t port, const std::filesystem::path& dataDir, fight::FightOptions options,
             const Listen& listen, std::string& error) {
    // Two clients draw from streams of their own, as two machines do: object identities made
    // from one stream on both would name two objects alike.
    host_ = StartGame(dataDir / "host", "host", options.seed, port, listen);
    guest_ = StartGame(dataDir / "guest", "guest", options.seed * 0x9E3779B97F4A7C15ULL + 1, port, listen);
    for (auto* w : {host_.get(), guest_.get()}) {
      if (!w->TickUntil([](engine::World&) { return game::NetworkManager::GetNetworkStatus() == game::NetworkStatus::Lobby; },
                        "lobby")) {
        error = "a game did not reach the lobby";
        return false;
      }
    }
    if (!game_testing::HostAndJoin(*host_, *guest_, "fight")) {
      error = "the guest did not join the host's room";
      return false;
    }
    for (auto* w : {host_.get(), guest_.get()}) {
      if (!w->TickUntil(
              [](engine::World&) {
                return game::NetworkManager::GetMinePlayer() && !game::NetworkManager::GetPlayers().empty() &&
                       !game::SceneLoadManager::instance()->isLoading();
              },
              "both characters, in the hub")) {
        error = "a game did not see both characters in the hub";
        return false;
      }
    }
    host_->Do([&](engine::World& w) {
      options.role = fight::FightRole::Host;
      hostScene_ = std::make_unique<fight::FightScene>(w, options);
    });
    guest_->Do([&](engine::World& w) {
      options.role = fight::FightRole::Guest;
      guestScene_ = std::make_unique<fight::FightScene>(w, options);
    });
    std::vector<std::int32_t> views;
    host_->Do([&](engine::World&) {
      for (const auto& h : hostScene_->enemies())
        if (const engine::GameObject* e = h.Get()) views.push_back(e->Get<engine::net::NetworkView>().viewId());
    });
    if (views.size() != static_cast<std::size_t>(options.enemies)) {
      error = "the master could not spawn its enemies";
      return false;
    }
    const bool copied = guest_->TickUntil(
        [&](engine::World& w) {
          return std::all_of(views.begin(), views.end(),
                             [&](std::int32_t v) { return game::NetworkServiceOf(w).FindView(v) != nullptr; });
        },
        "the enemies' copies");
    if (!copied) error = "the guest did not get the enemies' copies";
    return copied;
  }

  /// Runs `steps` frames of the fight on both Worlds in lockstep; `everySecond` runs on the
  /// caller's thread after each second of game time, with the seconds so far, while both wait.
  /// The guest's copies are read at the last frame, beside the master's last sample: once this
  /// returns, both Worlds tick on by themselves, apart from each other and from the script.
  void Run(int steps, const std::function<void(int seconds)>& everySecond = {}) {
    std::barrier sync(2);
    const auto play = [&](game_testing::WorldThread& w, fight::FightScene& scene, bool isHost) {
      w.Do([&](engine::World& world) {
        for (int i = 0; i < steps; ++i) {
          scene.BeforeFrame();
          world.Tick();
          if (isHost) RecordMaster();
          sync.arrive_and_wait();
          // The master only reads here, so its enemies may be read from the guest's thread.
          if (!isHost && i == steps - 1) RecordCopies(world);
          if (isHost && everySecond && (step_ + i + 1) % kStepsPerSecond == 0) everySecond((step_ + i + 1) / kStepsPerSecond);
          sync.arrive_and_wait();
        }
      });
    };
    std::thread guestThread([&] { play(*guest_, *guestScene_, false); });
    play(*host_, *hostScene_, true);
    guestThread.join();
    step_ += steps;
  }

  /// The guest's copies against the master's enemies, at the last frame `Run` ran.
  CoopGap Gap() const {
    CoopGap gap;
    for (const Enemy& e : enemies_) {
      const auto kept = histories_.find(e.viewId);
      if (kept == histories_.end() || kept->second.empty()) continue;
      const std::deque<Sample>& history = kept->second;
      ++gap.enemies;
      auto found = copies_.find(e.viewId);
      if (found == copies_.end()) {
        gap.lagSeconds = std::max(gap.lagSeconds, 1.0);
        continue;
      }
      const Sample& copy = found->second;
      const Sample& now = history.front();
      if (now.active && copy.active) {
        gap.hpNow = std::max(gap.hpNow, std::abs(now.hp - copy.hp));
        gap.positionNow = std::max(gap.positionNow, Distance(now.position, copy.position));
      }
      // A fallen enemy is hidden on the guest; its respawn shows there with the next state.
      double lag = 1.0, positionLag = copy.active ? 1.0 : 0.0;
      float nearest = copy.active ? 1e9f : 0.f;
      for (std::size_t age = 0; age < history.size(); ++age) {
        const Sample& s = history[age];
        const bool same = s.active == copy.active && (!s.active || std::abs(s.hp - copy.hp) <= 1e-3f * std::max(1.f, s.hp));
        if (lag == 1.0 && same) lag = static_cast<double>(age) / kStepsPerSecond;
        if (copy.active && s.active && age <= kStepsPerSecond / 2)
          nearest = std::min(nearest, Distance(s.position, copy.position));
        if (positionLag == 1.0 && copy.active && s.active && Distance(s.position, copy.position) <= CoopGap::kNear)
          positionLag = static_cast<double>(age) / kStepsPerSecond;
      }
      gap.positionLagSeconds = std::max(gap.positionLagSeconds, positionLag);
      gap.lagSeconds = std::max(gap.lagSeconds, lag);
      if (nearest < 1e9f) gap.positionInInterval = std::max(gap.positionInInterval, nearest);
    }
    return gap;
  }

  game_testing::WorldThread& host() { return *host_; }
  game_testing::WorldThread& guest() { return *guest_; }

 private:
  struct Sample {
    bool active = false;
    float hp = 0;
    engine::Vec2 position;
  };
  /// A slot of the fight's enemies: the view of the object that holds it now.
  struct Enemy {
    std::int32_t viewId = 0;
  };

  static float Distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

  static std::unique_ptr<game_testing::WorldThread> StartGame(const std::filesystem::path& dataDir, const std::string& name,
                                                              std::uint64_t seed, std::uint16_t port, const Listen& listen) {
    auto w = std::make_unique<game_testing::WorldThread>(game_testing::WorldThread::Factory([=] {
      return fight::MakeFightWorld(dataDir, seed, 1.0f / kStepsPerSecond, [&](engine::World& created) {
        if (listen) listen(created, name);
      });
    }));
    w->Do([&](engine::World&) {
      game::NetworkManager::instance()->profileId = name;
      game::NetworkManager::StartOfflineMode();
      game::NetworkManager::instance()->settings.port = port;
      game::NetworkManager::ConnectToChina();
    });
    return w;
  }

  // On the guest's thread, after its last frame of a run.
  void RecordCopies(engine::World& world) {
    copies_.clear();
    for (const Enemy& e : enemies_) {
      engine::net::NetworkView* view = game::NetworkServiceOf(world).FindView(e.viewId);
      if (!view) continue;
      const engine::GameObject& o = view->gameObject();
      copies_[e.viewId] = {o.activeInHierarchy(), o.Get<game::Entity>().groupStats.currentStats.hp, o.Position().xy()};
    }
  }

  // On the master's thread, after each of its frames: the state of every enemy object that ever
  // held a slot, parked ones too (a respawn may take another object from the pool, whose copy
  // is hidden until the next state sync shows it).
  void RecordMaster() {
    const auto& handles = hostScene_->enemies();
    enemies_.resize(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i)
      if (const engine::GameObject* o = handles[i].Get()) {
        enemies_[i].viewId = o->Get<engine::net::NetworkView>().viewId();
        histories_.try_emplace(enemies_[i].viewId);
      }
    engine::net::NetworkService& net = game::NetworkServiceOf(*engine::World::Current());
    for (auto it = histories_.begin(); it != histories_.end();) {
      const engine::net::NetworkView* view = net.FindView(it->first);
      if (!view) {
        it = histories_.erase(it);
        continue;
      }
      const engine::GameObject& o = view->gameObject();
      it->second.push_front({o.activeInHierarchy(), o.Get<game::Entity>().groupStats.currentStats.hp, o.Position().xy()});
      if (it->second.size() > kStepsPerSecond) it->second.pop_back();
      ++it;
    }
  }

  std::unique_ptr<game_testing::WorldThread> host_, guest_;
  std::unique_ptr<fight::FightScene> hostScene_, guestScene_;
  std::vector<Enemy> enemies_;
  /// The master's state of each enemy object by view, newest first, one sample a step for the
  /// last second.
  std::map<std::int32_t, std::deque<Sample>> histories_;
  /// The guest's copies by view at the end of the last run.
  std::map<std::int32_t, Sample> copies_;
  int step_ = 0;
};

}  // namespace combat_test
