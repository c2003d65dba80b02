#pragma once

namespace game {

/// What the network layer needs of the component that makes an object a fighting entity:
/// that it is one, and the spawners' two steps. The combat subsystem's `Entity` derives
/// from this.
class EntityLink {
 public:
  virtual ~EntityLink() = default;
  /// Sets the entity's level (whole levels, 1 up).
  virtual void SetEntityLevel(int level) = 0;
  /// Initializes the entity where it stands, as a spawner does after placing it.
  virtual void InitializeEntity() = 0;
};

/// Marks the player-movement component, which only player characters carry; the combat
/// subsystem's `PlayerMoveController` derives from this.
class PlayerMoveLink {
 public:
  virtual ~PlayerMoveLink() = default;
};

}  // namespace game
