/*
 * Scores how alike two names are from their edit distance, scaled by the longer length, and builds
 * the bracketed time prefix from the local clock.
 */
#include "console/cli_utils.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

#include <fmt/format.h>

namespace console {

int CLIUtils::GetEditDistance(std::u16string_view x, std::u16string_view y) {
  // Two rows of the full table are enough for the bottom-right cell; short names (the usual case,
  // once per candidate on every keystroke) keep them on the stack.
  constexpr std::size_t kStackRow = 64;
  std::array<int, kStackRow> stackPrevious, stackCurrent;
  std::vector<int> heapPrevious, heapCurrent;
  int* previous = stackPrevious.data();
  int* current = stackCurrent.data();
  // A row needs one cell more than y has units, so up to 63 units fit on the stack.
  if (y.size() + 1 > kStackRow) {
    heapPrevious.resize(y.size() + 1);
    heapCurrent.resize(y.size() + 1);
    previous = heapPrevious.data();
    current = heapCurrent.data();
  }
  // Row zero: turning an empty prefix of x into j units of y takes j insertions.
  for (std::size_t j = 0; j <= y.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= x.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const int substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    // The finished row becomes previous, so the result is read from there, even when x is empty.
    std::swap(previous, current);
  }
  return previous[y.size()];
}

float CLIUtils::FindSimilarity(std::u16string_view x, std::u16string_view y) {
  const std::size_t maxLen = std::max(x.size(), y.size());
  // Avoids dividing zero by zero.
  if (maxLen == 0) return 1.0f;
  // The distance never exceeds maxLen, so the score stays between 0 and 1: "kill" against "kilt"
  // gives (4 - 1) / 4 = 0.75.
  return static_cast<float>(static_cast<int>(maxLen) - GetEditDistance(x, y)) / static_cast<float>(maxLen);
}

std::string CLIUtils::TimeInfo() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return TimeInfo(local.tm_hour, local.tm_min, local.tm_sec);
}

std::string CLIUtils::TimeInfo(int hours, int minutes, int seconds) {
  return "[" + PadZero(hours) + ":" + PadZero(minutes) + ":" + PadZero(seconds) + "] ";
}

std::string CLIUtils::PadZero(int value) { return value > 9 ? fmt::format("{}", value) : fmt::format("0{}", value); }

}  // namespace console
