#pragma once
#include <cstdint>

namespace game {

/// What a condition clip does when its test fails.
enum class SkillConditionType : std::int32_t {
  None = 0,    ///< nothing more: the rest of the timeline plays
  Cancel = 1,  ///< the cast is cancelled: the slot's stack comes back and the clips after it never play
};

}  // namespace game
