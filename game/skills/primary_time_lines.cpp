#include "game/skills/primary_time_lines.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/combat/acts_here.h"
#include "game/skills/time_line_model.h"

namespace game {

namespace {

// The model's object is live and shown, and the model still holds a primary attack.
TimeLineModel* Playing(const engine::Handle<TimeLineModel>& handle) {
  TimeLineModel* model = handle.Get();
  if (!model || model->isDestroyPending()) return nullptr;
  const engine::GameObject& object = model->gameObject();
  if (!object.activeInHierarchy() || object.isDestroyPending()) return nullptr;
  return model->skillCastType == SkillModelType::Primary ? model : nullptr;
}

}  // namespace

PrimaryTimeLines& PrimaryTimeLines::Of(engine::World& world) {
  if (auto* list = world.FindService<PrimaryTimeLines>()) return *list;
  return world.AddService<PrimaryTimeLines>();
}

void PrimaryTimeLines::Note(TimeLineModel& model) {
  if (model.skillCastType != SkillModelType::Primary) return;
  const auto handle = model.HandleAs<TimeLineModel>();
  if (std::find(models_.begin(), models_.end(), handle) == models_.end()) models_.push_back(handle);
}

void PrimaryTimeLines::DropEnded() {
  std::erase_if(models_, [](const engine::Handle<TimeLineModel>& h) { return Playing(h) == nullptr; });
}

void PrimaryTimeLines::EndOthersOf(const TimeLineModel& caster) {
  if (ending_ == 0) DropEnded();
  ++ending_;
  // By index and checked again at each: pooling a model may start a cast that adds to the list.
  for (std::size_t i = 0; i < models_.size(); ++i) {
    TimeLineModel* model = Playing(models_[i]);
    if (!model || model == &caster || model->creator != caster.creator || !ActsHere(model->gameObject())) continue;
    model->StopAndPool();
  }
  --ending_;
}

}  // namespace game
