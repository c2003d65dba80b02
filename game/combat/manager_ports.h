#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace game {

// What combat calls in managers of other subsystems, declared as narrow interfaces named after
// the manager that implements each. A manager component derives from its interface; combat finds
// it in the current World. A missing manager skips that step (a bare test World has none).
// These give way to the managers themselves as their subsystems land.

/// The run sheet's writer (`ArchiveManager`).
class ArchiveManagerPort {
 public:
  virtual ~ArchiveManagerPort() = default;
  /// Adds to the integer value of the rows with that key.
  virtual void AddGameStats(std::string_view key, std::int32_t value) = 0;
  /// Sets the rows with that key; with `isSize` a smaller integer value is ignored.
  virtual void SetGameStats(std::string_view key, std::string_view value, bool isSize) = 0;
};

/// Kill rewards.
enum class GiveType : std::int32_t { Exp = 2, Gold = 4 };

/// The run state's reward side (`CoeffManager`).
class CoeffManagerPort {
 public:
  virtual ~CoeffManagerPort() = default;
  /// 1 + the number of other active player characters.
  virtual std::int32_t PlayerCount() const = 0;
  virtual std::int32_t ComputeEnemyExpReward(float value) const = 0;
  virtual std::int32_t ComputeEnemyGoldReward(float value) const = 0;
  /// Gives a reward to `receiver` on the client that owns it ("SyncGiveExpOrGold" on the
  /// receiver's view: killed ID, receiver ID, type, computeFromKilled, amount). With
  /// `computeFromKilled` the receiver computes the full reward from the killed entity's `value`
  /// stat and `amount` is unused; otherwise `amount` is given as it is, 0 included.
  virtual void GiveExpOrGold(engine::Handle<engine::GameObject> killed, engine::Handle<engine::GameObject> receiver,
                             GiveType type, bool computeFromKilled, float amount) = 0;
};

/// The local character's death (`CharactersManager`).
class CharactersManagerPort {
 public:
  virtual ~CharactersManagerPort() = default;
  virtual void MinePlayerDeath() = 0;
};

/// The screen's hit overlay (`UIHitHandler`).
class UIHitHandlerPort {
 public:
  virtual ~UIHitHandlerPort() = default;
  virtual void PlayOnHit() = 0;
};

/// The network manager's list of the other players, for the shared kill reward.
class NetworkManagerPort {
 public:
  virtual ~NetworkManagerPort() = default;
  /// The other active player characters.
  virtual std::vector<engine::Handle<engine::GameObject>> GetPlayers() const = 0;
};

/// Remembers which manager component implements each port, so a hit does not scan the World.
/// A found manager is re-checked through its handle on every use; a missing one is looked for
/// again at most once a frame. The damage manager installs it when it wakes (services are never
/// added lazily: a service may be mid-iteration when a hit arrives).
class ManagerPortCache : public engine::Service {
 public:
  template <class Port>
  Port* Find(engine::World& world) {
    Slot& slot = slots_[typeid(Port)];
    if (engine::Component* c = slot.manager.Get())
      if (auto* port = dynamic_cast<Port*>(c)) return port;
    const std::uint64_t frame = world.time().frameCount;
    if (slot.searched && slot.searchFrame == frame) return nullptr;
    Port* port = world.FindObjectOfType<Port>(true);
    slot.manager = port ? dynamic_cast<engine::Component*>(port)->handle() : engine::Handle<engine::Component>();
    slot.searched = true;
    slot.searchFrame = frame;
    return port;
  }

 private:
  struct Slot {
    engine::Handle<engine::Component> manager;
    bool searched = false;
    std::uint64_t searchFrame = 0;
  };
  std::unordered_map<std::type_index, Slot> slots_;
};

/// The manager component of the current World that implements `Port`, or null. Through the
/// cache when the World has one, else a scan over the components.
template <class Port>
Port* FindManagerPort() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  if (auto* cache = world->FindService<ManagerPortCache>()) return cache->Find<Port>(*world);
  return world->FindObjectOfType<Port>(true);
}

}  // namespace game
