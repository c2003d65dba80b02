#pragma once
#include <cstdint>

namespace game {

enum class LevelType : std::int32_t {
  Level = 0,  ///< levels up from experience
  World = 1,  ///< never levels from experience
};

/// Level and experience of an entity.
struct EntityLevel {
  static constexpr std::int32_t kMaxLevel = 40;

  LevelType levelType = LevelType::Level;
  std::int32_t level = 1;
  std::int32_t exp = 0;      ///< collected towards the next level
  std::int32_t nextExp = 0;  ///< needed for the next level

  /// max(1, truncate((1.55^level - 1) x 36.36363636363637)) in double precision: a geometric sum
  /// with first term 20 and ratio 1.55 (20, 51, 99, 173, 288, ...). Saturates instead of
  /// overflowing for absurd levels.
  static std::int32_t NextExpFor(std::int32_t level);

  /// Adds experience without overflowing; negative amounts add nothing.
  void AddExp(std::int64_t amount);

  /// One level check. A World-type level does nothing; otherwise nextExp is refreshed, a level
  /// at or above the cap is held at the cap and gains nothing, and, when exp reaches nextExp,
  /// `onLevelUp()` runs, then level += 1 and exp -= nextExp. At most one level per check.
  /// Returns whether a level was gained.
  template <class F>
  bool Check(F&& onLevelUp) {
    if (levelType == LevelType::World) return false;
    if (level >= kMaxLevel) {
      level = kMaxLevel;
      nextExp = NextExpFor(level);
      return false;
    }
    nextExp = NextExpFor(level);
    if (exp < nextExp) return false;
    onLevelUp();
    level += 1;
    exp -= nextExp;
    return true;
  }
};

}  // namespace game
