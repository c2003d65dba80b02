#pragma once
#include "game/skills/time_line_model.h"

namespace game {

/// Whether this client owns the running skill: the owner of the skill-timeline object, or, for
/// a context a cast made on the spot (no player), the client casting it.
bool RunsOnSkillOwner(const TimeLineModel& context);

}  // namespace game
