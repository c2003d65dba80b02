#pragma once
#include <string>

namespace game {

/// The result flags of the damage formula, carried with the hit.
struct DamageComputeInfo {
  bool isOnDamage = true;  ///< false: the hit was absorbed and applies nothing
  bool isCrit = false;
  std::string color = "#FFFFFF";  ///< colour of the damage number, "#" and six hex digits
};

}  // namespace game
