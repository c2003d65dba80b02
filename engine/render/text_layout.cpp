/*
 * Breaks coloured text into lines. The runs are joined into one valid UTF-8 string with a table of
 * colour starts, so measuring and breaking work on byte offsets and ignore run borders. Each
 * paragraph is cut into unbreakable units, which are gathered greedily until the next one would
 * pass the wrap width. Finished byte ranges are then sliced back into coloured runs.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <string>

#include <utf8.h>

namespace engine::render {

namespace {

// The text of all runs in one string, with the colour of each run's first byte.
struct Flat {
  std::string text;
  std::vector<std::pair<std::size_t, std::optional<Color>>> colors;  // (start, colour), ascending

  // The last start at or before the offset wins, so an empty run is overridden by the run that
  // begins at the same byte.
  std::optional<Color> ColorAt(std::size_t at) const {
    std::optional<Color> c;
    for (const auto& [start, color] : colors) {
      if (start > at) break;
      c = color;
    }
    return c;
  }

  // Cuts the range at each colour start inside it: with starts 0 and 3, the range from 1 to 5
  // gives the pieces 1 to 3 and 3 to 5.
  TextLine Slice(std::size_t begin, std::size_t end) const {
    TextLine line;
    std::size_t at = begin;
    while (at < end) {
      std::size_t next = end;
      for (const auto& [start, color] : colors) {
        if (start > at) {
          next = std::min(start, end);
          break;
        }
      }
      line.push_back({text.substr(at, next - at), ColorAt(at)});
      at = next;
    }
    return line;
  }
};

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

bool IsClosingPunctuation(char32_t c) {
  constexpr std::u32string_view kClosing = U"，。！？；：、）》」』】〉,.!?;:)";
  return kClosing.find(c) != std::u32string_view::npos;
}

struct Unit {
  std::size_t begin;
  std::size_t end;
  bool space;
  bool cjk;
};

// Splits one paragraph [begin, end) into pieces a line never breaks inside: a Latin word, a
// CJK character (with the closing punctuation after it), a stretch of blanks.
std::vector<Unit> Units(const std::string& text, std::size_t begin, std::size_t end) {
  std::vector<Unit> units;
  auto it = text.begin() + static_cast<std::ptrdiff_t>(begin);
  const auto last = text.begin() + static_cast<std::ptrdiff_t>(end);
  while (it != last) {
    const std::size_t s = static_cast<std::size_t>(it - text.begin());
    const char32_t c = static_cast<char32_t>(utf8::unchecked::next(it));
    const std::size_t e = static_cast<std::size_t>(it - text.begin());
    const bool space = c == ' ' || c == '\t';
    const bool cjk = IsCjk(c);
    if (!units.empty()) {
      Unit& u = units.back();
      if (space && u.space) {
        u.end = e;
        continue;
      }
      // A unit keeps the kind of its first character. In "Hi好，ok" the comma joins 好, but "o" can't
      // join a CJK unit, so the units are "Hi", "好，" and "ok". Punctuation after a blank starts a
      // unit of its own.
      if (!space && !u.space && (IsClosingPunctuation(c) || (!cjk && !u.cjk))) {
        u.end = e;
        continue;
      }
    }
    units.push_back({s, e, space, cjk});
  }
  return units;
}

}  // namespace

std::vector<TextLine> WrapText(const std::vector<TextRun>& runs, int wrapWidth,
                               const MeasureText& measure) {
  Flat flat;
  for (const auto& run : runs) {
    flat.colors.emplace_back(flat.text.size(), run.color);
    // Text from files and peers may be broken UTF-8; the line breaker walks it unchecked.
    if (utf8::is_valid(run.text.begin(), run.text.end())) {
      flat.text += run.text;
    } else {
      flat.text += utf8::replace_invalid(run.text);
    }
  }
  const std::string& text = flat.text;
  std::vector<TextLine> lines;
  auto width = [&](std::size_t b, std::size_t e) {
    return measure(std::string_view(text).substr(b, e - b));
  };
  constexpr std::size_t kNone = std::string::npos;

  std::size_t paragraph = 0;
  // The bound includes the text's size, so empty text and a trailing newline each still give a
  // last, empty line.
  while (paragraph <= text.size()) {
    std::size_t paragraphEnd = text.find('\n', paragraph);
    if (paragraphEnd == kNone) paragraphEnd = text.size();
    const std::size_t before = lines.size();
    std::size_t lineStart = kNone;
    std::size_t lineEnd = kNone;

    // Opens a line with this unit. If the unit is too wide, its full pieces go out at once and the
    // remainder stays open, so later units can still join it.
    auto beginLine = [&](const Unit& u) {
      lineStart = u.begin;
      lineEnd = u.end;
      if (wrapWidth <= 0 || width(u.begin, u.end) <= wrapWidth) return;
      // A word wider than the line breaks between its characters.
      auto it = text.begin() + static_cast<std::ptrdiff_t>(u.begin);
      const auto stop = text.begin() + static_cast<std::ptrdiff_t>(u.end);
      std::size_t pieceStart = u.begin;
      while (it != stop) {
        const std::size_t s = static_cast<std::size_t>(it - text.begin());
        utf8::unchecked::next(it);
        const std::size_t e = static_cast<std::size_t>(it - text.begin());
        // Requiring a character before the break gives every piece at least one, even when a
        // single character is wider than the line. With 10-pixel characters and a wrap width of
        // 25, five characters split as 2, 2 and 1.
        if (s > pieceStart && width(pieceStart, e) > wrapWidth) {
          lines.push_back(flat.Slice(pieceStart, s));
          pieceStart = s;
        }
      }
      lineStart = pieceStart;
    };

    for (const Unit& u : Units(text, paragraph, paragraphEnd)) {
      if (lineStart == kNone) {
        if (!u.space) beginLine(u);
        continue;
      }
      if (u.space) continue;
      // Measured from the line's start, so the blanks between units count. The end only moves on
      // to a unit that fits, which leaves out blanks at a wrap or at the paragraph's end.
      if (wrapWidth <= 0 || width(lineStart, u.end) <= wrapWidth) {
        lineEnd = u.end;
        continue;
      }
      lines.push_back(flat.Slice(lineStart, lineEnd));
      beginLine(u);
    }
    if (lineStart != kNone) lines.push_back(flat.Slice(lineStart, lineEnd));
    // A paragraph that is empty or all blanks still takes up one line.
    if (lines.size() == before) lines.emplace_back();
    paragraph = paragraphEnd + 1;
  }
  return lines;
}

}  // namespace engine::render
