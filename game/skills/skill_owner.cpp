/*
 * A context whose playableDirector gives null counts as owned; otherwise ActsHere decides.
 */
#include "game/skills/skill_owner.h"

#include "game/combat/acts_here.h"

namespace game {

bool RunsOnSkillOwner(const TimeLineModel& context) {
  if (!context.playableDirector.Get()) return true;
  return ActsHere(context.gameObject());
}

}  // namespace game
