#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/registry.h"

namespace game {

/// One row of the run sheet.
struct GameStatsData {
  /// Label shown on the score screen and lookup key.
  std::string key;
  /// A decimal integer, a time "HH:MM:SS" or a difficulty word; "0" after clearing.
  std::string value;
  /// Score points per unit of the value.
  float score = 0;
};

/// What the end-of-run rows take from outside the sheet: the local character and the run state.
struct RunSummary {
  int characterLevel = 0;
  bool isMaster = true;
  /// 1 easy, 2 normal, 3 hard.
  int difficulty = 2;
  float timeInSeconds = 0;
  int stagesCompleted = 1;
};

/// The run sheet: an authored list of labelled rows ("Settings/GameStats"). Its first two rows
/// are "游戏难度" and "存活时间" and its last "总和分数"; the rows between hold integers and make the
/// score. Integer rows are read and written as 64-bit values, since the damage total of one run
/// can pass 2^31.
class GameStats {
 public:
  static constexpr const char* kAssetPath = "Settings/GameStats.json";

  std::vector<GameStatsData> statsDatas;

  /// Registers GameStatsData and GameStats with a World's type registry (once).
  static void Register(engine::reflect::Registry& registry);
  /// Checks the layout above; throws AssetError naming `file`.
  void Validate(const std::string& file) const;

  /// Every row's value becomes "0".
  void ClearGameStats();
  /// Sets the rows with `key`. With `isSize` a new value below the current one is dropped, so the
  /// row keeps the larger. A value that is not an integer where one is needed is logged and the
  /// row left unchanged. A key no row has changes nothing.
  void SetGameStats(std::string_view key, std::string_view value, bool isSize);
  /// Adds `amount` to the rows with `key` (an empty value counts as 0; the sum saturates).
  void AddGameStats(std::string_view key, std::int64_t amount);
  /// Fills the end-of-run rows: level and score; on the master also difficulty, run time, stages
  /// passed, then the score again so that it counts the stages.
  void UpdateGameStats(const RunSummary& run);
  /// Σ value × score over the third to the second-to-last row, plus the run time, × 0.5 at
  /// difficulty 1 or × 1.5 at difficulty 3, truncated. Summed in single precision.
  std::int64_t ComputeGameStatsScore(int difficulty, float timeInSeconds) const;

  /// The first row with `key`, or null.
  const GameStatsData* Find(std::string_view key) const;
};

/// "HH:MM:SS" of the hours, minutes and seconds components of a duration; whole days are
/// dropped (25 h gives "01:00:00") and a negative duration counts as 0.
std::string FormatRunTime(float seconds);

/// Reads a whole decimal integer with an optional minus sign; false for anything else.
bool ParseStatInteger(std::string_view text, std::int64_t& out);

}  // namespace game
