#pragma once
#include <memory>
#include <vector>

#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

struct BuffInfo;
struct DamageInfo;

/// An authored action that a hook list runs: stat modifiers (`ModifiedStatsData`) and, later,
/// skills. Records are loaded once and shared read-only by every list that names them.
class BaseActionModule {
 public:
  virtual ~BaseActionModule() = default;
  /// Acts on `targets`. `buffInfo` is the buff whose hook fired (null outside a buff), valid for
  /// this call only; `damageInfo` the hit that fired it (null without one), which a module may change.
  virtual void Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const BuffInfo* buffInfo,
                     DamageInfo* damageInfo) const = 0;
};

/// One hook list: modules run in order.
using ActionModuleList = std::vector<std::shared_ptr<const BaseActionModule>>;

}  // namespace game
