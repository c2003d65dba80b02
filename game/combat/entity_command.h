#pragma once
#include <span>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/combat/factions_type.h"

namespace engine {
class GameObject;
}

namespace game {

/// Target queries over the active objects tagged "Entity", shared by skills, enemy behaviour,
/// aiming and the console. A null target means the local player's character. The name searches
/// are O(n) over the tagged objects, shots included; the faction search walks the faction's
/// entities in the `EntityRegistry`.
class EntityCommand {
 public:
  /// The most threatening object in the target's threat table among those of another faction;
  /// destroyed or inactive attackers are skipped, equal threats keep the table's order.
  static engine::Handle<engine::GameObject> GetEntityThreat(engine::Handle<engine::GameObject> target = {});
  /// The nearest entity whose `entityName` contains `name` (case-sensitive; empty: any). The
  /// target itself is a candidate.
  static engine::Handle<engine::GameObject> GetNearEntity(std::string name = {},
                                                          engine::Handle<engine::GameObject> target = {});
  /// As `GetNearEntity`, keeping only non-player entities with a box collider at most
  /// `distance` world units away.
  static engine::Handle<engine::GameObject> GetNearEnemy(std::string name = {}, engine::Handle<engine::GameObject> target = {},
                                                         float distance = 100);
  /// The nearest entity with a box collider of `factionsType` at most `distance` away, the
  /// target excluded.
  static engine::Handle<engine::GameObject> GetNearEnemyTarget(engine::Handle<engine::GameObject> target = {},
                                                               FactionsType factionsType = FactionsType::Hostile,
                                                               float distance = 100);
  /// Sorts `list` by distance to `creator`, in place and stable; an inactive element counts as
  /// 999999 away. O(n²), for the short player list.
  static void EntityNearBubbleSort(const engine::GameObject& creator, std::span<engine::GameObject*> list);

  /// Whether the tag search for "Entity" visits the object: tagged so, active, not being destroyed.
  static bool IsTaggedLive(const engine::GameObject& o);

  /// The target, or the local player's character when the target is null.
  static engine::GameObject* ResolveTarget(engine::Handle<engine::GameObject> target);
};

}  // namespace game
