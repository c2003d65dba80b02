/*
 * Checks two guards on data from other players: FromValue must refuse numbers that are not finite,
 * and ViewIdBelongsTo must tie a view id to one actor's range.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/net/protocol.h"
#include "engine/net/value_convert.h"

using namespace engine;
using namespace engine::net;

// A table of peer values that must be refused, and one that must pass.
TEST(ValueConvert, PeerNumbersMustBeFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Value> bad{Value(nan), Value(inf), Value(Vec2{1, nan}), Value(Vec3{inf, 0, 0}),
                               Value(std::numeric_limits<double>::infinity())};
  float f = 7;
  double d = 7;
  Vec2 v2;
  Vec3 v3;
  for (const Value& v : bad) {
    // Each bad value is tried against all four targets, so refusals for a wrong type count here
    // too. All four run, because || stops at the first true.
    EXPECT_FALSE(FromValue(v, f) || FromValue(v, d) || FromValue(v, v2) || FromValue(v, v3));
  }
  EXPECT_EQ(f, 7) << "a refused value leaves the target alone";
  const Value good(1.5f);
  EXPECT_TRUE(FromValue(good, f));
  EXPECT_EQ(f, 1.5f);
}

TEST(ViewIds, EachActorOwnsItsOwnRange) {
  // Actor 1 owns 100001 to 199999. The start of the block, 100000, is not a valid id.
  EXPECT_TRUE(ViewIdBelongsTo(100001, 1));
  EXPECT_TRUE(ViewIdBelongsTo(199999, 1));
  EXPECT_FALSE(ViewIdBelongsTo(200001, 1));
  EXPECT_FALSE(ViewIdBelongsTo(100000, 1));
  EXPECT_FALSE(ViewIdBelongsTo(5, 1)) << "scene view ids belong to no actor";
  EXPECT_FALSE(ViewIdBelongsTo(1, 0));
  // The id would fit the arithmetic for this actor, so it is the actor number above the maximum
  // that must be refused.
  EXPECT_FALSE(ViewIdBelongsTo(kMaxActorNumber * kViewIdsPerActor + 1, kMaxActorNumber + 1));
}
