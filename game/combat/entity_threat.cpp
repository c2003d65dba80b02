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
  std::stable_sort(threatList.begin(), threatList.end(), [](const Entry& a, const Entry& b) { return a.second > b.second; });
}

}  // namespace game
