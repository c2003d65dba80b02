/*
 * Checks that a bucket rounds a duration up by at most a quarter, and that a window cut from two
 * snapshots counts nothing recorded before it.
 */
#include "server/latency_histogram.h"

#include <gtest/gtest.h>

namespace roomservice {
namespace {

TEST(LatencyHistogram, BucketsHoldTheirBoundsAndNothingElse) {
  // Every duration lands in a bucket whose bound is at least it and at most a quarter octave above.
  for (std::uint64_t us : {0u, 1u, 7u, 8u, 9u, 10u, 15u, 16u, 19u, 20u, 999u, 1000u, 65535u, 1000000u}) {
    const std::size_t b = LatencyHistogram::BucketOf(us);
    EXPECT_GE(LatencyHistogram::UpperBoundOf(b), us) << us;
    EXPECT_LE(LatencyHistogram::UpperBoundOf(b), us + us / 4) << us;
    // Bucket 0 has no lower neighbour, and b - 1 would wrap round. Elsewhere the bound below must
    // fall short of us, so us sits in the first bucket that can hold it.
    if (b > 0) {
      EXPECT_LT(LatencyHistogram::UpperBoundOf(b - 1), us) << us;
    }
  }
  EXPECT_EQ(LatencyHistogram::BucketOf(std::uint64_t{1} << 40), LatencyHistogram::kBuckets - 1);
}

TEST(LatencyHistogram, QuantilesOfAWindowCountOnlyItsOwnSamples) {
  LatencyHistogram h;
  for (int i = 0; i < 500; ++i) h.Record(5000);
  const auto before = h.Snapshot();
  for (int i = 0; i < 990; ++i) h.Record(100);
  for (int i = 0; i < 10; ++i) h.Record(20000);
  const auto window = LatencyHistogram::Difference(h.Snapshot(), before);
  // The window holds 1000 samples: rank 980 is still among the 990 short ones, rank 995 is past
  // them. Had the earlier 500 leaked in, 0.98 would land on 5000.
  const struct {
    double q;
    std::uint64_t at;
  } cases[] = {{0.0, 100}, {0.5, 100}, {0.98, 100}, {0.995, 20000}, {1.0, 20000}};
  for (const auto& c : cases) {
    EXPECT_EQ(LatencyHistogram::Quantile(window, c.q), LatencyHistogram::UpperBoundOf(LatencyHistogram::BucketOf(c.at)))
        << c.q;
  }
  EXPECT_EQ(LatencyHistogram::Quantile(LatencyHistogram::Difference(before, before), 0.99), 0u);
}

}  // namespace
}  // namespace roomservice
