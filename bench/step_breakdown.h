#pragma once
// Where a World's frames go, from its own step timers: runs `frames` more frames with the timers
// on (outside the measured loop) and reports the `top` costliest slots as counters in
// microseconds a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace bench_support {

inline void ReportStepBreakdown(benchmark::State& state, engine::World& world, int frames, std::size_t top) {
  auto& timers = world.stepTimers();
  timers.Reset();
  timers.SetEnabled(true);
  world.Tick(frames);
  timers.SetEnabled(false);
  std::vector<engine::StepTimers::Entry> entries = timers.entries();
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.nanoseconds > b.nanoseconds; });
  for (std::size_t i = 0; i < std::min(top, entries.size()); ++i)
    if (entries[i].nanoseconds > 0) state.counters["us " + entries[i].name] = entries[i].nanoseconds / 1000.0 / frames;
}

}  // namespace bench_support
