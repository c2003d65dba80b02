#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "game/combat/factions_type.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace game {

class Entity;

/// The enabled entities of one World by faction, and the player characters among them, each
/// list in the objects' creation order (the order of the "Entity" tag search), so that the
/// nearest-target and nearest-player searches walk the candidates instead of every tagged
/// object. Shots without a box collider, most of the tagged objects and never a target, are
/// left out. A visit may offer an object that no longer fits (retagged, deactivated, being
/// destroyed): callers keep their full filters.
///
/// An entity files itself when it is enabled and leaves when disabled (parked in a pool,
/// deactivated, destroyed); it is sorted into its faction's list at the next visit, so what is
/// set up right after it wakes (faction, box collider, shot or player role) counts.
/// `Entity::SetFactionsType` moves it at once; a faction written to the field directly later
/// on (the console, a tool), and a player role added later, are picked up at the first visit
/// of the next fixed step or frame. Pooled shots are enabled anew each time they fly.
class EntityRegistry : public engine::Service {
 public:
  static EntityRegistry& Of(engine::World& world);

  void Add(Entity& entity);
  void Remove(const Entity& entity);
  /// Moves the entity to the list of its faction now, when it is filed.
  void Refile(const Entity& entity);

  /// Calls `visit(GameObject&)` once for each live object filed under `faction` in `world` (the
  /// registry's own), in creation order. O(entities of the faction); `visit` must not enable or
  /// disable entities.
  template <class F>
  void ForEachOfFaction(const engine::World& world, FactionsType faction, F&& visit) {
    FilePending();
    CatchUp(world);
    const List& list = lists_[Index(faction)];
    for (std::size_t i = 0; i < list.size(); ++i)
      if (i == 0 || list[i].order != list[i - 1].order)
        if (engine::GameObject* o = list[i].object.Get()) visit(*o);
  }
  /// Calls `visit(GameObject&)` once for each live object filed under either faction, in
  /// creation order (the tag search's order). Same rule for `visit`.
  template <class F>
  void ForEachFiled(const engine::World& world, F&& visit) {
    FilePending();
    CatchUp(world);
    const Entry* last = nullptr;
    ForEachEntry([&](const Entry& e) {
      // An object with entities of both factions is listed twice, side by side in the merge.
      if (last && last->order == e.order) return;
      last = &e;
      if (engine::GameObject* o = e.object.Get()) visit(*o);
    });
  }
  /// Calls `visit(GameObject&)` once for each live object filed with a player-movement role
  /// (a player character), in creation order. O(players), and once per fixed step or frame
  /// O(filed entities) to look for the role again. Same rule for `visit`.
  template <class F>
  void ForEachPlayer(const engine::World& world, F&& visit) {
    FilePending();
    CatchUp(world);
    for (std::size_t i = 0; i < players_.size(); ++i)
      if (i == 0 || players_[i].order != players_[i - 1].order)
        if (engine::GameObject* o = players_[i].object.Get()) visit(*o);
  }

 private:
  struct Entry {
    std::uint64_t order = 0;  // the object's creation order
    engine::Handle<engine::GameObject> object;
    engine::Handle<Entity> entity;
  };
  using List = std::vector<Entry>;

  static std::size_t Index(FactionsType faction) { return faction == FactionsType::Friendly ? 0 : 1; }
  static void Insert(List& list, const Entry& entry);
  /// Calls `take(const Entry&)` for every entry of both lists, merged into creation order.
  template <class F>
  void ForEachEntry(F&& take) const {
    const List& a = lists_[0];
    const List& b = lists_[1];
    for (std::size_t i = 0, j = 0; i < a.size() || j < b.size();) {
      const bool takeA = j == b.size() || (i < a.size() && a[i].order < b[j].order);
      take(takeA ? a[i++] : b[j++]);
    }
  }
  /// The entry of `entity` in `list`, or list.end().
  static List::iterator Find(List& list, std::uint64_t order, engine::Handle<Entity> entity);
  /// Sorts the entities enabled since the last visit into their lists.
  void FilePending();
  /// Moves the entries whose faction was written directly and lists the players again, once
  /// per fixed step or frame.
  void CatchUp(const engine::World& world);

  std::array<List, 2> lists_;
  List players_;                // of the filed entries, those with a player-movement role
  std::vector<Entry> pending_;  // enabled, not yet sorted
  std::uint64_t caughtUpFrame_ = ~std::uint64_t{0};
  double caughtUpStep_ = -1;
};

}  // namespace game
