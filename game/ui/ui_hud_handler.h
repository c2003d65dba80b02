#pragma once
#include <string>

#include "engine/core/component.h"

namespace game {

/// The HUD. Holds the quest text until the canvas UI draws and fades it.
class UIHudHandler : public engine::Component {
 public:
  std::string questText;

  /// Sets the quest text, "{curStatue}" replaced by the run's statue points.
  void ChangeQuest(const std::string& text);
};

}  // namespace game
