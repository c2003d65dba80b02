#include "game/combat/entity_threat.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace game {

bool EntityThreat::Has(engine::Handle<engine::GameObject> attacker) const {
  return std::any_of(threatList.begin(), threatList.end(), [&](const Entry& e) { return e.first == attacker; });
}

void EntityThreat::Add(engine::Handle<engine::GameObject> attacker, float value) {
  for (Entry& e : threatList) {
    if (e.first == attacker) {
      e.second += value;
      return;
    }
  }
  threatList.emplace_back(attacker, value);
}

void EntityThreat::Take(engine::Handle<engine::GameObject> attacker, float value) {
  for (Entry& e : threatList)
    if (e.first == attacker) e.second = std::max(0.0f, e.second - value);
}

void EntityThreat::Order() {
  std::erase_if(threatList, [](const Entry& e) { return e.first.IsNull(); });
  // A stable insertion sort: the table is short and mostly in order already, and unlike
  // std::stable_sort it needs no buffer from the heap on every call.
  for (std::size_t i = 1; i < threatList.size(); ++i)
    for (std::size_t j = i; j > 0 && threatList[j].second > threatList[j - 1].second; --j)
      std::swap(threatList[j], threatList[j - 1]);
}

}  // namespace game
