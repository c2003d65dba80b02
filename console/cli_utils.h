#pragma once
#include <string>
#include <string_view>

namespace console {

/// Text helpers of the console: the similarity score that ranks suggestions and the time prefix of
/// output lines. No state.
class CLIUtils {
 public:
  /// 1 for two empty texts, otherwise 1 - edit distance / length of the longer text, comparing
  /// UTF-16 units case-sensitively. O(|x| * |y|).
  static float FindSimilarity(std::u16string_view x, std::u16string_view y);
  /// The local wall-clock time as "[hh:mm:ss] " (24-hour clock, one blank after the bracket).
  static std::string TimeInfo();
  /// The prefix for a given time of day; TimeInfo uses the current one.
  static std::string TimeInfo(int hours, int minutes, int seconds);
  /// Levenshtein distance with unit costs over UTF-16 units.
  static int GetEditDistance(std::u16string_view x, std::u16string_view y);

 private:
  static std::string PadZero(int value);
};

}  // namespace console
