#pragma once
#include <typeindex>

namespace game {

class TimeLineModel;

/// An instant test run from a skill's `conditions` list with the cast's context.
class IConditionModule {
 public:
  virtual ~IConditionModule() = default;
  /// True when the condition holds. Effects that must happen whatever the verdict (a reload)
  /// happen here; nothing that only a granted cast may spend.
  virtual bool Condition(TimeLineModel& timeLineModel) const = 0;
  /// Spends what the condition guards (ammo, a charge), once every condition of the cast held.
  virtual void Commit(TimeLineModel&) const {}
};

/// The base every condition module of a record is stored as.
class BaseConditionModule : public IConditionModule {
 public:
  /// As `BaseSkillModule::KindSettings`.
  virtual const void* KindSettings() const { return nullptr; }
  virtual std::type_index KindSettingsType() const { return typeid(void); }
};

}  // namespace game
