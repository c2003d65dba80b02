/*
 * Checks that a seed alone fixes what RandomManager draws, and that scaled draws stay in their
 * range. UpdateRandomQueue rebuilds a queue of kQueueLength values from a seed; with a seed of 0
 * or below and true as second argument it picks a fresh seed, passes it to seedRelay and then
 * rebuilds. Dequeue takes the next value as a float from 0 up to but not including 1, or scales it
 * to an integer between two bounds. Once the queue is empty, draws go on from the same generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/core/random_manager.h"

using namespace engine;
using game::RandomManager;

namespace {

struct RandomFixture : ::testing::Test {
  World world{WorldOptions{.randomSeed = 99, .logToStderr = false}};
  std::vector<std::string> lines;
  RandomManager* random = nullptr;

  // The listener is attached before the manager is made, so lines logged while it starts are
  // caught too.
  void SetUp() override {
    world.log().AddListener([this](std::string_view m, LogType, std::string_view) { lines.emplace_back(m); });
    random = &world.CreateObject("RandomManager").AddComponent<RandomManager>();
  }
};

// Comparing bits is stricter than comparing floats, which would take 0 and -0 as equal.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

}  // namespace

// Pins the stream bit for bit: any change of generator, seeding or float conversion, or a build
// that fuses the scaling into an FMA, fails here before two clients disagree on a map.
TEST_F(RandomFixture, GoldenVectorForOneSeed) {
  random->UpdateRandomQueue(20261226, false);
  const std::uint32_t firstBits[] = {0x3f1cc45b, 0x3f1ce5da, 0x3e6b3bfc, 0x3f2a4095,
                                     0x3db91830, 0x3eb88fee, 0x3f528526, 0x3f21dc9e};
  for (std::uint32_t expected : firstBits) EXPECT_EQ(Bits(random->Dequeue()), expected);
  const int ints[] = {37566488, 41530124, 19951032, 30839642, 47720188, 44609508};
  for (int expected : ints) EXPECT_EQ(random->Dequeue(10000000, 99999999), expected);
  // A fused multiply-add changes about one scaled draw in ten: a thousand of them cannot all agree by chance.
  std::uint64_t hash = 1469598103934665603ULL;
  // Multiplying after each XOR makes the order of the draws count as well as their values.
  // Unsigned overflow wraps by definition, so the result is the same on every platform.
  for (int i = 0; i < 1000; ++i) hash = (hash ^ std::uint32_t(random->Dequeue(10000000, 99999999))) * 1099511628211ULL;
  EXPECT_EQ(hash, 0xf70f0839184ec96fULL);
  // Each draw, float or integer, uses up one value: 8 + 1000 + 6 are gone here. The loop stops one
  // short of the end, so the next draw is the last one queued.
  for (std::size_t i = 1008 + std::size(ints); i < RandomManager::kQueueLength - 1; ++i) random->Dequeue();
  EXPECT_EQ(Bits(random->Dequeue()), 0x3f584195u);
  EXPECT_EQ(random->queuedCount(), 0u);
  // Past the queue the same generator goes on.
  EXPECT_EQ(Bits(random->Dequeue()), 0x3ef2d0c0u);
  EXPECT_EQ(Bits(random->Dequeue()), 0x3f7d7e3bu);
}

// The two Worlds have different seeds of their own, so equal draws can only come from the seed
// given to both managers. Each World is made current before its manager is used, and the ten extra
// draws compare the generators past the queue.
TEST_F(RandomFixture, SameSeedSameStreamAcrossWorlds) {
  World other{WorldOptions{.randomSeed = 12345, .logToStderr = false}};
  auto& remote = other.CreateObject("RandomManager").AddComponent<RandomManager>();
  remote.UpdateRandomQueue(31415926, false);
  world.MakeCurrent();
  random->UpdateRandomQueue(31415926, false);
  for (std::size_t i = 0; i < RandomManager::kQueueLength + 10; ++i) {
    float a = random->Dequeue();
    other.MakeCurrent();
    float b = remote.Dequeue();
    world.MakeCurrent();
    ASSERT_EQ(Bits(a), Bits(b)) << "draw " << i;
  }
}

TEST_F(RandomFixture, ScaledDrawsStayBelowMax) {
  random->UpdateRandomQueue(777, false);
  struct Range { int min, max; };
  // Wide spans round to a float multiple of 8 or more, where value × span + min can reach max.
  const Range ranges[] = {{0, 1}, {0, 2}, {-5, 5}, {10000000, 99999999}, {16777217, 16777219},
                          {-2000000000, 2000000000}, {0, 2147483647}};
  for (const auto& r : ranges)
    for (int i = 0; i < 20000; ++i) {
      int v = random->Dequeue(r.min, r.max);
      ASSERT_GE(v, r.min);
      ASSERT_LT(v, r.max);
    }
  // An empty range gives its lower bound.
  EXPECT_EQ(random->Dequeue(4, 4), 4);
  // With the bounds reversed the span is -10, so draws run from 5 down towards -5; here either end
  // is accepted.
  for (int i = 0; i < 1000; ++i) {
    int v = random->Dequeue(5, -5);
    ASSERT_GE(v, -5);
    ASSERT_LE(v, 5);
  }
}

// Past 2^25 floats are 4 apart: the sum can round up onto max or beyond, and min itself can round
// to either side. The scaled result is still held inside the range.
TEST(RandomScale, EdgeValuesStayInRange) {
  // This is 1 - 2^-24, the greatest float below 1 and so the highest value a draw can have.
  const float largest = 1.0f - 1.0f / 16777216.0f;
  struct Case { float value; int min, max, expected; };
  // Near 100 million floats are 8 apart, so 99999999 itself becomes 100000000, and the top draw
  // must come back as 99999992. With a minimum of 33554434 the float is 33554432, below the range,
  // and the result is lifted back to the minimum. For -2000000000..2000000000 the scaled span
  // rounds to 3999999744, which gives 1999999744. The last case is -4 because -4.9999994 is cut
  // towards zero.
  const Case cases[] = {
      {0.0f, 10000000, 99999999, 10000000},     {largest, 10000000, 99999999, 99999992},
      {largest, 33554436, 33554439, 33554438},  {0.0f, 33554438, 33554439, 33554438},
      {0.0f, 33554434, 33554440, 33554434},
      {0.5f, 0, 10, 5},                         {largest, 0, 1, 0},
      {0.0f, 16777217, 16777219, 16777217},     {largest, -2000000000, 2000000000, 1999999744},
      {0.25f, -8, 8, -4},                       {0.99f, 3, 3, 3},
      {0.5f, 5, -5, 0},                         {largest, 5, -5, -4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RandomManager::Scale(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
}

TEST_F(RandomFixture, DrawBeforeFirstSeedGivesTheStartStream) {
  EXPECT_EQ(random->seed, 0);
  float first = random->Dequeue();
  EXPECT_GE(first, 0.0f);
  EXPECT_LT(first, 1.0f);
  int scaled = random->Dequeue(0, 10);
  EXPECT_GE(scaled, 0);
  EXPECT_LT(scaled, 10);
  // Two draws were made, but the notice is logged once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Random] draw before the first seed: the start stream is used"), 1);
  game::SharedRandom start;
  EXPECT_EQ(Bits(first), Bits(start.NextFloat()));
}

TEST_F(RandomFixture, FreshSeedIsRelayedBeforeTheRebuildAndLogged) {
  random->UpdateRandomQueue(5, false);
  std::vector<int> sent;
  std::size_t queuedWhenSent = 0;
  random->seedRelay = [&](int s) {
    sent.push_back(s);
    queuedWhenSent = random->queuedCount();
  };
  // One value is taken so that the old queue is one short of full. The relay can then tell it from
  // a rebuilt one, and the draw at the end of the loop sets this up again for the second pass.
  random->Dequeue();
  for (int given : {0, -42}) {
    lines.clear();
    random->UpdateRandomQueue(given, true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_GE(sent[0], RandomManager::kFreshSeedMin);
    EXPECT_LT(sent[0], RandomManager::kFreshSeedMax);
    EXPECT_EQ(random->seed, sent[0]);
    EXPECT_EQ(queuedWhenSent, RandomManager::kQueueLength - 1) << "the old stream is still there when the seed goes out";
    EXPECT_EQ(random->queuedCount(), RandomManager::kQueueLength);
    EXPECT_EQ(lines, std::vector<std::string>{"当前世界种子: " + std::to_string(sent[0])});
    sent.clear();
    random->Dequeue();
  }
}

TEST_F(RandomFixture, InstanceIsTheWorldsOwnAndClearsOnDestroy) {
  EXPECT_EQ(RandomManager::instance(), random);
  {
    // A new World becomes the current one, so the lookup finds no manager here although the
    // fixture's World has one. The fixture's World has to be made current again afterwards.
    World other{WorldOptions{.logToStderr = false}};
    EXPECT_EQ(RandomManager::instance(), nullptr);
    auto& second = other.CreateObject("RandomManager").AddComponent<RandomManager>();
    EXPECT_EQ(RandomManager::instance(), &second);
  }
  world.MakeCurrent();
  EXPECT_EQ(RandomManager::instance(), random);
  world.Destroy(random->gameObject());
  world.Tick();
  EXPECT_EQ(RandomManager::instance(), nullptr);
}
