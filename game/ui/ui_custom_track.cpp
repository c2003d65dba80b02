/*
 * Keeps the markers in the order they were added. AddTrack admits one per uuid, while names may
 * repeat.
 */
#include "game/ui/ui_custom_track.h"

#include <algorithm>

namespace game {

void UICustomTrack::AddTrack(const std::string& uuid, engine::Vec3 position, engine::Color color,
                             const std::string& icon, const std::string& name) {
  // A known uuid changes nothing, not even the position or colour; remove the marker first to
  // replace it.
  if (std::any_of(tracks.begin(), tracks.end(), [&](const Track& t) { return t.uuid == uuid; })) return;
  tracks.push_back({uuid, position, color, icon, name});
}

void UICustomTrack::RemoveTrack(const std::string& uuid) {
  std::erase_if(tracks, [&](const Track& t) { return t.uuid == uuid; });
}

void UICustomTrack::RemoveTrackName(const std::string& name) {
  std::erase_if(tracks, [&](const Track& t) { return t.name == name; });
}

}  // namespace game
