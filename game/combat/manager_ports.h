#pragma once
#include <string_view>

namespace game {

/// An entity object's stat-modifier component (`ModifiedStatsHandler`).
class ModifiedStatsHandlerPort {
 public:
  virtual ~ModifiedStatsHandlerPort() = default;
  /// Adds the modifier of that registry id with no buff.
  virtual void AddModifiedStats(std::string_view modifiedStatsId) = 0;
};

}  // namespace game
