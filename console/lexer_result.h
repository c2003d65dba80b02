#pragma once
#include <functional>
#include <string>
#include <vector>

#include "console/token.h"

namespace console {

/// The scan of one line: the pre-processed line (ending in NUL), its tokens (the last is always
/// TK_EOF) and the texts of the value-carrying tokens. Owns copies; independent of the scanner.
struct LexerResult {
  std::u16string source;
  std::vector<Token> tokens;
  std::vector<std::u16string> sourceBuffer;

  const Token& operator[](std::size_t i) const { return tokens[i]; }
  const Token& LastToken() const { return tokens.back(); }

  /// The token's text, empty for a token without text.
  std::u16string_view TextOf(const Token& token) const;

  /// The line around a token: from startIdx - radius to endIdx + radius, clamped to the line
  /// without its final NUL.
  std::u16string NearInfo(const Token& token, int radius) const;
  /// The line from LB up to RB (exclusive), clamped the same way.
  std::u16string NearInfo(int LB, int RB) const;

  /// Calls log with "<TK_KIND> text" for each token in order.
  void Debug(const std::function<void(const std::string&)>& log) const;
};

}  // namespace console
