/*
 * Recycles objects through one first-in-first-out queue per key. PushObject marks an object
 * parked, queues its handle and hides it; the getters pop handles until one is usable, making a
 * new object when the queue runs dry. New objects pass through PushObject too, so they are handed
 * out by the same route as returned ones. Making or waking an object can run code that uses the
 * pool again, so queues are looked up afresh after such steps.
 */
#include "game/core/object_pool.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/pooled_object.h"

namespace game {

using engine::GameObject;
using engine::Handle;

namespace {
constexpr std::string_view kClone = "(Clone)";
}

// The search resumes where the last match was cut out: "Box(Clone)(Clone)" loses the first at 3,
// finds the second at 3 and ends as "Box".
std::string PoolKeyOfName(std::string_view name) {
  std::string out(name);
  for (auto at = out.find(kClone); at != std::string::npos; at = out.find(kClone, at)) out.erase(at, kClone.size());
  return out;
}

// "Effects/Fire" gives "Fire", and a path without a slash is returned whole. The result is a view
// into the argument and lives no longer than its text.
std::string_view PoolKeyOfPath(std::string_view templatePath) {
  const auto slash = templatePath.rfind('/');
  return slash == std::string_view::npos ? templatePath : templatePath.substr(slash + 1);
}

// Live entries start at head and wrap round. A full ring is unrolled into the larger one, oldest
// first: with 8 slots and head 3, slot 3 moves to 0 and slot 2 to 7, and the new handle lands in
// slot 8 of 16.
void ObjectPool::Queue::Push(Handle<GameObject> h) {
  if (count == slots.size()) {
    std::vector<Handle<GameObject>> grown(slots.empty() ? 8 : slots.size() * 2);
    for (std::size_t i = 0; i < count; ++i) grown[i] = slots[(head + i) % slots.size()];
    slots = std::move(grown);
    head = 0;
  }
  slots[(head + count) % slots.size()] = h;
  ++count;
}

// The queue must not be empty: count is unsigned and would wrap, and a queue without slots would
// divide by zero. The getters check count or make an object first.
Handle<GameObject> ObjectPool::Queue::Pop() {
  Handle<GameObject> h = slots[head];
  head = (head + 1) % slots.size();
  --count;
  return h;
}

// The returned reference survives the adding of other keys but not ClearPool, which empties the
// table.
ObjectPool::Queue& ObjectPool::QueueFor(std::string_view key) {
  auto it = queues_.find(key);
  if (it == queues_.end()) it = queues_.emplace(std::string(key), Queue{}).first;
  return it->second;
}

std::size_t ObjectPool::QueuedCount(std::string_view key) const {
  auto it = queues_.find(key);
  return it == queues_.end() ? 0 : it->second.count;
}

std::size_t ObjectPool::MadeCount(std::string_view key) const {
  auto it = queues_.find(key);
  return it == queues_.end() ? 0 : it->second.made;
}

// One root serves both kinds of pool, so `networked` only picks its name when it is first made. A
// root or parent that has been destroyed is replaced on the next request.
GameObject& ObjectPool::Parent(engine::World& world, const std::string& name, bool networked) {
  GameObject* root = root_.Get();
  if (!root) {
    // The pools outlive every gameplay scene.
    const int scene = world.activeScene();
    world.SetActiveScene(engine::World::kPersistentScene);
    root = &world.CreateObject(networked ? "NetworkObjectPool" : "ObjectPool");
    world.SetActiveScene(scene);
    root_ = root->handle();
  }
  auto it = parents_.find(name);
  if (it != parents_.end())
    if (GameObject* p = it->second.Get()) return *p;
  GameObject& p = world.CreateObject(name, root);
  parents_[name] = p.handle();
  return p;
}

void ObjectPool::PushObject(GameObject& object) {
  if (object.isDestroyPending()) return;
  auto* mark = object.TryGet<PooledObject>();
  if (!mark) {
    // An object the pool did not make joins it under the key of its name.
    mark = &object.AddComponent<PooledObject>();
    mark->key = PoolKeyOfName(object.name());
  }
  if (mark->parked) {
    engine::LogWarning("[pool] {} is already parked; second return ignored", object.name());
    return;
  }
  // Marked before it is hidden, so a return made by code that runs on deactivation is refused
  // instead of queueing the object twice.
  mark->parked = true;
  QueueFor(mark->key).Push(object.handle());
  object.SetActive(false);
}

// The template is checked before the network is used, so a bad path or name puts nothing in the
// room. The object is already queued on return: callers take the pointer as a sign of success and
// pop the queue to use one.
GameObject* ObjectPool::MakeNetworked(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath,
                                      std::string_view key) {
  try {
    const auto& tpl = world.assets().Template(templatePath, world.registry(), world.layers());
    if (tpl.root.name != key) {
      engine::LogError("[pool] template {} is named {}, not {}: not pooled", templatePath, tpl.root.name, key);
      return nullptr;
    }
  } catch (const std::exception& e) {
    engine::LogError("[pool] no template {}: {}", templatePath, e.what());
    return nullptr;
  }
  GameObject* object = net.InstantiatePooled(templatePath, kParkPosition);
  if (!object) return nullptr;
  auto& mark = object->AddComponent<PooledObject>();
  mark.key = std::string(key);
  mark.networked = true;
  PushObject(*object);
  object->SetParent(&Parent(world, mark.key + "NetworkPool", true));
  made_.push_back(object->handle());
  ++QueueFor(key).made;
  return object;
}

// With 3 made and 2 reserved, a count of 4 raises the reservation to 6 and makes 3 more. A failed
// make ends the loop but leaves the reservation in place.
void ObjectPool::Reserve(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath, std::size_t count) {
  const std::string_view key = PoolKeyOfPath(templatePath);
  auto it = reserved_.find(key);
  if (it == reserved_.end()) it = reserved_.emplace(std::string(key), 0).first;
  it->second += count;
  // By key each time: making an object may wake users that reserve in turn.
  while (QueueFor(key).made < reserved_.find(key)->second)
    if (!MakeNetworked(world, net, templatePath, key)) return;
}

// The cut is capped at what is held, as the unsigned total would otherwise wrap: releasing 5 of 3
// leaves 0.
void ObjectPool::Release(std::string_view templatePath, std::size_t count) {
  if (auto it = reserved_.find(PoolKeyOfPath(templatePath)); it != reserved_.end())
    it->second -= std::min(count, it->second);
}

std::size_t ObjectPool::Grow(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath, float share,
                             std::size_t atLeast) {
  const std::string_view key = PoolKeyOfPath(templatePath);
  const std::size_t before = MadeCount(key);
  // With 5 made, a share of 0.5 asks for 3 (2.5 rounded up) and an atLeast of 10 asks for 5, so 5
  // are made. With 12 made, that atLeast asks for 0 instead of wrapping below zero.
  const auto wanted = std::max(static_cast<std::size_t>(std::ceil(static_cast<double>(before) * std::max(0.0f, share))),
                               atLeast - std::min(atLeast, before));
  std::size_t made = 0;
  while (made < wanted && MakeNetworked(world, net, templatePath, key)) ++made;
  return made;
}

GameObject* ObjectPool::GetPoolMine(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath,
                                    std::string_view key) {
  Queue* queue = &QueueFor(key);
  for (;;) {
    if (queue->count == 0) {
      if (!MakeNetworked(world, net, templatePath, key)) return nullptr;
      // Making an object may wake users that take from the pools (or clear them): look again.
      queue = &QueueFor(key);
    }
    // A new object is parked like any other and comes out of the queue here, so nothing
    // in use is left in a queue to be handed out again.
    GameObject* object = queue->Pop().Get();
    // Entries that fail these checks are dropped from the queue for good, so each pass either uses
    // one up or returns.
    if (!object || object->isDestroyPending()) continue;
    auto* mark = object->TryGet<PooledObject>();
    if (object->activeSelf() || (mark && !mark->parked)) continue;  // in use
    if (net.OwnedElsewhere(*object)) {
      engine::LogInfo("获取到不是自身对象, 继续循环检测");
      // It has left the queue, so the mark must go too, or PushObject would refuse it as already
      // parked.
      if (mark) mark->parked = false;
      continue;
    }
    if (mark) mark->parked = false;
    // Handed out still inactive; GetNetworkObject shows it, and a direct caller has to do so
    // itself.
    return object;
  }
}

GameObject* ObjectPool::GetNetworkObject(engine::World& world, NetworkObjectMaker& net, std::string_view templatePath) {
  GameObject* object = GetPoolMine(world, net, templatePath, PoolKeyOfPath(templatePath));
  if (object) object->SetActive(true);
  return object;
}

bool ObjectPool::MakeLocal(engine::World& world, std::string_view templatePath, const std::string& name) {
  GameObject* made = nullptr;
  try {
    made = &world.Instantiate(templatePath);
  } catch (const std::exception& e) {
    engine::LogError("[pool] cannot make {}: {}", templatePath, e.what());
    return false;
  }
  auto& mark = made->AddComponent<PooledObject>();
  mark.key = name;
  PushObject(*made);
  made->SetParent(&Parent(world, name + "ObjectPool", false));
  made_.push_back(made->handle());
  Queue& queue = QueueFor(name);
  // The first path stays with the key, and GrowLocal makes its copies from it. Local copies count
  // in localMade alone, so they do not fill a networked reservation.
  if (queue.localPath.empty()) queue.localPath = templatePath;
  ++queue.localMade;
  return true;
}

std::size_t ObjectPool::GrowLocal(engine::World& world, float share) {
  struct Wanted {
    std::string path, key;
    std::size_t count;
  };
  // Listed first: a new object's start-up may take from other pools and add keys.
  std::vector<Wanted> wanted;
  for (const auto& [key, queue] : queues_)
    if (queue.localMade > 0)
      wanted.push_back({queue.localPath, key,
                        static_cast<std::size_t>(std::ceil(static_cast<double>(queue.localMade) * std::max(0.0f, share)))});
  std::size_t made = 0;
  // A failure ends the round for that key only; the others still grow.
  for (const Wanted& w : wanted)
    for (std::size_t i = 0; i < w.count && MakeLocal(world, w.path, w.key); ++i) ++made;
  return made;
}

GameObject* ObjectPool::GetObject(engine::World& world, std::string_view templatePath) {
  // The key is the template's root name, where networked objects use the last path segment.
  const std::string* name = nullptr;
  try {
    name = &world.assets().Template(templatePath, world.registry(), world.layers()).root.name;
  } catch (const std::exception& e) {
    engine::LogError("[pool] no template {}: {}", templatePath, e.what());
    return nullptr;
  }
  for (;;) {
    if (QueueFor(*name).count == 0 && !MakeLocal(world, templatePath, *name)) return nullptr;
    GameObject* object = QueueFor(*name).Pop().Get();
    if (!object || object->isDestroyPending()) continue;
    auto* mark = object->TryGet<PooledObject>();
    if (object->activeSelf() || (mark && !mark->parked)) continue;
    // Cleared before activation, so an object that its own start-up code returns at once is
    // accepted.
    if (mark) mark->parked = false;
    object->SetActive(true);
    return object;
  }
}

void ObjectPool::ClearPool(engine::World& world, NetworkObjectMaker* net) {
  std::vector<Handle<GameObject>> keep;
  for (auto h : made_) {
    GameObject* object = h.Get();
    if (!object || object->isDestroyPending()) continue;
    auto* mark = object->TryGet<PooledObject>();
    if (mark && mark->networked) {
      // Networked objects that are not ours, or all of them when `net` is null, are left alone but
      // dropped from made_.
      if (net && net->OwnsView(*object)) net->DestroyNetworked(*object);
    } else if (mark && mark->parked) {
      world.Destroy(*object);
    } else {
      if (mark) mark->parked = false;
      // Stays listed, so a later clear can still reach it.
      keep.push_back(h);
    }
  }
  made_ = std::move(keep);
  // The made counts go with the queues while reserved_ stays: with 6 still reserved, the next
  // Reserve of 1 makes 7.
  queues_.clear();
}

}  // namespace game
