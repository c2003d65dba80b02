/*
 * Pins down the runs that ParseRichText makes from colour-tagged text, and checks that
 * EscapeRichText turns arbitrary text into something that shows literally. A run is a piece of
 * text with an optional colour, where nullopt means that no colour tag is in force. The parse
 * cases are a table run through one parameterised test; the escape tests feed escaped text back
 * through the parser.
 */
#include "engine/render/rich_text.h"

#include <gtest/gtest.h>

namespace engine::render {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0xb4, 0xee, 0x00, 255};
// The alpha 0x80 comes from the last two digits of #0000FF80; six-digit colours get 255.
constexpr Color kHalfBlue{0, 0, 255, 0x80};

// The name becomes part of the gtest test name, so it must be unique and made of letters and
// digits.
struct ParseCase {
  const char* name;
  std::string_view text;
  std::vector<TextRun> runs;
};

class RichTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RichTextParse, GivesRuns) {
  EXPECT_EQ(ParseRichText(GetParam().text), GetParam().runs) << GetParam().text;
}

// A colour counts only as # with six or eight hex digits, bare or in matching quotes. Other tags
// and a close without an open stay in the text and don't split the run. A nested close returns to
// the outer colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(
        ParseCase{"Plain", "伤害 12", {{"伤害 12", std::nullopt}}},
        ParseCase{"Empty", "", {}},
        ParseCase{"Colour", "<color=#b4ee00>123</color>", {{"123", kGreen}}},
        ParseCase{"AroundColour", "a<color=#FF0000>b</color>c",
                  {{"a", std::nullopt}, {"b", kRed}, {"c", std::nullopt}}},
        ParseCase{"Alpha", "<color=#0000FF80>x</color>", {{"x", kHalfBlue}}},
        ParseCase{"DoubleQuotes", "<color=\"#ff0000\">x</color>", {{"x", kRed}}},
        ParseCase{"SingleQuotes", "<color='#ff0000'>x</color>", {{"x", kRed}}},
        ParseCase{"Unclosed", "a<color=#FF0000>bc", {{"a", std::nullopt}, {"bc", kRed}}},
        ParseCase{"Nested", "<color=#FF0000>a<color=#b4ee00>b</color>c</color>",
                  {{"a", kRed}, {"b", kGreen}, {"c", kRed}}},
        ParseCase{"OtherTag", "<b>x</b>", {{"<b>x</b>", std::nullopt}}},
        ParseCase{"StrayClose", "x</color>y", {{"x</color>y", std::nullopt}}},
        ParseCase{"BadColour", "<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", std::nullopt}}},
        ParseCase{"ShortColour", "<color=#F00>x", {{"<color=#F00>x", std::nullopt}}},
        ParseCase{"MismatchedQuotes", "<color=\"#FF0000'>x", {{"<color=\"#FF0000'>x", std::nullopt}}},
        ParseCase{"Comparison", "1 < 2 > 0", {{"1 < 2 > 0", std::nullopt}}},
        ParseCase{"LoneBracketAtEnd", "<color=#FF0000>a<", {{"a<", kRed}}},
        ParseCase{"NoParse", "<noparse><color=#FF0000></noparse>x", {{"<color=#FF0000>x", std::nullopt}}},
        ParseCase{"EmptyColourRunDropped", "<color=#FF0000></color>x", {{"x", std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichText, EscapedTextShowsAsWritten) {
  // The second input holds the closing tag of the escape itself, which could end the escape early
  // and let the colour tag through.
  for (std::string_view plain : {"<color=#FF0000>red</color>", "</noparse><color=#FF0000>x",
                                 "a<b", "<<noparse>>", "普通"}) {
    EXPECT_EQ(StripRichText(EscapeRichText(plain)), plain);
    const auto runs = ParseRichText(EscapeRichText(plain));
    // An empty run list would pass this loop unnoticed, but the round trip above rules that out.
    for (const auto& run : runs) EXPECT_FALSE(run.color.has_value()) << plain;
  }
}

TEST(RichText, EscapedTextKeepsTheSurroundingColour) {
  // The inner close is escaped and must stay text; only the outer one ends the red.
  const std::string text = "<color=#FF0000>" + EscapeRichText("</color>x") + "</color>";
  EXPECT_EQ(ParseRichText(text), (std::vector<TextRun>{{"</color>x", kRed}}));
}

}  // namespace
}  // namespace engine::render
