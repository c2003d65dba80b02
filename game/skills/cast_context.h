#pragma once
#include <cstddef>
#include <optional>

#include "engine/core/handle.h"
#include "game/skills/time_line_model.h"

namespace game {

class SkillManager;

/// The plain context of one cast, reset, for as long as the cast runs. The SkillManager lends
/// one per cast in progress (a cast's hooks may fire casts inside it), and each keeps the storage
/// of its target lists and records from one cast to the next, so that a steady fight casts
/// without heap allocation. Without a manager the context is this object's own.
class CastContext {
 public:
  CastContext();
  ~CastContext();
  CastContext(const CastContext&) = delete;
  CastContext& operator=(const CastContext&) = delete;

  TimeLineModel& get();

 private:
  engine::Handle<SkillManager> manager_;
  std::size_t slot_ = 0;
  std::optional<TimeLineModel> own_;
};

}  // namespace game
