#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/method_table.h"
#include "engine/net/value.h"

namespace game {

/// Short numbers for the ids of registered content (skills, buffs, effect states), so that
/// remote calls need not spell them out. The numbers follow the sorted ids, as the method table
/// numbers methods: two clients that registered the same content agree on every number without
/// telling each other. An id outside the table travels as its text.
class IdNumbers {
 public:
  /// Numbers `ids` afresh (any order; duplicates and empty ids are dropped).
  void Assign(const std::vector<std::string>& ids) {
    table_ = {};
    table_.Add(ids);
  }
  /// Numbers the ids of `records` (pointers to records with an `id`) again when their count
  /// has changed since the last call: the registries load once, and tests add records ahead.
  template <class Records>
  const IdNumbers& Follow(const Records& records) {
    if (followed_ == records.size()) return *this;
    std::vector<std::string> ids;
    ids.reserve(records.size());
    for (const auto& r : records)
      if (r) ids.push_back(r->id);
    Assign(ids);
    followed_ = records.size();
    return *this;
  }
  /// How a call names `id`: its number, or its text when it has none.
  engine::net::Value Ref(std::string_view id) const {
    const std::uint32_t n = table_.Id(id);
    return n != 0 ? engine::net::Value(static_cast<std::int32_t>(n)) : engine::net::Value(std::string(id));
  }
  /// The id a received reference names: a number's id, or the text as it came; null for an
  /// unknown number or any other type.
  const std::string* Resolve(const engine::net::Value& ref) const {
    if (const std::int32_t* n = ref.TryGet<std::int32_t>()) return *n > 0 ? table_.Name(static_cast<std::uint32_t>(*n)) : nullptr;
    return ref.TryGet<std::string>();
  }
  std::size_t size() const { return table_.size(); }

 private:
  engine::net::MethodTable table_;
  std::size_t followed_ = static_cast<std::size_t>(-1);
};

}  // namespace game
