#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.h"

namespace engine::render {

/// A stretch of text in one colour; no colour means the label's own colour.
struct TextRun {
  std::string text;
  std::optional<Color> color;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// Splits rich text into coloured runs. Understands `<color=#RRGGBB>`, `<color=#RRGGBBAA>` and
/// the same values in single or double quotes, closed by `</color>` (tags nest); a tag left open
/// runs to the end. `<noparse>` ... `</noparse>` shows its inside as written. Every other
/// stretch in angle brackets, a stray `</color>` included, is shown as written.
/// Adjacent runs of the same colour are merged; empty runs are dropped. O(n) in the text.
std::vector<TextRun> ParseRichText(std::string_view text);

/// Text that ParseRichText shows exactly as `plain`, for peer or player text put into labels.
std::string EscapeRichText(std::string_view plain);

/// The text without its tags, as ParseRichText would show it.
std::string StripRichText(std::string_view text);

}  // namespace engine::render
