#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace game {

/// What the network pool needs of the network layer; `NetworkManager` provides it.
class NetworkObjectMaker {
 public:
  virtual ~NetworkObjectMaker() = default;
  /// Instantiates the template on the network, owned here, parked inactive on the others; null
  /// when that fails.
  virtual engine::GameObject* InstantiatePooled(std::string_view templatePath, engine::Vec3 position) = 0;
  /// Whether the object has a network view that this client owns.
  virtual bool OwnsView(const engine::GameObject& object) const = 0;
  /// Whether the object has a network view that another client owns.
  virtual bool OwnedElsewhere(const engine::GameObject& object) const = 0;
  /// Destroys the object on every client.
  virtual void DestroyNetworked(engine::GameObject& object) = 0;
};

/// The pools of one client: networked objects this client owns and local copies, both keyed
/// by template name in one table. Objects go back with `PushObject` instead of being
/// destroyed. A take from a non-empty queue instantiates and allocates nothing.
class ObjectPool {
 public:
  /// Where a new networked object is made, so that no copy shows before it is placed.
  static constexpr engine::Vec3 kParkPosition{-99999, -99999, 0};

  /// A networked object owned here, active. Null (and an error line) for a missing template,
  /// or one whose name differs from the last segment of its path.
  engine::GameObject* GetNetworkObject(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath);
  /// Takes a parked object owned here from the key's queue, making one when none is left.
  engine::GameObject* GetPoolMine(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath,
                                  std::string_view key);
  /// A local copy of the template, active. Null (and an error line) for a missing template.
  engine::GameObject* GetObject(engine::World& world, std::string_view templatePath);
  /// Parks the object in its key's queue, inactive; its parent and position stay. A second
  /// return while parked is refused with a log line.
  void PushObject(engine::GameObject& object);
  /// Sizes a networked pool from what the scene holds: adds `count` to what the key of the
  /// template is reserved for, and makes objects owned here (parked) until the pool has made as
  /// many as all its reservations, so that the takes they stand for find one ready. Objects are
  /// made only when the reservations pass what the pool made before.
  void Reserve(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath, std::size_t count);
  /// Gives back `count` of the template's reservations; its objects stay in the pool.
  void Release(std::string_view templatePath, std::size_t count);
  /// Makes `share` of what the key of the template made so far once more (rounded up), or as
  /// many as bring it to `atLeast` made when that is more, owned here and parked: for a fight
  /// whose opening has shown how many it holds at once, so that its later peaks (and shots it
  /// has yet to fire) find them ready instead of making objects mid-fight. How many were made.
  std::size_t Grow(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath, float share,
                   std::size_t atLeast = 0);
  /// Destroys on the network the networked objects the pool made that this client owns,
  /// destroys the parked local copies, and empties the table. Copies in use stay and join a
  /// fresh queue when they come back.
  void ClearPool(engine::World& world, NetworkObjectMaker* net);

  /// The root of all pooled objects, or null before the first one.
  engine::GameObject* root() const { return root_.Get(); }
  /// Makes `share` of the local copies each key made so far once more (rounded up), parked, as
  /// Grow does for one networked template. How many were made.
  std::size_t GrowLocal(engine::World& world, float share);
  /// Parked entries of a key (for tests and the console).
  std::size_t QueuedCount(std::string_view key) const;
  /// Networked objects made for a key since the last clear, parked or not.
  std::size_t MadeCount(std::string_view key) const;
  bool empty() const { return queues_.empty(); }

 private:
  /// A first-in-first-out queue that keeps its storage once grown.
  struct Queue {
    std::vector<engine::Handle<engine::GameObject>> slots;
    std::size_t head = 0;
    std::size_t count = 0;
    std::size_t made = 0;  ///< objects made for the key since the last clear, parked or not
    std::size_t localMade = 0;  ///< local copies made for the key since the last clear
    std::string localPath;      ///< the template of those copies
    void Push(engine::Handle<engine::GameObject> h);
    engine::Handle<engine::GameObject> Pop();
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Table = std::unordered_map<std::string, Queue, KeyHash, std::equal_to<>>;

  Queue& QueueFor(std::string_view key);
  engine::GameObject& Parent(engine::World& world, const std::string& name, bool networked);
  /// Makes a parked local copy of the template under `name`'s key; false (one log line) when
  /// the template cannot be made.
  bool MakeLocal(engine::World& world, std::string_view templatePath, const std::string& name);
  engine::GameObject* MakeNetworked(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath,
                                    std::string_view key);

  Table queues_;
  // What live users hold of each key's pool (see Reserve); it outlives a clear, as they do.
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> reserved_;
  engine::Handle<engine::GameObject> root_;
  std::unordered_map<std::string, engine::Handle<engine::GameObject>> parents_;
  // Everything made since the last clear, so the clear reaches objects moved out of the root.
  std::vector<engine::Handle<engine::GameObject>> made_;
};

/// The pool key of an object name: every "(Clone)" removed.
std::string PoolKeyOfName(std::string_view name);
/// The network pool key of a template path: its last segment after "/".
std::string_view PoolKeyOfPath(std::string_view templatePath);

}  // namespace game
