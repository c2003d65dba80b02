/*
 * Turns label markup into runs of one colour each, and can strip or neutralise that markup. The
 * parser hops from one opening bracket to the next with a stack of open colours, and hands the
 * text before each recognised tag to a builder that joins neighbours of equal colour. Escaping and
 * stripping rest on the same parser rules, so a change to how noparse is read affects both.
 */
#include "engine/render/rich_text.h"

namespace engine::render {

namespace {

constexpr std::string_view kOpenColor = "<color=";
constexpr std::string_view kCloseColor = "</color>";
constexpr std::string_view kOpenNoParse = "<noparse>";
constexpr std::string_view kCloseNoParse = "</noparse>";

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

// Reads `<color=VALUE>` at `at`; gives the colour and the tag's length, or nothing when the
// bracketed text is not a colour tag we understand.
std::optional<std::pair<Color, std::size_t>> ReadColorTag(std::string_view text, std::size_t at) {
  if (!StartsWith(text, at, kOpenColor)) return std::nullopt;
  const std::size_t valueStart = at + kOpenColor.size();
  const std::size_t end = text.find('>', valueStart);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view value = text.substr(valueStart, end - valueStart);
  // Needing two characters keeps a lone quote from serving as both the opening and the closing
  // mark.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  const auto color = ParseHexColor(value);
  if (!color) return std::nullopt;
  // The length runs from the opening bracket through the closing one: for a tag at 5 holding
  // #FF0000, the value starts at 12, the closing bracket is at 19, and 19 + 1 - 5 gives 15.
  return std::pair{*color, end + 1 - at};
}

class RunBuilder {
 public:
  void Append(std::string_view piece, const std::optional<Color>& color) {
    if (piece.empty()) return;
    if (!runs_.empty() && runs_.back().color == color) {
      runs_.back().text.append(piece);
    } else {
      runs_.push_back({std::string(piece), color});
    }
  }
  std::vector<TextRun> Take() { return std::move(runs_); }

 private:
  std::vector<TextRun> runs_;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
  RunBuilder out;
  std::vector<Color> stack;
  auto current = [&stack]() -> std::optional<Color> {
    if (stack.empty()) return std::nullopt;
    return stack.back();
  };
  std::size_t plainStart = 0;
  std::size_t i = 0;
  // Call it before the stack changes, as it colours the pending text by the top of the stack at
  // that moment; moving plainStart is left to the caller.
  auto flushPlain = [&](std::size_t upTo) {
    out.Append(text.substr(plainStart, upTo - plainStart), current());
  };
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) break;
    if (const auto tag = ReadColorTag(text, lt)) {
      flushPlain(lt);
      stack.push_back(tag->first);
      i = plainStart = lt + tag->second;
    } else if (StartsWith(text, lt, kCloseColor) && !stack.empty()) {
      flushPlain(lt);
      stack.pop_back();
      i = plainStart = lt + kCloseColor.size();
    } else if (StartsWith(text, lt, kOpenNoParse)) {
      flushPlain(lt);
      const std::size_t inner = lt + kOpenNoParse.size();
      std::size_t close = text.find(kCloseNoParse, inner);
      const bool closed = close != std::string_view::npos;
      if (!closed) close = text.size();
      out.Append(text.substr(inner, close - inner), current());
      i = plainStart = closed ? close + kCloseNoParse.size() : close;
    } else {
      // Not a tag: step over the bracket but leave plainStart, so it stays in the pending plain
      // text.
      i = lt + 1;
    }
  }
  flushPlain(text.size());
  return out.Take();
}

std::string EscapeRichText(std::string_view plain) {
  std::string out;
  out.reserve(plain.size());
  for (char c : plain) {
    if (c == '<') {
      // Each bracket is wrapped alone, so a closing noparse tag within `plain` is itself broken up
      // and cannot end the wrapping early.
      out.append(kOpenNoParse).append("<").append(kCloseNoParse);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const auto& run : ParseRichText(text)) out += run.text;
  return out;
}

}  // namespace engine::render
