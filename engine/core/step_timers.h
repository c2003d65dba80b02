#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace engine {

/// The timers' timestamp: the CPU's time-stamp counter where there is one (a few cycles, no call
/// into the OS: the timers take two a component call), else the steady clock in nanoseconds.
/// StepTimers turns the counts into nanoseconds against the steady clock when they are read.
inline std::uint64_t StepTimerTicks() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
#endif
}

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
  void SetEnabled(bool on);
  /// The slot of a name, made on first use.
  Slot SlotFor(std::string_view name);
  /// Adds a span measured in StepTimerTicks to a slot.
  void Add(Slot slot, std::uint64_t ticks) {
    ticks_[slot] += ticks;
    ++entries_[slot].calls;
  }
  /// Every slot in the order made, with its totals since the last Reset.
  const std::vector<Entry>& entries() const;
  /// Zeroes the totals; the slots stay.
  void Reset();

  /// The slot of `key` (a type id, a service's place) in `group`, made on first use and named
  /// `prefix` and the demangled type ("FixedUpdate game::BulletHandler").
  Slot KeyedSlot(std::size_t group, std::size_t key, std::string_view prefix, const std::type_info& type) {
    if (group < keyed_.size() && key < keyed_[group].size() && keyed_[group][key] != kNone) return keyed_[group][key];
    return MakeKeyedSlot(group, key, prefix, type);
  }

 private:
  static constexpr Slot kNone = ~Slot(0);
  Slot MakeKeyedSlot(std::size_t group, std::size_t key, std::string_view prefix, const std::type_info& type);
  /// Turns the ticks added since the last settling into nanoseconds, at the rate the counter
  /// ran against the steady clock over that time.
  void Settle() const;
  bool enabled_ = false;
  mutable std::vector<Entry> entries_;
  mutable std::vector<std::uint64_t> ticks_;  // per slot, not yet in entries_
  mutable std::chrono::steady_clock::time_point settledClock_;
  mutable std::uint64_t settledTicks_ = 0;
  std::vector<std::vector<Slot>> keyed_;
};

/// Adds the time from its making to its end to a slot, when the timers are on.
class ScopedStepTimer {
 public:
  ScopedStepTimer(StepTimers& timers, StepTimers::Slot slot) : timers_(timers.enabled() ? &timers : nullptr), slot_(slot) {
    if (timers_) start_ = StepTimerTicks();
  }
  ~ScopedStepTimer() {
    if (timers_) timers_->Add(slot_, StepTimerTicks() - start_);
  }
  ScopedStepTimer(const ScopedStepTimer&) = delete;
  ScopedStepTimer& operator=(const ScopedStepTimer&) = delete;

 private:
  StepTimers* timers_;
  StepTimers::Slot slot_;
  std::uint64_t start_ = 0;
};

}  // namespace engine
