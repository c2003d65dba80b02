#pragma once
// Test Worlds of one process draw their own random streams, as two game processes seeded from
// their clocks would: co-op pairs then get distinct identities. Each test runs in its own
// process, so a test sees the same seeds on every run.
#include <atomic>
#include <cstdint>

#include "engine/core/world.h"

namespace game_testing {

inline std::uint64_t NextWorldSeed() {
  static std::atomic<std::uint64_t> made{0};
  return engine::WorldOptions{}.randomSeed + 0x2545F4914F6CDD1DULL * made.fetch_add(1);
}

}  // namespace game_testing
