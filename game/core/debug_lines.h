#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/core/world.h"

namespace game {

/// Debug lines of the development views: each stays listed for its duration of game time.
/// The renderer draws what is listed; nothing else reads them.
class DebugLines : public engine::Service {
 public:
  struct Line {
    engine::Vec3 from;
    engine::Vec3 to;
    engine::Color color;
    double until = 0;  ///< game time at which the line goes
  };

  explicit DebugLines(engine::World& world) : world_(world) {}
  /// The service of `world`, added on first use.
  static DebugLines& Of(engine::World& world);

  void Add(engine::Vec3 from, engine::Vec3 to, engine::Color color, float duration);
  /// The lines still shown at game time `now`.
  std::vector<Line> Active(double now) const;
  void EndFrame() override;

 private:
  engine::World& world_;
  std::vector<Line> lines_;
};

}  // namespace game
