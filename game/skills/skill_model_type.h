#pragma once
#include <cstdint>

namespace game {

/// The slot a skill sits in; the input buttons of the same names cast the slots.
enum class SkillModelType : std::int32_t {
  None = 0,  ///< no slot: the skill is only fired as an action
  Primary = 1,
  Secondary = 2,
  Utility = 3,
  Special = 4,
  ReloadAmmo = 5,
};

}  // namespace game
