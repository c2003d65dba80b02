#pragma once

namespace game {

/// The values that damage and healing change. The owner clamps them every physics step.
struct CurrentStats {
  float hp = 0;
  float shield = 0;
  float tempHp = 0;  ///< temporary health: absorbs damage first and decays
  float ammo = 0;
  float money = 0;
};

}  // namespace game
