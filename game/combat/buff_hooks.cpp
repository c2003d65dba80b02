/*
 * Turns a hook's text into its enum value by scanning a small table of pairs.
 */
#include "game/combat/buff_hooks.h"

#include <array>
#include <utility>

namespace game {

std::optional<BuffHook> BuffHookFromName(std::string_view name) {
  // Each name stands beside its enumerator, so the order of the rows does not matter.
  static constexpr std::array<std::pair<std::string_view, BuffHook>, 12> kNames = {{
      {"OnCreate", BuffHook::OnCreate}, {"OnRemove", BuffHook::OnRemove}, {"OnTick", BuffHook::OnTick},
      {"OnHit", BuffHook::OnHit}, {"OnBeHurt", BuffHook::OnBeHurt}, {"OnKill", BuffHook::OnKill},
      {"OnBeKill", BuffHook::OnBeKill}, {"OnCrit", BuffHook::OnCrit}, {"OnLevelUp", BuffHook::OnLevelUp},
      {"OnMissile", BuffHook::OnMissile}, {"OnSkill", BuffHook::OnSkill}, {"OnReloadAmmo", BuffHook::OnReloadAmmo},
  }};
  for (auto [n, h] : kNames)
    if (n == name) return h;
  // The comparison is exact, so "onhit" ends here.
  return std::nullopt;
}

}  // namespace game
