#pragma once
#include <optional>
#include <string_view>

namespace game {

/// The twelve hook lists of a buff, in the order the definition declares them.
enum class BuffHook { OnCreate, OnRemove, OnTick, OnHit, OnBeHurt, OnKill, OnBeKill, OnCrit, OnLevelUp, OnMissile, OnSkill, OnReloadAmmo };

inline constexpr int kBuffHookCount = 12;

/// The hook named by its text ("OnHit", ...), as remote calls and records name it; none for any other text.
std::optional<BuffHook> BuffHookFromName(std::string_view name);
/// The text of a hook ("OnHit").
std::string_view BuffHookName(BuffHook hook);

}  // namespace game
