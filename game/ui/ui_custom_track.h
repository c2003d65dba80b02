#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

/// The off-screen markers for players and points. Holds the marked identities until the
/// canvas UI draws them.
class UICustomTrack : public engine::Component {
 public:
  /// The identities that have a marker, oldest first.
  std::vector<std::string> tracked;

  /// Removes every marker.
  void ClearTrack() { tracked.clear(); }
};

}  // namespace game
