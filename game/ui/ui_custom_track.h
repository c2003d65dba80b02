#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

/// The off-screen markers for players and points. Holds the markers until the canvas UI
/// draws them.
class UICustomTrack : public engine::Component {
 public:
  /// A marker: the identity of what it points at, where that is, and how it looks.
  struct Track {
    std::string uuid;
    engine::Vec3 position;
    engine::Color color;
    std::string icon;
    std::string name;
  };

  /// The markers, oldest first.
  std::vector<Track> tracks;

  /// Adds a marker for that identity unless it has one.
  void AddTrack(const std::string& uuid, engine::Vec3 position, engine::Color color, const std::string& icon,
                const std::string& name);
  /// Removes the marker of that identity.
  void RemoveTrack(const std::string& uuid);
  /// Removes every marker of that name.
  void RemoveTrackName(const std::string& name);
  /// Removes every marker.
  void ClearTrack() { tracks.clear(); }
};

}  // namespace game
