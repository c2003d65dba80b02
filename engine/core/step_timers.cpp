#include "engine/core/step_timers.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {
namespace {

std::string Demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

StepTimers::Slot StepTimers::SlotFor(std::string_view name) {
  for (Slot i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return i;
  entries_.push_back({std::string(name), 0, 0});
  return static_cast<Slot>(entries_.size() - 1);
}

void StepTimers::Reset() {
  for (Entry& e : entries_) {
    e.nanoseconds = 0;
    e.calls = 0;
  }
}

StepTimers::Slot StepTimers::KeyedSlot(std::size_t group, std::size_t key, std::string_view prefix,
                                        const std::type_info& type) {
  if (group >= keyed_.size()) keyed_.resize(group + 1);
  auto& slots = keyed_[group];
  if (key >= slots.size()) slots.resize(key + 1, kNone);
  if (slots[key] == kNone) slots[key] = SlotFor(std::string(prefix) + " " + Demangled(type));
  return slots[key];
}

}  // namespace engine
