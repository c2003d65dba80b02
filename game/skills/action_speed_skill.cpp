/*
 * Slows a skill's timeline by counting processed frames and setting its time again on those that
 * should not advance it. ProcessFrame finds the context on the bound object and keeps a handle to
 * it. OnGraphStop reads the speed through that handle, so it logs nothing if no frame ever found a
 * context.
 */
#include "game/skills/action_speed_skill.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/timeline/timeline_player.h"
#include "game/skills/time_line_model.h"

namespace game {

std::optional<std::string> ActionSpeedClip::CheckClip(const Settings&, double start, double) {
  if (start == 0) return std::nullopt;
  return "an ActionSpeed clip must start at 0, not at " + std::to_string(start);
}

void ActionSpeedBehaviour::ProcessFrame(const engine::timeline::FrameInfo& info,
                                        const engine::timeline::TrackBinding& bound) {
  owner = bound.object ? bound.object->handle() : engine::Handle<engine::GameObject>{};
  engine::GameObject* object = owner.Get();
  auto* context = object ? object->TryGet<TimeLineModel>() : nullptr;
  if (!context) return;
  timeLine = context->HandleAs<TimeLineModel>();
  ++timeIndex;
  // At speed 0.25 the quotient is 4: counts 1 to 3 hold the playhead, count 4 lets it move and
  // restarts the count. At speed 1 no frame is held.
  if (1.0f / context->actionSpeed <= static_cast<float>(timeIndex)) {
    timeIndex = 0;
    return;
  }
  if (engine::timeline::TimelinePlayer* timeline = player()) timeline->SetTime(info.localTime);
}

// Every client hears the stop; only the owner pools its timeline object, when the cast ends.
void ActionSpeedBehaviour::OnGraphStop() {
  const TimeLineModel* context = timeLine.Get();
  if (context && context->actionSpeed <= ActionSpeedClip::kStoppedSpeed) engine::LogInfo("速度回收");
}

}  // namespace game
