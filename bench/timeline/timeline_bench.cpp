/*
 * Times two sides of the timeline service: one Update with 500 players running, and turning JSON
 * text into an asset. Both benchmarks call Setup first, because the read needs the clip kind and
 * track type it registers, and both take their document from Fixture. The clips do nothing, so the
 * figures hold the service's own work.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/timeline/timeline_player.h"
#include "engine/timeline/timeline_service.h"

namespace {

using namespace engine;
using namespace engine::timeline;

struct NoSettings {};
struct NoOp : ClipBehaviour {
  explicit NoOp(const NoSettings&) {}
};

TimelineService& Setup(World& world) {
  auto& service = world.AddService<TimelineService>(world);
  world.registry().Record<NoSettings>("NoSettings");
  service.kinds().AddClipKind<NoSettings, NoOp>("NoOp");
  service.kinds().AddTrackType({"Skill", BindingKind::Object, {"NoOp"}});
  return service;
}

/// Two tracks, `clips` clips in all, laid end to end over `length` seconds, overlapping by half.
nlohmann::ordered_json Fixture(int clips, double length) {
  nlohmann::ordered_json tracks = nlohmann::ordered_json::array();
  // Each track gets clips / 2 clips, so an odd count loses one. For 10 clips over 1e6 s the step
  // is 200000 s: track 0 starts at 0, 200000 and so on, track 1 at 100000, 300000 and so on, its
  // last clip ending half a step past `length`.
  const double step = length / (clips / 2);
  for (int t = 0; t < 2; ++t) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int c = 0; c < clips / 2; ++c)
      list.push_back({{"kind", "NoOp"}, {"start", c * step + t * step / 2}, {"duration", step}});
    tracks.push_back({{"name", "Track" + std::to_string(t)}, {"type", "Skill"}, {"clips", list}});
  }
  return {{"id", "Bench"}, {"tracks", tracks}};
}

// 500 players of 10 clips on two tracks, each mid-play: one frame of the service.
void BM_TimelineFrame500Players(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  TimelineService& service = Setup(world);
  auto asset = TimelineAsset::Read(Fixture(10, 1e6), "bench", service.kinds(), world.registry());
  std::vector<TimelinePlayer*> players;
  for (int i = 0; i < 500; ++i) {
    auto& p = world.CreateObject("P").AddComponent<TimelinePlayer>();
    p.SetAsset(asset);
    p.Play();
    players.push_back(&p);
  }
  world.Tick(2);
  for (auto _ : state) service.Update();
  state.counters["players"] = 500;
}
BENCHMARK(BM_TimelineFrame500Players)->Unit(benchmark::kMicrosecond);

void BM_TimelineRead50Clips(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  TimelineService& service = Setup(world);
  // Serialised once, outside the loop; the parse back into JSON is timed along with the asset
  // read.
  const std::string text = Fixture(50, 5).dump();
  for (auto _ : state) {
    auto asset = TimelineAsset::Read(nlohmann::ordered_json::parse(text), "bench", service.kinds(), world.registry());
    benchmark::DoNotOptimize(asset);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_TimelineRead50Clips)->Unit(benchmark::kMicrosecond);

}  // namespace
