/*
 * Holds what the timelines of one World share: the registered kinds, the loaded files, the list of
 * players to advance and a stock of ended graphs. A player enters the list on its first Play and
 * stays there while stopped; Update skips it by isPlaying. Graphs come in from EndGraph and go out
 * again through MakeGraph.
 */
#include "engine/timeline/timeline_service.h"

#include "engine/core/world.h"
#include "engine/timeline/animation_clip.h"
#include "engine/timeline/timeline_player.h"
#include "engine/timeline/timeline_types.h"

namespace engine::timeline {

TimelineService::TimelineService(World& world) : world_(world) {
  RegisterTimelineTypes(world.registry());
  AddAnimationTrack(kinds_);
}

TimelineService* TimelineService::Find(World& world) { return world.FindService<TimelineService>(); }

std::shared_ptr<const TimelineAsset> TimelineService::Load(std::string_view path) {
  if (auto it = library_.find(path); it != library_.end()) return it->second;
  std::shared_ptr<const TimelineAsset> timeline;
  const std::string file = std::string(path) + ".json";
  try {
    timeline = TimelineAsset::Read(world_.assets().ReadJson(file), file, kinds_, world_.registry());
  } catch (const std::exception& e) {
    LogError("[Timeline] {}", e.what());
  }
  // A failed load is remembered too, so a bad file is reported once, not on every play.
  library_.emplace(std::string(path), timeline);
  return timeline;
}

// The flag keeps a player that plays again from being listed twice, which would advance it twice a
// frame.
void TimelineService::Register(TimelinePlayer& player) {
  if (player.registered_) return;
  player.registered_ = true;
  players_.push_back(player.HandleAs<TimelinePlayer>());
}

void TimelineService::KeepSpareGraph(std::shared_ptr<PlayGraph> graph) {
  if (graph && spareGraphs_.size() < kMaxSpareGraphs) spareGraphs_.push_back(std::move(graph));
}

std::shared_ptr<PlayGraph> TimelineService::TakeSpareGraph(const std::shared_ptr<const TimelineAsset>& timeline) {
  for (std::size_t i = spareGraphs_.size(); i-- > 0;) {
    // A count of 1 means that only this store holds the graph. One whose Run is still on the stack
    // has more and must not be remade under it.
    if (spareGraphs_[i]->asset != timeline || spareGraphs_[i].use_count() != 1) continue;
    std::shared_ptr<PlayGraph> graph = std::move(spareGraphs_[i]);
    spareGraphs_[i] = std::move(spareGraphs_.back());
    spareGraphs_.pop_back();
    return graph;
  }
  return nullptr;
}

void TimelineService::Update() {
  const float dt = world_.time().deltaTime;
  // By index over the players present now: a player started by a callback joins next frame.
  const std::size_t n = players_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (TimelinePlayer* p = players_[i].Get(); p && p->isPlaying()) p->Advance(dt);
  // Erased after the loop, so the indices it uses stay valid.
  std::erase_if(players_, [](const Handle<TimelinePlayer>& h) { return h.IsNull(); });
}

}  // namespace engine::timeline
