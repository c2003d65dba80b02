/*
 * Checks each ease curve against known values at five points.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

namespace {

using engine::Ease;

// OutExpo at 0.5 is 1 - 2^-5 = 0.96875. At 1 the bare formula gives 0.99902, outside the
// tolerance, so the end must be brought to 1.
TEST(Ease, EachEaseAtTheQuarters) {
  const struct {
    Ease ease;
    float at[5];  // at 0, 0.25, 0.5, 0.75, 1
  } cases[] = {
      {Ease::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
      {Ease::InQuad, {0, 0.0625f, 0.25f, 0.5625f, 1}},
      {Ease::OutQuad, {0, 0.4375f, 0.75f, 0.9375f, 1}},
      {Ease::InOutQuad, {0, 0.125f, 0.5f, 0.875f, 1}},
      {Ease::OutExpo, {0, 0.823223f, 0.968750f, 0.994476f, 1}},
  };
  for (const auto& c : cases)
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(engine::Evaluate(c.ease, i * 0.25f), c.at[i], 1e-5f) << "ease " << int(c.ease) << " at " << i * 0.25f;
  EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
  EXPECT_EQ(engine::Evaluate(Ease::InQuad, 1.5f), 1) << "clamped";
}

}  // namespace
