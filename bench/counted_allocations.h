#pragma once
// Replaces the program's operator new with one that counts, so that a benchmark can report what
// its steps allocate. Include it in exactly one source file of a benchmark program.
// GCC takes the malloc/free pair behind a replaced new/delete for a mismatch once both are
// inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench_support {

/// Every allocation the program made so far, from any thread.
inline std::atomic<std::size_t> allocationCount{0};

inline std::size_t Allocations() { return allocationCount.load(std::memory_order_relaxed); }

/// While set, called on every counted allocation of the program (never re-entered from its own
/// allocations): a benchmark's record of where its steps allocate.
inline void (*allocationHook)(std::size_t size) = nullptr;
inline thread_local bool inAllocationHook = false;

inline void Count(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (auto* hook = allocationHook; hook && !inAllocationHook) {
    inAllocationHook = true;
    hook(size);
    inAllocationHook = false;
  }
}

}  // namespace bench_support

// The array forms reach these through the library's defaults.
void* operator new(std::size_t size) {
  bench_support::Count(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
  bench_support::Count(size);
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
