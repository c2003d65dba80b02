#pragma once
#include <optional>
#include <string_view>

namespace game {

struct BuffInfo;
struct DamageInfo;

/// The twelve hook lists of a buff.
enum class BuffHook { OnCreate, OnRemove, OnTick, OnHit, OnBeHurt, OnKill, OnBeKill, OnCrit, OnLevelUp, OnMissile, OnSkill, OnReloadAmmo };

/// The hook named by its text ("OnHit", ...), as remote calls name it; none for any other text.
std::optional<BuffHook> BuffHookFromName(std::string_view name);

/// What combat needs of an entity's buff component: `BuffHandler` implements it on every entity
/// object. Found with `TryGet<BuffHooks>()`; an object without one has no buff component.
class BuffHooks {
 public:
  virtual ~BuffHooks() = default;
  /// Runs hook list `hook` of every held buff, over a copy of the list taken now, each with the
  /// target list [the buff's target], the buff and `damageInfo` (null when there is no hit).
  /// Modules may change `damageInfo` (colour, amount).
  virtual void RunHook(BuffHook hook, DamageInfo* damageInfo) = 0;
  /// The first held buff whose definition's id is `buffDataID`, or null. Valid until the list changes.
  virtual const BuffInfo* FindBuff(std::string_view buffDataID) const = 0;
  /// Initialization of the entity: the buff list is emptied without hooks, then the spawn list
  /// is added with the entity as creator and target.
  virtual void ResetForInitialize() = 0;
};

}  // namespace game
