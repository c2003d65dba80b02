/*
 * Keeps the run sheet as rows of text and turns them into a score: values are parsed to 64-bit
 * integers when they are compared, added or summed, and written back as decimal text. Setting and
 * adding find rows by label, while validation and scoring go by position, so the authored order
 * matters: two leading rows, then the integer rows, then the total. UpdateGameStats belongs after
 * the run's other writes, because its score comes from whatever the integer rows hold at that
 * moment.
 */
#include "game/core/game_stats.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/reflect/asset_error.h"

namespace game {

namespace {

// These labels must equal the authored keys byte for byte, since a key that no row has is ignored
// without a message. Validate insists on the difficulty, time and score rows; the level and stages
// rows may be absent.
constexpr std::string_view kDifficultyRow = "游戏难度";
constexpr std::string_view kTimeRow = "存活时间";
constexpr std::string_view kScoreRow = "总和分数";
constexpr std::string_view kLevelRow = "角色等级";
constexpr std::string_view kStagesRow = "通过关卡";

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  // Two integers can overflow only when their signs agree, so the sign of b alone tells which end
  // to saturate at.
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return sum;
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so those cases are
// settled before the cast.
std::int64_t TruncateToInt64(float value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr float kLimit = 9223372036854775808.0f;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

bool ParseStatInteger(std::string_view text, std::int64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars takes no leading space or plus sign. For "12a" it stores 12 and stops at the
  // letter, so the end check rejects the text although `out` has changed; use `out` only when the
  // result is true.
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

std::string FormatRunTime(float seconds) {
  // NaN and negative durations count as 0.
  std::int64_t total = seconds > 0 ? TruncateToInt64(seconds) : 0;
  // 90061 seconds are 25 h 1 min 1 s; the hour wraps at 24, giving "01:01:01".
  return fmt::format("{:02}:{:02}:{:02}", total / 3600 % 24, total / 60 % 60, total % 60);
}

void GameStats::Register(engine::reflect::Registry& registry) {
  if (registry.Get<GameStats>()) return;
  registry.Record<GameStatsData>("GameStatsData")
      .Field("key", &GameStatsData::key)
      .Field("value", &GameStatsData::value)
      .Field("score", &GameStatsData::score);
  registry.Record<GameStats>("GameStats").Field("statsDatas", &GameStats::statsDatas);
}

void GameStats::Validate(const std::string& file) const {
  const std::size_t n = statsDatas.size();
  if (n < 3) throw engine::AssetError(file, "statsDatas", "the sheet needs at least three rows");
  if (statsDatas[0].key != kDifficultyRow) throw engine::AssetError(file, "statsDatas[0].key", "the first row must be 游戏难度");
  if (statsDatas[1].key != kTimeRow) throw engine::AssetError(file, "statsDatas[1].key", "the second row must be 存活时间");
  if (statsDatas[n - 1].key != kScoreRow)
    throw engine::AssetError(file, "statsDatas[" + std::to_string(n - 1) + "].key", "the last row must be 总和分数");
  // The total row is checked too, and in a sheet of three rows it is the one row checked here. An
  // empty value passes because the readers treat it as 0.
  for (std::size_t i = 2; i < n; ++i) {
    std::int64_t v;
    if (!statsDatas[i].value.empty() && !ParseStatInteger(statsDatas[i].value, v))
      throw engine::AssetError(file, "statsDatas[" + std::to_string(i) + "].value", "an integer row needs an integer");
  }
}

void GameStats::ClearGameStats() {
  for (auto& row : statsDatas) row.value = "0";
}

void GameStats::SetGameStats(std::string_view key, std::string_view value, bool isSize) {
  for (auto& row : statsDatas) {
    if (row.key != key) continue;
    if (row.value.empty()) row.value = "0";
    if (isSize) {
      std::int64_t current, next;
      if (!ParseStatInteger(row.value, current) || !ParseStatInteger(value, next)) {
        engine::LogError("[Archive] run sheet row '{}': '{}' against '{}' is not an integer comparison", row.key, value,
                         row.value);
        continue;
      }
      if (next < current) continue;
    }
    row.value = std::string(value);
  }
}

void GameStats::AddGameStats(std::string_view key, std::int64_t amount) {
  for (auto& row : statsDatas) {
    if (row.key != key) continue;
    if (row.value.empty()) row.value = "0";
    std::int64_t current;
    if (!ParseStatInteger(row.value, current)) {
      engine::LogError("[Archive] run sheet row '{}' holds '{}', not an integer", row.key, row.value);
      continue;
    }
    row.value = std::to_string(SaturatingAdd(current, amount));
  }
}

void GameStats::UpdateGameStats(const RunSummary& run) {
  // The level goes in before the score, which may count that row.
  SetGameStats(kLevelRow, std::to_string(run.characterLevel), false);
  SetGameStats(kScoreRow, std::to_string(ComputeGameStatsScore(run.difficulty, run.timeInSeconds)), false);
  if (!run.isMaster) return;
  static constexpr std::string_view kWords[] = {"简单", "普通", "困难"};
  if (run.difficulty >= 1 && run.difficulty <= 3) SetGameStats(kDifficultyRow, kWords[run.difficulty - 1], false);
  SetGameStats(kTimeRow, FormatRunTime(run.timeInSeconds), false);
  SetGameStats(kStagesRow, std::to_string(run.stagesCompleted - 1), false);
  SetGameStats(kScoreRow, std::to_string(ComputeGameStatsScore(run.difficulty, run.timeInSeconds)), false);
}

std::int64_t GameStats::ComputeGameStatsScore(int difficulty, float timeInSeconds) const {
  float sum = 0;
  // Writing the bound as i + 1 keeps an empty sheet from wrapping the unsigned size, and leaves
  // out the total row so that an earlier score is not added to itself.
  for (std::size_t i = 2; i + 1 < statsDatas.size(); ++i) {
    const auto& row = statsDatas[i];
    std::int64_t value = 0;
    if (!row.value.empty() && !ParseStatInteger(row.value, value)) {
      engine::LogError("[Archive] run sheet row '{}' holds '{}', not an integer: left out of the score", row.key, row.value);
      continue;
    }
    sum += static_cast<float>(value) * row.score;
  }
  sum += timeInSeconds;
  // Run time is scaled along with the rows: a row sum of 50 and 100 seconds give 75, 150 or 225 at
  // difficulty 1, 2 or 3.
  if (difficulty == 1) sum *= 0.5f;
  else if (difficulty == 3) sum *= 1.5f;
  return TruncateToInt64(sum);
}

const GameStatsData* GameStats::Find(std::string_view key) const {
  for (const auto& row : statsDatas)
    if (row.key == key) return &row;
  return nullptr;
}

}  // namespace game
