/*
 * Resolves the maps and actions of an input asset once, at construction, and throws if one is
 * missing, so a finished object holds no null map or action. Control schemes are looked up later,
 * on first request, and may be absent.
 */
#include "game/core/player_input_control.h"

#include <stdexcept>
#include <string>

namespace game {

namespace {

engine::input::InputActionMap& RequireMap(engine::input::InputActionAsset& asset, const char* name) {
  auto* map = asset.FindMap(name);
  if (!map) throw std::runtime_error(std::string("input actions: no map '") + name + "'");
  return *map;
}

}  // namespace

PlayerInputControl::PlayerInputControl(engine::input::InputActionAsset& asset_)
    : asset(&asset_),
      m_PlayerControl(&RequireMap(asset_, "PlayerControl")),
      m_UI(&RequireMap(asset_, "UI")),
      m_Permanent(&RequireMap(asset_, "Permanent")) {
  for (std::size_t i = 0; i < kActionNames.size(); ++i) {
    auto* action = RequireMap(asset_, kActionNames[i].map).FindAction(kActionNames[i].action);
    if (!action)
      throw std::runtime_error(std::string("input actions: no action '") + kActionNames[i].action + "' in map '" +
                               kActionNames[i].map + "'");
    // Stored under the same index as its entry in kActionNames.
    actions_[i] = action;
  }
}

// Once found, the index is kept for the slot and `name` is no longer looked at, so a slot must
// keep to one name. A miss is searched again next time.
const engine::input::ControlScheme* PlayerInputControl::Scheme(int slot, std::string_view name) {
  const auto& schemes = asset->controlSchemes();
  if (schemeIndex_[slot] < 0) {
    for (std::size_t i = 0; i < schemes.size(); ++i)
      if (schemes[i].name == name) schemeIndex_[slot] = static_cast<int>(i);
  }
  return schemeIndex_[slot] < 0 ? nullptr : &schemes[schemeIndex_[slot]];
}

}  // namespace game
