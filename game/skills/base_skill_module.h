#pragma once
#include <typeindex>

namespace game {

class TimeLineModel;

/// An instant action or target selection run from a skill's `skills` list with the cast's context.
class ISkillModule {
 public:
  virtual ~ISkillModule() = default;
  virtual void Skill(TimeLineModel& timeLineModel) const = 0;
};

/// The base every skill module of a record is stored as.
class BaseSkillModule : public ISkillModule {
 public:
  /// The settings record of the kind it was made from, for the load-time id check; none for a
  /// module made by hand.
  virtual const void* KindSettings() const { return nullptr; }
  virtual std::type_index KindSettingsType() const { return typeid(void); }
};

}  // namespace game
