#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/render/rich_text.h"

namespace engine::render {

/// One laid-out line: its coloured runs, left to right.
using TextLine = std::vector<TextRun>;

/// Width in pixels of a piece of text in the label's font.
using MeasureText = std::function<int(std::string_view)>;

/// Breaks coloured runs into lines: at every '\n', and when `wrapWidth` > 0 wherever a line
/// would grow wider than it — after blanks, between CJK characters (never before closing
/// punctuation), and inside a word only when the word alone is too wide. Blanks at a wrap are
/// dropped. Broken UTF-8 is shown as U+FFFD. O(n * line length) measurements.
std::vector<TextLine> WrapText(const std::vector<TextRun>& runs, int wrapWidth,
                               const MeasureText& measure);

}  // namespace engine::render
