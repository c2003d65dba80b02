#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/timeline/timeline_kinds.h"

namespace engine::reflect {
class Registry;
}

namespace engine::timeline {

/// One authored clip: when it plays, its kind and its settings (a record of the kind's type).
struct TimelineClip {
  double start = 0;
  double duration = 0;
  std::shared_ptr<const ClipKind> kind;
  std::shared_ptr<const void> settings;

  double end() const { return start + duration; }
};

/// One track: its name (the output it binds through), its type and its clips in start order
/// (ties in file order).
struct TimelineTrack {
  std::string name;
  std::shared_ptr<const TrackType> type;
  std::vector<TimelineClip> clips;
};

/// A timeline read from JSON:
/// `{"id", "duration" (optional; default the last clip's end), "tracks": [{"name", "type",
/// "clips": [{"start", "duration", "kind", ...settings}]}]}`. Times are seconds. Shared
/// read-only by every player that plays it.
struct TimelineAsset {
  std::string id;
  double duration = 0;
  std::vector<TimelineTrack> tracks;

  /// Reads a timeline from a file's JSON or from an object inline in another record. Refuses an
  /// unknown track type or clip kind, a kind the track does not accept, an unknown field or enum
  /// member, a negative or non-finite time; throws AssetError naming `file` and the field path
  /// ("tracks[0].clips[3].bulletPath"), below `pathPrefix` for an inline timeline.
  static std::shared_ptr<const TimelineAsset> Read(const nlohmann::ordered_json& json, const std::string& file,
                                                   const TimelineKinds& kinds, const reflect::Registry& registry,
                                                   const std::string& pathPrefix = {});
};

}  // namespace engine::timeline
