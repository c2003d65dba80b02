#pragma once
#include "engine/bt/task.h"

namespace game {

/// Succeeds where this client runs the tree's object (it owns its network view, or the object
/// has none), fails elsewhere.
class IsMine : public engine::bt::ConditionalTask {
 public:
  engine::bt::TaskStatus OnUpdate() override;
};

}  // namespace game
