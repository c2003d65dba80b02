/*
 * Checks where WrapText breaks text into lines and that colours survive the break. The measuring
 * function gives ten pixels to each character, so a wrap width reads as a character count: 50
 * means five. Lines joins the runs of each line into plain strings for the table of cases, while
 * the colour test looks at the runs themselves.
 */
#include "engine/render/text_layout.h"

#include <gtest/gtest.h>
#include <utf8.h>

namespace engine::render {
namespace {

// Ten pixels a character, whatever the character.
int TenPerChar(std::string_view s) {
  // The unchecked count trusts the lead bytes and would run past the end of a cut character, so
  // WrapText has to repair broken text before it measures.
  return 10 * static_cast<int>(utf8::unchecked::distance(s.begin(), s.end()));
}

std::vector<std::string> Lines(std::string_view rich, int wrap) {
  std::vector<std::string> out;
  for (const auto& line : WrapText(ParseRichText(rich), wrap, TenPerChar)) {
    std::string text;
    for (const auto& run : line) text += run.text;
    out.push_back(text);
  }
  return out;
}

struct WrapCase {
  std::string_view text;
  int wrap;
  std::vector<std::string> lines;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksWhereItShould) {
  EXPECT_EQ(Lines(GetParam().text, GetParam().wrap), GetParam().lines) << GetParam().text;
}

// A width of 0 turns wrapping off, though newlines still break. A line exactly as wide as the
// limit fits: "hello world" is 110. Spaces at a break are dropped, and a word longer than a line
// is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrap,
    ::testing::Values(WrapCase{"", 0, {""}},
                      WrapCase{"one line", 0, {"one line"}},
                      WrapCase{"a\nb", 0, {"a", "b"}},
                      WrapCase{"a\n\nb", 0, {"a", "", "b"}},
                      WrapCase{"hello world again", 110, {"hello world", "again"}},
                      WrapCase{"hello world", 50, {"hello", "world"}},
                      WrapCase{"extraordinary", 50, {"extra", "ordin", "ary"}},
                      WrapCase{"开始游戏吧", 30, {"开始游", "戏吧"}},
                      WrapCase{"你好，世界", 30, {"你好，", "世界"}},
                      WrapCase{"按 Space 跳", 80, {"按 Space", "跳"}},
                      WrapCase{"a    b", 30, {"a", "b"}}));

TEST(Wrap, BrokenUtf8IsReplacedNotOverread) {
  // A cut three-byte character at the very end, and a stray continuation byte.
  const auto lines = Lines("ab\xE4\xBD", 0);
  ASSERT_EQ(lines.size(), 1u);
  // The two bytes of the cut character become one U+FFFD.
  EXPECT_EQ(lines[0], "ab\xEF\xBF\xBD");
  EXPECT_EQ(Lines("\x80x", 20), (std::vector<std::string>{"\xEF\xBF\xBDx"}));
}

TEST(Wrap, ColoursFollowTheirText) {
  // The limit of four characters falls at the space inside the coloured run, so that run is split
  // and both halves must stay red.
  const auto lines = WrapText(ParseRichText("ab<color=#FF0000>cd ef</color>gh"), 40, TenPerChar);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[0][0].text, "ab");
  EXPECT_FALSE(lines[0][0].color);
  EXPECT_EQ(lines[0][1].text, "cd");
  EXPECT_EQ(lines[0][1].color, (Color{255, 0, 0, 255}));
  ASSERT_EQ(lines[1].size(), 2u);
  EXPECT_EQ(lines[1][0].text, "ef");
  EXPECT_TRUE(lines[1][0].color);
  EXPECT_EQ(lines[1][1].text, "gh");
}

}  // namespace
}  // namespace engine::render
