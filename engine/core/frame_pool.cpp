/*
 * Recycles routine frame memory through one free list per 64-byte size class, taken from and
 * returned to at the back. Under the address sanitizer a block is poisoned while it waits in a
 * list, so it must be unpoisoned before it is handed out or deleted.
 */
#include "engine/core/frame_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FRAME_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FRAME_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FRAME_POOL_POISON(p, n) ((void)(p), (void)(n))
#define FRAME_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

// Classes 0.. for 1..64, 65..128, ... bytes; the block of class c holds (c + 1) * kGranule.
std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / FramePool::kGranule; }
std::size_t BlockBytes(std::size_t cls) { return (cls + 1) * FramePool::kGranule; }

}  // namespace

FramePool::~FramePool() {
  for (std::size_t c = 0; c < free_.size(); ++c)
    for (void* block : free_[c]) {
      FRAME_POOL_UNPOISON(block, BlockBytes(c));
      ::operator delete(block);
    }
}

// Rounds up to the full class size because Free may later file this block in a list: a request for
// 65 bytes falls in class 1 and gets 128, enough for a later request of up to 128.
void* FramePool::HeapBlock(std::size_t size) { return ::operator new(size > kLargest ? size : BlockBytes(ClassOf(size))); }

void* FramePool::Allocate(std::size_t size) {
  if (size > kLargest || free_[ClassOf(size)].empty()) return HeapBlock(size);
  auto& list = free_[ClassOf(size)];
  void* block = list.back();
  list.pop_back();
  FRAME_POOL_UNPOISON(block, BlockBytes(ClassOf(size)));
  return block;
}

void FramePool::Free(void* block, std::size_t size) {
  if (!block) return;
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  auto& list = free_[ClassOf(size)];
  // A full list sends the block back to the heap.
  if (list.size() >= kMaxFreePerClass) {
    ::operator delete(block);
    return;
  }
  list.push_back(block);
  // A frame touched after it ended reads as a use after free under the sanitizer, pooled or not.
  FRAME_POOL_POISON(block, BlockBytes(ClassOf(size)));
}

std::size_t FramePool::freeBlocks() const {
  std::size_t n = 0;
  for (const auto& list : free_) n += list.size();
  return n;
}

}  // namespace engine
