#pragma once
#include <array>
#include <cstddef>
#include <vector>

namespace engine {

/// Keeps the memory of finished routine frames for the next routine of the same size, so that a
/// routine started on every hit (a flash, a delayed effect) costs no heap allocation once the
/// fight is warm. Owned by the World; single-threaded like the rest of it.
///
/// Frames are rounded up to `kGranule` bytes; those above `kLargest` go straight to the heap.
/// A class keeps at most `kMaxFreePerClass` free blocks, so the pool holds no more than the most
/// frames of that size once alive together, and never more than the cap. A block may be freed to
/// a different pool than the one that gave it (blocks are plain heap memory of the class's size).
class FramePool {
 public:
  static constexpr std::size_t kGranule = 64;
  static constexpr std::size_t kLargest = 4096;
  static constexpr std::size_t kMaxFreePerClass = 1024;

  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  ~FramePool();

  /// A block of at least `size` bytes, aligned as operator new aligns. O(1).
  void* Allocate(std::size_t size);
  /// Takes back a block of `size` bytes (the size it was asked for). O(1).
  void Free(void* block, std::size_t size);
  /// A block as Allocate gives it, from the heap alone: for a frame made while no World is
  /// current, which may end in a pool all the same.
  static void* HeapBlock(std::size_t size);
  /// Free blocks held now, over every class.
  std::size_t freeBlocks() const;

 private:
  std::array<std::vector<void*>, kLargest / kGranule> free_;
};

}  // namespace engine
