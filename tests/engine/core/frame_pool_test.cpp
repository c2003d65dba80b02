/*
 * Exercises a pool that hands freed blocks out again by size class: which request a freed block
 * may serve, how many of one class are kept, and, under AddressSanitizer, that a block stays
 * poisoned while it waits. The size goes to Free as well as to Allocate, and both must name the
 * same one.
 */
#include "engine/core/frame_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using engine::FramePool;

namespace {

TEST(FramePool, AFreedBlockServesTheNextFrameOfItsClassInFull) {
  FramePool pool;
  // A block made with no pool at hand may be freed into one; it must then hold the whole class.
  void* orphan = FramePool::HeapBlock(FramePool::kGranule + 1);
  pool.Free(orphan, FramePool::kGranule + 1);
  EXPECT_EQ(pool.freeBlocks(), 1u);
  // kGranule + 1 and 2 * kGranule fall in the same class, so the orphan comes back; the memset
  // then touches its last byte.
  void* reused = pool.Allocate(2 * FramePool::kGranule);
  EXPECT_EQ(reused, orphan);
  std::memset(reused, 0xab, 2 * FramePool::kGranule);
  EXPECT_EQ(pool.freeBlocks(), 0u);
  void* other = pool.Allocate(2 * FramePool::kGranule);
  EXPECT_NE(other, reused);
  pool.Free(other, 2 * FramePool::kGranule);
  pool.Free(reused, 2 * FramePool::kGranule);

  // Frames above the largest class are not kept.
  void* big = pool.Allocate(FramePool::kLargest + 1);
  pool.Free(big, FramePool::kLargest + 1);
  EXPECT_EQ(pool.freeBlocks(), 2u);
}

TEST(FramePool, KeepsNoMoreThanItsCapOfAClass) {
  FramePool pool;
  std::vector<void*> blocks;
  // All blocks are taken before one is freed, or the same block would come round each time.
  for (std::size_t i = 0; i < FramePool::kMaxFreePerClass + 5; ++i) blocks.push_back(pool.Allocate(40));
  for (void* b : blocks) pool.Free(b, 40);
  EXPECT_EQ(pool.freeBlocks(), FramePool::kMaxFreePerClass);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(FramePool, APooledBlockReadsAsFreedUntilGivenOut) {
  FramePool pool;
  void* block = pool.Allocate(100);
  pool.Free(block, 100);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  EXPECT_EQ(pool.Allocate(100), block);
  EXPECT_FALSE(__asan_address_is_poisoned(block));
  pool.Free(block, 100);
}
#endif

}  // namespace
