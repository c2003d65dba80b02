/*
 * Registers clip kinds and track types by name and looks them up by linear search. Adding a name
 * again replaces its entry, so each name occurs once per list. Asset reading takes shared pointers
 * from here and keeps them.
 */
#include "engine/timeline/timeline_kinds.h"

#include <algorithm>

namespace engine::timeline {

bool TrackType::Accepts(std::string_view kind) const {
  return std::find(clipKinds.begin(), clipKinds.end(), kind) != clipKinds.end();
}

void TimelineKinds::Add(std::shared_ptr<ClipKind> kind) {
  for (auto& k : clipKinds_)
    if (k->name == kind->name) {
      k = std::move(kind);
      return;
    }
  clipKinds_.push_back(std::move(kind));
}

void TimelineKinds::AddTrackType(TrackType type) {
  for (auto& t : trackTypes_)
    if (t->name == type.name) {
      // Replaced, not edited: assets already loaded keep the type they were read with.
      t = std::make_shared<TrackType>(std::move(type));
      return;
    }
  trackTypes_.push_back(std::make_shared<TrackType>(std::move(type)));
}

// Swaps in an extended copy instead of growing the shared type, so assets read earlier keep the
// list they were checked against. Kinds already accepted are not added twice; an unknown track
// type changes nothing.
void TimelineKinds::AcceptClipKinds(std::string_view trackType, const std::vector<std::string>& kinds) {
  for (auto& t : trackTypes_)
    if (t->name == trackType) {
      auto copy = std::make_shared<TrackType>(*t);
      for (const auto& k : kinds)
        if (!copy->Accepts(k)) copy->clipKinds.push_back(k);
      t = std::move(copy);
    }
}

std::shared_ptr<const ClipKind> TimelineKinds::FindClipKind(std::string_view name) const {
  for (const auto& k : clipKinds_)
    if (k->name == name) return k;
  return nullptr;
}

std::shared_ptr<const TrackType> TimelineKinds::FindTrackType(std::string_view name) const {
  for (const auto& t : trackTypes_)
    if (t->name == name) return t;
  return nullptr;
}

}  // namespace engine::timeline
