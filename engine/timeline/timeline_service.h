#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/timeline/timeline_asset.h"
#include "engine/timeline/timeline_kinds.h"

namespace engine {
class World;
}

namespace engine::timeline {

class TimelinePlayer;
struct PlayGraph;

/// The timelines of one World: the track types and clip kinds assets may use, the library of
/// timeline files (each loaded once and shared read-only), and the ticking of every playing
/// player once per rendered frame, after Update, on game time (time scale 0 gives dt 0).
class TimelineService : public Service {
 public:
  explicit TimelineService(World& world);

  /// The World's service, or null.
  static TimelineService* Find(World& world);

  TimelineKinds& kinds() { return kinds_; }
  const TimelineKinds& kinds() const { return kinds_; }

  /// The timeline at assets/<path>.json ("TimeLine/Dash"), read on first use; null (with one
  /// log line naming the file and field) when it is missing or does not load.
  std::shared_ptr<const TimelineAsset> Load(std::string_view path);

  /// Joins a player to the frame's ticking; it leaves once it is destroyed.
  void Register(TimelinePlayer& player);

  void Update() override;

  /// Keeps an ended play's graph for a later play of the same timeline, by any player; at most
  /// `kMaxSpareGraphs` are kept.
  void KeepSpareGraph(std::shared_ptr<PlayGraph> graph);
  /// A kept graph of `timeline` that nothing else holds any more (an evaluation or a hook may
  /// hold one a while), taken from the store; null when there is none.
  std::shared_ptr<PlayGraph> TakeSpareGraph(const std::shared_ptr<const TimelineAsset>& timeline);
  static constexpr std::size_t kMaxSpareGraphs = 1024;

 private:
  World& world_;
  TimelineKinds kinds_;
  std::map<std::string, std::shared_ptr<const TimelineAsset>, std::less<>> library_;
  std::vector<Handle<TimelinePlayer>> players_;
  std::vector<std::shared_ptr<PlayGraph>> spareGraphs_;
};

}  // namespace engine::timeline
