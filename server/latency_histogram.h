#pragma once
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

namespace roomservice {

/// Counts of durations in microseconds, in buckets a quarter of an octave wide or finer (the
/// last one holds everything past 2 s): one thread or several record, another reads a
/// snapshot and takes percentiles of the difference between two. Lock-free; a record is one
/// relaxed increment.
class LatencyHistogram {
 public:
  static constexpr std::size_t kBuckets = 80;
  using Counts = std::array<std::uint64_t, kBuckets>;

  void Record(std::uint64_t us) { counts_[BucketOf(us)].fetch_add(1, std::memory_order_relaxed); }

  Counts Snapshot() const {
    Counts out{};
    for (std::size_t i = 0; i < kBuckets; ++i) out[i] = counts_[i].load(std::memory_order_relaxed);
    return out;
  }

  /// Below 8 us each microsecond has its bucket; above, each octave has four.
  static std::size_t BucketOf(std::uint64_t us) {
    if (us < 8) return static_cast<std::size_t>(us);
    const int octave = std::bit_width(us) - 1;
    const std::size_t quarter = static_cast<std::size_t>((us >> (octave - 2)) & 3);
    const std::size_t i = 8 + 4 * static_cast<std::size_t>(octave - 3) + quarter;
    return i < kBuckets ? i : kBuckets - 1;
  }
  /// The largest duration a bucket holds, in microseconds.
  static std::uint64_t UpperBoundOf(std::size_t bucket) {
    if (bucket < 8) return bucket;
    const std::size_t octave = (bucket - 8) / 4 + 3;
    const std::uint64_t quarter = (bucket - 8) % 4;
    return ((4 + quarter + 1) << (octave - 2)) - 1;
  }

  /// The upper bound of the bucket that holds quantile `q` (0..1) of `counts`; 0 when empty.
  static std::uint64_t Quantile(const Counts& counts, double q) {
    std::uint64_t total = 0;
    for (std::uint64_t n : counts) total += n;
    if (total == 0) return 0;
    const auto rank = static_cast<std::uint64_t>(q * static_cast<double>(total - 1));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
      seen += counts[i];
      if (seen > rank) return UpperBoundOf(i);
    }
    return UpperBoundOf(kBuckets - 1);
  }
  /// `now` less `before`, bucket by bucket.
  static Counts Difference(const Counts& now, const Counts& before) {
    Counts out{};
    for (std::size_t i = 0; i < kBuckets; ++i) out[i] = now[i] - before[i];
    return out;
  }

 private:
  std::array<std::atomic<std::uint64_t>, kBuckets> counts_{};
};

}  // namespace roomservice
