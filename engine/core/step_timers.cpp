/*
 * Keeps call counts and times under names. Add gathers raw ticks per slot, and Settle converts
 * them to nanoseconds when the entries are read or the timers are turned off. A slot indexes both
 * entries_ and ticks_, so the two grow together.
 */
#include "engine/core/step_timers.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {
namespace {

std::string Demangled(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, so the pointer releases it with free.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

void StepTimers::SetEnabled(bool on) {
  if (on == enabled_) return;
  if (on) {
    // The rate is measured from here: what ran while off is not counted.
    settledClock_ = std::chrono::steady_clock::now();
    settledTicks_ = StepTimerTicks();
  } else {
    // Converts what is pending while the measured interval still covers only time spent enabled.
    Settle();
  }
  enabled_ = on;
}

StepTimers::Slot StepTimers::SlotFor(std::string_view name) {
  for (Slot i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return i;
  entries_.push_back({std::string(name), 0, 0});
  ticks_.push_back(0);
  return static_cast<Slot>(entries_.size() - 1);
}

const std::vector<StepTimers::Entry>& StepTimers::entries() const {
  if (enabled_) Settle();
  return entries_;
}

void StepTimers::Settle() const {
  const auto clock = std::chrono::steady_clock::now();
  const std::uint64_t ticks = StepTimerTicks();
  const double elapsedNs = std::chrono::duration<double, std::nano>(clock - settledClock_).count();
  const std::uint64_t elapsedTicks = ticks - settledTicks_;
  // If 3000 ticks passed in 1000 ns, a slot holding 600 gains 200 ns. No elapsed ticks gives rate
  // 0, avoiding a division by zero.
  const double nsPerTick = elapsedTicks > 0 ? elapsedNs / static_cast<double>(elapsedTicks) : 0.0;
  for (std::size_t i = 0; i < ticks_.size(); ++i) {
    entries_[i].nanoseconds += std::llround(static_cast<double>(ticks_[i]) * nsPerTick);
    ticks_[i] = 0;
  }
  settledClock_ = clock;
  settledTicks_ = ticks;
}

void StepTimers::Reset() {
  for (Entry& e : entries_) {
    e.nanoseconds = 0;
    e.calls = 0;
  }
  // Unsettled ticks go too, or the next Settle would add time from before the reset.
  for (std::uint64_t& t : ticks_) t = 0;
}

StepTimers::Slot StepTimers::MakeKeyedSlot(std::size_t group, std::size_t key, std::string_view prefix,
                                            const std::type_info& type) {
  if (group >= keyed_.size()) keyed_.resize(group + 1);
  auto& slots = keyed_[group];
  if (key >= slots.size()) slots.resize(key + 1, kNone);
  // Keys that yield the same name share one slot, since SlotFor searches by name.
  if (slots[key] == kNone) slots[key] = SlotFor(std::string(prefix) + " " + Demangled(type));
  return slots[key];
}

}  // namespace engine
