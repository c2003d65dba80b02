/*
 * Checks that a world's step timers gather call counts and nanoseconds under one name per callback
 * and class, and only while they are switched on. A single test takes the same world through three
 * stages: timers off, on, then reset and off again. Each stage builds on the entries left by the
 * one before, so the blocks cannot be reordered.
 */
#include "engine/core/step_timers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/service.h"
#include "engine/core/world.h"
#include "tests/engine/core/test_components.h"

namespace {

// Spends a millisecond in each physics step.
class SlowStep : public engine::Component {
 public:
  void FixedUpdate() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

class CountingService : public engine::Service {
 public:
  void FixedStep() override { ++steps; }
  int steps = 0;
};

const engine::StepTimers::Entry* Find(const engine::World& world, std::string_view name) {
  for (const auto& e : const_cast<engine::World&>(world).stepTimers().entries())
    if (e.name == name) return &e;
  return nullptr;
}

TEST(StepTimers, TimeEachComponentTypeAndServiceOnlyWhileOn) {
  engine::World world(engine::WorldOptions{.logToStderr = false});
  auto& service = world.AddService<CountingService>();
  for (int i = 0; i < 2; ++i) world.CreateObject("Slow").AddComponent<SlowStep>();
  world.CreateObject("Other").AddComponent<testing_support::Recorder>();
  world.Tick(3);
  EXPECT_TRUE(world.stepTimers().entries().empty()) << "off, nothing is kept";

  world.stepTimers().SetEnabled(true);
  // The number of fixed steps in five ticks is not assumed: the service counts them itself, and
  // the difference leaves out those of the untimed ticks.
  const int before = service.steps;
  world.Tick(5);
  const int steps = service.steps - before;
  ASSERT_GT(steps, 0);
  const auto* slow = Find(world, "FixedUpdate (anonymous namespace)::SlowStep");
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(slow->calls, 2 * steps) << "both components, every step, under one name";
  // Each call sleeps at least a millisecond, so 10 steps of two components must total 20,000,000
  // ns or more.
  EXPECT_GE(slow->nanoseconds, 2 * steps * 1'000'000LL);
  const auto* other = Find(world, "Update testing_support::Recorder");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->calls, 5);
  // This Recorder has no log, so its updates do next to nothing.
  EXPECT_LT(other->nanoseconds, slow->nanoseconds);
  const auto* step = Find(world, "FixedStep (anonymous namespace)::CountingService");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->calls, steps);

  world.stepTimers().Reset();
  // Reset zeroes the counts but keeps the entries, so the lookup still finds the name.
  EXPECT_EQ(Find(world, "FixedUpdate (anonymous namespace)::SlowStep")->calls, 0);
  world.stepTimers().SetEnabled(false);
  world.Tick(2);
  EXPECT_EQ(Find(world, "FixedUpdate (anonymous namespace)::SlowStep")->calls, 0);
}

}  // namespace
