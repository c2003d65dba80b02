/*
 * Reads token texts and excerpts out of a finished scan, for messages and debugging. Indices
 * outside the line or the text list are tolerated.
 */
#include "console/lexer_result.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/unicode.h"

namespace console {

// The view points into sourceBuffer, so it must not outlive this result or a change to its texts.
std::u16string_view LexerResult::TextOf(const Token& token) const {
  if (token.sourceIdx < 0 || static_cast<std::size_t>(token.sourceIdx) >= sourceBuffer.size()) return {};
  return sourceBuffer[static_cast<std::size_t>(token.sourceIdx)];
}

std::u16string LexerResult::NearInfo(const Token& token, int radius) const {
  return NearInfo(token.startIdx - radius, token.endIdx + radius);
}

// For `ab` plus NUL, last is 2, so bounds -5 and 10 become 0 and 2 and give `ab`. A reversed range
// gives an empty text because RB is raised to from.
std::u16string LexerResult::NearInfo(int LB, int RB) const {
  const int last = std::max(0, static_cast<int>(source.size()) - 1);
  const int from = std::clamp(LB, 0, last);
  const int to = std::clamp(RB, from, last);
  return source.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

void LexerResult::Debug(const std::function<void(const std::string&)>& log) const {
  for (const Token& token : tokens) log(fmt::format("<{0}> {1}", TokenTypeName(token.type), ToUtf8(TextOf(token))));
}

}  // namespace console
