#pragma once
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;

/// Lookups by type without hashing or a dynamic_cast per call. Every type gets a small id once
/// (the same in every World and thread), so services and components can be found by index; for
/// components each thread remembers, per pair of queried type and concrete type, where the cast
/// lands, so only the first lookup of a pair pays for the cast.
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
    std::ptrdiff_t& offset = Slot(IdOf<T>(), concreteId);
    char* base = reinterpret_cast<char*>(&c);
    if (offset == kUnknown) {
      T* t = dynamic_cast<T*>(&c);
      offset = t ? reinterpret_cast<char*>(t) - base : kNotA;
    }
    return offset == kNotA ? nullptr : reinterpret_cast<T*>(base + offset);
  }

 private:
  static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN;
  static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN + 1;

  static std::ptrdiff_t& Slot(int query, int concrete) {
    thread_local std::vector<std::vector<std::ptrdiff_t>> table;
    if (static_cast<std::size_t>(query) >= table.size()) table.resize(query + 1);
    auto& row = table[query];
    if (static_cast<std::size_t>(concrete) >= row.size()) row.resize(concrete + 1, kUnknown);
    return row[concrete];
  }
};

}  // namespace engine
