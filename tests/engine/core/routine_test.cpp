/*
 * Runs coroutines on a World and checks when each one resumes, stops and ends. StartRoutine runs a
 * routine up to its first wait; after that it moves on only inside Tick. The routines write
 * through references to locals or fixture members, so those must outlive each Tick that may resume
 * them. Further cases let hooks and wait conditions grow the lists the World is walking, and
 * follow coroutine frames into the pool and out again.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace engine;

namespace {

struct Host : Component {};

// The order of members matters: the log outlives the World whose routines refer to it, and object
// and host are made from the World.
struct RoutineTest : ::testing::Test {
  std::vector<std::string> log;
  World world{WorldOptions{.logToStderr = false}};
  GameObject& object = world.CreateObject("Host");
  Host& host = object.AddComponent<Host>();
};

Routine Waits(std::vector<std::string>& log) {
  log.push_back("start");
  co_await WaitForSeconds{0.1f};
  log.push_back("game");
  co_await WaitRealtime{0.1f};
  log.push_back("real");
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOnTime) {
  host.StartRoutine(Waits(log));
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  world.Tick(4);  // 0.08 s
  EXPECT_EQ(log.size(), 1u);
  world.Tick(1);  // 0.10 s
  EXPECT_EQ(log.size(), 2u);
  // Five more frames of 0.02 s cover the 0.1 s real wait, so that wait also advances with the
  // ticks and the test need not sleep.
  world.Tick(5);
  EXPECT_EQ(log.back(), "real");
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsGameWaitsButNotRealWaits) {
  std::vector<std::string> other;
  host.StartRoutine(Waits(log));
  // The vector is a parameter and not a capture: the coroutine frame keeps its parameters, while
  // the lambda object is gone after this statement.
  host.StartRoutine([](std::vector<std::string>& l) -> Routine {
    co_await WaitRealtime{0.05f};
    l.push_back("real-only");
  }(other));
  world.time().timeScale = 0;
  int fixedSteps = 0;
  struct Counter : Component {
    int* n = nullptr;
    void FixedUpdate() override { ++*n; }
  };
  object.AddComponent<Counter>().n = &fixedSteps;
  world.Tick(50);
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  EXPECT_EQ(other, std::vector<std::string>{"real-only"});
  EXPECT_EQ(fixedSteps, 0);
  world.time().timeScale = 1;
  world.Tick(5);
  // The 50 frames at scale zero counted nothing toward the game wait; it took these five, 0.1 s,
  // to finish it.
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(fixedSteps, 5);
}

TEST_F(RoutineTest, StopsWhenObjectDeactivatedOrDestroyedOrByHandle) {
  auto forever = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  int a = 0, b = 0, c = 0;
  host.StartRoutine(forever(a));
  GameObject& other = world.CreateObject("Other");
  auto& h2 = other.AddComponent<Host>();
  h2.StartRoutine(forever(b));
  RoutineHandle hc = host.StartRoutine(forever(c));
  world.Tick(3);
  // Once inside StartRoutine and once in each of three frames.
  EXPECT_EQ(a, 4);
  object.SetActive(false);
  world.Destroy(other);
  world.routines().Stop(hc);
  world.Tick(3);
  EXPECT_EQ(a, 4);
  // The object was still waiting for its end-of-frame removal, yet its routine did not run in that
  // frame either.
  EXPECT_EQ(b, 4);
  object.SetActive(true);
  world.Tick(3);
  EXPECT_EQ(a, 4) << "a stopped routine stays stopped";
  EXPECT_FALSE(world.routines().IsRunning(hc));
  EXPECT_EQ(world.routines().runningCount(), 0u);
  EXPECT_FALSE(host.StartRoutine(forever(a)) == RoutineHandle{}) << "an active owner can start again";
  object.SetActive(false);
  EXPECT_EQ(host.StartRoutine(forever(a)), RoutineHandle{}) << "an inactive owner cannot";
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child-in");
  co_await NextFrame{};
  log.push_back("child-out");
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent-in");
  co_await Child(log);
  log.push_back("parent-out");
  co_await EndOfFrame{};
  log.push_back("end-of-frame");
}

TEST_F(RoutineTest, AwaitsNestedRoutineAndEndOfFrame) {
  host.StartRoutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent-in", "child-in"}));
  world.Tick();
  // One frame is enough: the child resumes and ends, the parent goes on at once, and its
  // EndOfFrame wait is met later in the same frame.
  EXPECT_EQ(log, (std::vector<std::string>{"parent-in", "child-in", "child-out", "parent-out", "end-of-frame"}));
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLoggedWithPath) {
  std::vector<std::string> errors;
  world.log().AddListener([&](std::string_view m, LogType t, std::string_view) {
    if (t == LogType::Exception) errors.emplace_back(m);
  });
  auto thrower = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("bad step");
  };
  // Takes the inner lambda by value so that it lives in this coroutine's frame. The exception
  // passes through the await and ends both routines, but is logged once.
  auto nestedThrower = [](auto inner) -> Routine { co_await inner(); };
  int n = 0;
  host.StartRoutine(thrower());
  host.StartRoutine(nestedThrower(thrower));
  host.StartRoutine([](int& k) -> Routine {
    for (;;) {
      ++k;
      co_await NextFrame{};
    }
  }(n));
  world.Tick(3);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Host"), std::string::npos);
  EXPECT_NE(errors[0].find("bad step"), std::string::npos);
  EXPECT_EQ(n, 4);
  // Only the counting routine is left.
  EXPECT_EQ(world.routines().runningCount(), 1u);
}

TEST_F(RoutineTest, WaitUntilAndRoutineStoppingItself) {
  bool flag = false;
  int after = 0;
  host.StartRoutine([](bool& f, int& a) -> Routine {
    co_await WaitUntil{[&f] { return f; }};
    ++a;
  }(flag, after));
  world.Tick(3);
  EXPECT_EQ(after, 0);
  flag = true;
  world.Tick();
  EXPECT_EQ(after, 1);

  // A routine that deactivates its own object finishes that step (up to its next wait) and
  // never resumes again.
  int steps = 0;
  host.StartRoutine([](GameObject& o, int& s) -> Routine {
    // Held as a handle across the wait, since the object could be gone when the routine resumes.
    Handle<GameObject> h = o.handle();
    for (;;) {
      ++s;
      co_await NextFrame{};
      if (GameObject* g = h.Get()) g->SetActive(false);
      ++s;
    }
  }(object, steps));
  world.Tick(3);
  // One step at the start; the next frame deactivates the object, then counts 2 and, round the
  // loop, 3 before the wait it never leaves.
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

}  // namespace

namespace {

struct Adder : Service {
  bool added = false;
  void BeginFrame() override {
    // A hook that makes the World grow its service list while it walks it.
    if (added) return;
    // Set before the loop so that later frames add nothing more.
    added = true;
    for (int i = 0; i < 64; ++i) World::Current()->AddService<Service>();
  }
};

TEST(WorldServices, AHookMayAddServices) {
  World world(WorldOptions{.logToStderr = false});
  world.AddService<Adder>();
  world.Tick(3);
  EXPECT_TRUE(world.FindService<Adder>()->added);
}

TEST_F(RoutineTest, AWaitConditionMayStartRoutines) {
  int started = 0;
  host.StartRoutine([](Host& h, int& n) -> Routine {
    co_await WaitUntil{[&h, &n] {
      // Enough new routines to move the task list while this condition runs.
      for (int i = 0; i < 64; ++i) h.StartRoutine([]() -> Routine { co_await NextFrame{}; }());
      // False on the first call and true on the second, after which it is not asked again; hence 2
      // after three frames.
      return ++n >= 2;
    }};
  }(host, started));
  world.Tick(3);
  EXPECT_EQ(started, 2);
}

}  // namespace

TEST_F(RoutineTest, TheFrameOfAnEndedRoutineServesTheNext) {
  const auto once = []() -> Routine { co_await NextFrame{}; };
  host.StartRoutine(once());
  world.Tick(2);
  const std::size_t pooled = world.framePool().freeBlocks();
  ASSERT_GT(pooled, 0u);
  host.StartRoutine(once());
  // The same lambda needs a frame of the same size, so it takes the block the first routine gave
  // back.
  EXPECT_EQ(world.framePool().freeBlocks(), pooled - 1);
  world.Tick(2);
  EXPECT_EQ(world.framePool().freeBlocks(), pooled);
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

// A routine object may be made before any World is current, or outlive the World it was made in.
TEST(RoutineFrames, AFrameMayEndInAnotherWorldOrInNone) {
  ASSERT_EQ(World::Current(), nullptr);
  std::vector<std::string> log;
  // Calling the coroutine does not run its body yet: the log below holds a single "start", from
  // the one routine that is started.
  Routine early = Waits(log);
  auto world = std::make_unique<World>(WorldOptions{.logToStderr = false});
  Routine late = Waits(log);
  // This frame was allocated with no World current and is freed into the pool of the present one.
  early = Routine();
  EXPECT_EQ(world->framePool().freeBlocks(), 1u);
  GameObject& o = world->CreateObject("Host");
  o.AddComponent<Host>().StartRoutine(Waits(log));
  // Twelve frames make 0.24 s, enough for both 0.1 s waits.
  world->Tick(12);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "game", "real"}));
  world.reset();
  // The frame came from the World just destroyed, so freeing it must not reach for that World's
  // pool.
  late = Routine();
}
