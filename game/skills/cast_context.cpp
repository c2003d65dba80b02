/*
 * Lends contexts from the manager's pool like a stack: the lent count is both the nesting depth
 * and the next free slot, so casts must end in the reverse order of their start.
 */
#include "game/skills/cast_context.h"

#include <memory>

#include "game/skills/skill_manager.h"

namespace game {

CastContext::CastContext() {
  SkillManager* manager = SkillManager::Instance();
  if (!manager) {
    own_.emplace();
    return;
  }
  manager_ = manager->HandleAs<SkillManager>();
  slot_ = manager->castContextsLent_++;
  // Grows only when nesting reaches a new depth; the elements are shared pointers, so contexts
  // already lent stay put when the vector reallocates.
  if (slot_ == manager->castContexts_.size()) manager->castContexts_.push_back(std::make_shared<TimeLineModel>());
  manager->castContexts_[slot_]->ResetContext();
}

CastContext::~CastContext() {
  if (SkillManager* manager = manager_.Get()) --manager->castContextsLent_;
}

TimeLineModel& CastContext::get() {
  if (own_) return *own_;
  return *manager_.Get()->castContexts_[slot_];
}

}  // namespace game
