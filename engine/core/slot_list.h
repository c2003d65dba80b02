#pragma once
#include <cstdint>
#include <vector>

namespace engine {

/// Takes a free slot index from `freeList`, or appends a default slot to `slots`. The caller
/// bumps the slot's generation when it frees it, which is what keeps old handles null.
template <class Slot>
std::uint32_t AcquireSlot(std::vector<Slot>& slots, std::vector<std::uint32_t>& freeList) {
  if (!freeList.empty()) {
    std::uint32_t index = freeList.back();
    freeList.pop_back();
    return index;
  }
  slots.emplace_back();
  return static_cast<std::uint32_t>(slots.size() - 1);
}

}  // namespace engine
