/*
 * Converts between a hook's enum value and its text through one table, in which a name's index is
 * the enum value.
 */
#include "game/combat/buff_hook.h"

#include <array>

namespace game {

namespace {

// Must keep the enum's order: "OnHit" at index 3 is BuffHook::OnHit.
constexpr std::array<std::string_view, kBuffHookCount> kNames = {
    "OnCreate", "OnRemove", "OnTick",    "OnHit",     "OnBeHurt", "OnKill",
    "OnBeKill", "OnCrit",   "OnLevelUp", "OnMissile", "OnSkill",  "OnReloadAmmo",
};

}  // namespace

std::optional<BuffHook> BuffHookFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<BuffHook>(i);
  return std::nullopt;
}

std::string_view BuffHookName(BuffHook hook) { return kNames[static_cast<std::size_t>(hook)]; }

}  // namespace game
