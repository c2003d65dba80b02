#pragma once

namespace game {

class TimeLineModel;

/// An instant action or target selection run from a skill's `skills` list with the cast's context.
class ISkillModule {
 public:
  virtual ~ISkillModule() = default;
  virtual void Skill(TimeLineModel& timeLineModel) const = 0;
};

/// The base every skill module of a record is stored as.
class BaseSkillModule : public ISkillModule {};

}  // namespace game
