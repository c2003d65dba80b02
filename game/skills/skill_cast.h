#pragma once
#include "game/skills/skill_model_data.h"

namespace engine {
class GameObject;
}

namespace game {

class TimeLineModel;

/// Asks every condition module in order, all of them even after a failure (each has its own
/// effects), and when all held lets each spend what it guards. True when all held.
bool TestSkillConditions(const SkillModelData& skill, TimeLineModel& context);
/// Runs every skill module in order with the context.
void RunSkillModules(const SkillModelData& skill, TimeLineModel& context);
/// Takes a skill-timeline object from the network pool at the caster's position, gives it the
/// cast's context and the skill's timeline, and initializes it. Null (and a log line) when no
/// object can be made; nothing for a skill without a timeline.
TimeLineModel* StartSkillTimeLine(const TimeLineModel& context);

}  // namespace game
