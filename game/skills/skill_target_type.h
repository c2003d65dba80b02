#pragma once
#include <cstdint>

namespace game {

/// Where a clip or module takes its entities from.
enum class SkillTargetType : std::int32_t {
  Creator = 0,  ///< the caster
  Target = 1,   ///< the context's target list
  Track = 2,    ///< the context's track-target list
};

}  // namespace game
