#pragma once
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/service.h"

namespace engine {
class World;
}

namespace game {

class TimeLineModel;

/// The World's skill-timeline models that play a primary attack, so that a slot cast can end
/// its caster's running primary without visiting every pooled timeline object.
class PrimaryTimeLines : public engine::Service {
 public:
  /// The World's list, made on first use.
  static PrimaryTimeLines& Of(engine::World& world);

  /// Keeps `model` on the list (once, however often it is noted) while it plays a primary.
  void Note(TimeLineModel& model);
  /// Stops and pools each listed model other than `caster` that plays a primary of the same
  /// creator and runs on this client.
  void EndOthersOf(const TimeLineModel& caster);

 private:
  /// Drops the models gone, hidden or pooled, or reused for another kind of cast.
  void DropEnded();

  std::vector<engine::Handle<TimeLineModel>> models_;
  /// Ending a model may start another cast: the list is then only added to, not compacted.
  int ending_ = 0;
};

}  // namespace game
