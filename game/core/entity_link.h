#pragma once

namespace game {

/// Marks the component that makes an object a fighting entity. The network layer only needs
/// to know that an object is one; the combat subsystem's `Entity` derives from this.
class EntityLink {
 public:
  virtual ~EntityLink() = default;
};

/// Marks the player-movement component, which only player characters carry; the combat
/// subsystem's `PlayerMoveController` derives from this.
class PlayerMoveLink {
 public:
  virtual ~PlayerMoveLink() = default;
};

}  // namespace game
