#pragma once
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine {

class Component;

/// Lookups by type without hashing or a dynamic_cast per call. Every type gets a small id once
/// (the same in every World and thread), so services and components can be found by index; for
/// components the process remembers, per pair of queried type and concrete type, where the cast
/// lands, so only the first lookup of a pair pays for the cast. A remembered pair costs one
/// load from a table of the queried type, indexed by the concrete id: no lock, no hash.
class TypeIds {
 public:
  /// The id of a type, assigned on first use.
  static int IdOf(const std::type_info& type);
  template <class T>
  static int IdOf() {
    static const int id = IdOf(typeid(T));
    return id;
  }

  /// `c`, whose concrete type has the id `concreteId`, as a T; null when it is not one.
  template <class T>
  static T* Cast(Component& c, int concreteId) {
    if (static_cast<unsigned>(concreteId) >= kTableSize) return dynamic_cast<T*>(&c);
    std::atomic<std::int32_t>& slot = CastsOf<T>()[concreteId];
    std::int32_t code = slot.load(std::memory_order_relaxed);
    char* base = reinterpret_cast<char*>(&c);
    if (code == kUnknown) {
      // Threads that race here all find the same value, so either store will do.
      T* t = dynamic_cast<T*>(&c);
      code = t ? Encode(reinterpret_cast<char*>(t) - base) : kNotA;
      slot.store(code, std::memory_order_relaxed);
    }
    return (code & 1) != 0 ? reinterpret_cast<T*>(base + (code >> 1)) : nullptr;
  }

  /// True only when a component of concrete type `concreteId` is known not to be a T, which is
  /// told without touching the component; false when it is one or not yet known.
  template <class T>
  static bool KnownNotA(int concreteId) {
    return static_cast<unsigned>(concreteId) < kTableSize &&
           CastsOf<T>()[concreteId].load(std::memory_order_relaxed) == kNotA;
  }

 private:
  // Concrete ids beyond the table fall back to a dynamic_cast per lookup: correct, only slower.
  static constexpr unsigned kTableSize = 2048;
  // A slot holds 0 (not yet known), kNotA, or an odd code: the offset to the T, shifted up one.
  static constexpr std::int32_t kUnknown = 0;
  static constexpr std::int32_t kNotA = 2;

  static std::int32_t Encode(std::ptrdiff_t offset) {
    assert(offset > -(std::ptrdiff_t(1) << 29) && offset < (std::ptrdiff_t(1) << 29));
    return static_cast<std::int32_t>(offset * 2 + 1);
  }
  // Zero-filled storage, made at compile time: no guard, no allocation.
  template <class T>
  static std::atomic<std::int32_t>* CastsOf() {
    static std::atomic<std::int32_t> casts[kTableSize];
    return casts;
  }
};

}  // namespace engine
