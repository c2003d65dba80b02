/*
 * Steps tweens by hand with Advance and checks the values passed to the update callback and how
 * often the completion callback runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/tween.h"

using engine::Tween;

TEST(Tween, MovesLinearlyAndCompletesOnceOnTheFinalValue) {
  std::vector<float> seen;
  int completed = 0;
  Tween t(-0.1f, 1, 0.5f, [&](float v) { seen.push_back(v); });
  t.OnComplete([&] { ++completed; });
  // Half the duration covers half the distance: -0.1 + 1.1 * 0.5 = 0.45.
  t.Advance(0.25f);
  EXPECT_FLOAT_EQ(seen.back(), 0.45f);
  t.Advance(0.5f);
  EXPECT_FLOAT_EQ(seen.back(), 1) << "an overshooting step lands on the end";
  // The end was already reported, so neither callback may run again.
  t.Advance(0.25f);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(t.complete());
}

TEST(Tween, KillStopsWithoutCompletingAndZeroDurationEndsAtOnce) {
  int completed = 0;
  float last = 5;
  Tween killed(0, 1, 1, [&](float v) { last = v; });
  killed.OnComplete([&] { ++completed; });
  killed.Advance(0.5f);
  killed.Kill();
  killed.Advance(1);
  EXPECT_FLOAT_EQ(last, 0.5f);
  EXPECT_EQ(completed, 0);

  Tween instant(3, 0, 0, [&](float v) { last = v; });
  instant.OnComplete([&] { ++completed; });
  instant.Advance(0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(completed, 1);
}
