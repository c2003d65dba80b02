#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

/// Running totals of wall time under names, kept by a World to show where a frame goes. Off by
/// default, when a timer costs one branch. The World times each service's hooks and, per
/// concrete component type, the FixedUpdate, Update and LateUpdate calls ("FixedUpdate
/// game::BulletHandler"); code of its own may add slots ("Routines").
class StepTimers {
 public:
  using Slot = std::uint32_t;
  struct Entry {
    std::string name;
    std::int64_t nanoseconds = 0;
    std::int64_t calls = 0;
  };

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  /// The slot of a name, made on first use.
  Slot SlotFor(std::string_view name);
  void Add(Slot slot, std::int64_t nanoseconds) {
    Entry& e = entries_[slot];
    e.nanoseconds += nanoseconds;
    ++e.calls;
  }
  /// Every slot in the order made, with its totals since the last Reset.
  const std::vector<Entry>& entries() const { return entries_; }
  /// Zeroes the totals; the slots stay.
  void Reset();

  /// The slot of `key` (a type id, a service's place) in `group`, made on first use and named
  /// `prefix` and the demangled type ("FixedUpdate game::BulletHandler").
  Slot KeyedSlot(std::size_t group, std::size_t key, std::string_view prefix, const std::type_info& type);

 private:
  static constexpr Slot kNone = ~Slot(0);
  bool enabled_ = false;
  std::vector<Entry> entries_;
  std::vector<std::vector<Slot>> keyed_;
};

/// Adds the time from its making to its end to a slot, when the timers are on.
class ScopedStepTimer {
 public:
  ScopedStepTimer(StepTimers& timers, StepTimers::Slot slot) : timers_(timers.enabled() ? &timers : nullptr), slot_(slot) {
    if (timers_) start_ = std::chrono::steady_clock::now();
  }
  ~ScopedStepTimer() {
    if (timers_)
      timers_->Add(slot_, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
  }
  ScopedStepTimer(const ScopedStepTimer&) = delete;
  ScopedStepTimer& operator=(const ScopedStepTimer&) = delete;

 private:
  StepTimers* timers_;
  StepTimers::Slot slot_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace engine
