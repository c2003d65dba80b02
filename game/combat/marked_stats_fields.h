#pragma once
#include <vector>

#include "engine/reflect/registry.h"
#include "game/combat/entity_stats.h"

namespace game {

/// The registered fields of record `T` marked "StatsField", in declaration order (base fields
/// first); empty while `T` is not registered. O(fields).
template <class T>
std::vector<const engine::reflect::Field*> MarkedStatsFields(const engine::reflect::Registry& registry) {
  std::vector<const engine::reflect::Field*> out;
  if (const auto* type = registry.Get<T>())
    for (const auto* f : registry.AllFields(*type))
      if (f->HasMark(kStatsFieldMark)) out.push_back(f);
  return out;
}

}  // namespace game
