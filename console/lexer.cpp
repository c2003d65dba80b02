/*
 * Splits a console line into tokens in one pass from left to right. Parse copies the line, turns
 * control white space into spaces and appends a NUL; Scan then picks a reader by the first
 * character of each token. The readers share src and index: each moves index past what it
 * consumed, and AddToken takes that position as the token's exclusive end. Parse moves the buffers
 * into the result, which is why Scan clears the lists first.
 */
#include "console/lexer.h"

#include "console/command_system_exception.h"
#include "console/messages.h"
#include "console/unicode.h"

namespace console {

Lexer::Lexer() {
  tokenValues.reserve(16);
  tokens.reserve(16);
}

LexerResult Lexer::Parse(std::u16string_view input) {
  if (input.empty()) throw CommandLexerException(std::string(messages::kInputEmpty));
  src.assign(input);
  // A NUL inside the input becomes a space too, so the one appended below is the only one and
  // TK_EOF occurs once, at the end.
  for (char16_t& c : src) {
    if (WHITE_SPACE_CHARS.find(c) != std::u16string_view::npos) c = WHITE_SPACE;
  }
  src.push_back(EOF_);
  Scan();
  // The result owns the lists; the next scan starts from empty ones anyway.
  return LexerResult{std::move(src), std::move(tokens), std::move(tokenValues)};
}

bool Lexer::IsWhiteSpace(char16_t c) {
  return WHITE_SPACE_CHARS.find(c) != std::u16string_view::npos || IsUnicodeWhiteSpace(c);
}

bool Lexer::IsId(std::u16string_view text) {
  if (text.empty()) return false;
  if (text[0] != UNDERLINE && !IsUnicodeLetter(text[0])) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != UNDERLINE && !IsUnicodeLetter(c) && !IsUnicodeDecimalDigit(c)) return false;
  }
  return true;
}

void Lexer::Scan() {
  tokens.clear();
  tokenValues.clear();
  index = 0;
  while (index < src.size()) {
    const int start = static_cast<int>(index);
    const char16_t c = src[index++];
    switch (c) {
      case EOF_: AddToken(TokenType::TK_EOF, start); break;
      case WHITE_SPACE: break;
      case DOUBLE_QUOTE:
      case SINGLE_QUOTE: ReadString(c, start); break;
      // ReadWord runs before AddToken reads index, so the end covers the name: `@abc` gives start
      // 0, end 4 and the text `abc`.
      case VAR: AddToken(TokenType::TK_VAR, start, ReadWord()); break;
      case ASSIGN: AddToken(TokenType::TK_ASSIGN, start); break;
      case DOT: AddToken(TokenType::TK_DOT, start); break;
      case COMMA: AddToken(TokenType::TK_COMMA, start); break;
      case COLON: AddToken(TokenType::TK_COLON, start); break;
      case L_BRACKET: AddToken(TokenType::TK_L_BRACKET, start); break;
      case R_BRACKET: AddToken(TokenType::TK_R_BRACKET, start); break;
      case L_PAREN: AddToken(TokenType::TK_L_PAREN, start); break;
      case R_PAREN: AddToken(TokenType::TK_R_PAREN, start); break;
      default:
        if (c == NEGATIVE || IsUnicodeDecimalDigit(c)) {
          ReadNumber(start);
        } else {
          // The step back lets ReadWord include this character. Each of the ID_TERMINATORS has a
          // case above, so the word has at least one character; a terminator added without a case
          // would make this loop run forever.
          --index;  // the word starts with this character
          std::u16string word = ReadWord();
          // Keywords must match the whole word in lower case: `trueish` is plain input.
          if (word == TRUE) AddToken(TokenType::TK_TRUE, start);
          else if (word == FALSE) AddToken(TokenType::TK_FALSE, start);
          else if (word == NULL_) AddToken(TokenType::TK_NULL, start);
          else AddToken(TokenType::TK_INPUT, start, std::move(word));
        }
        break;
    }
  }
}

// The -1 marks a token without text, for which LexerResult::TextOf returns an empty view.
void Lexer::AddToken(TokenType type, int start) {
  tokens.push_back(Token{type, -1, start, static_cast<int>(index)});
}

// The text is stored first, so its index is the new size minus one.
void Lexer::AddToken(TokenType type, int start, std::u16string text) {
  tokenValues.push_back(std::move(text));
  tokens.push_back(Token{type, static_cast<int>(tokenValues.size()) - 1, start, static_cast<int>(index)});
}

// The final NUL is a terminator, so a word ends before it. `@` is not one, so `a@b` is a single
// word.
std::u16string Lexer::ReadWord() {
  const std::size_t from = index;
  while (index < src.size() && ID_TERMINATORS.find(src[index]) == std::u16string_view::npos) ++index;
  return src.substr(from, index - from);
}

void Lexer::ReadString(char16_t quote, int start) {
  const std::size_t from = index;
  const std::size_t close = src.find(quote, from);
  if (close == std::u16string::npos) {
    // The rest of the line is quoted without the NUL that ends every pre-processed line.
    const std::u16string rest = src.substr(from, src.size() - 1 - from);
    index = src.size();
    throw CommandLexerException(Message(messages::kStringNotTerminated, ToUtf8(rest)));
  }
  // Moved past the closing quote before AddToken reads it: `"ab"` gives start 0, end 4 and the
  // text `ab`.
  index = close + 1;
  AddToken(TokenType::TK_STRING, start, src.substr(from, close - from));
}

// Scan has already consumed the minus or first digit. A dot makes the number a float, and an
// exponent is looked for after the dot: `-2` is TK_INT, `-2.5e3` is one TK_FLOAT.
void Lexer::ReadNumber(int start) {
  auto digit = [&] { return index < src.size() && IsUnicodeDecimalDigit(src[index]); };
  bool isFloat = false;
  while (digit()) ++index;
  if (index < src.size() && src[index] == DOT) {
    isFloat = true;
    ++index;
    while (digit()) ++index;
    if (index < src.size() && src[index] == E) {
      ++index;
      while (digit()) ++index;
    }
  }
  // Cuts from start, not from index, to keep the sign and first digit in the text.
  const auto from = static_cast<std::size_t>(start);
  AddToken(isFloat ? TokenType::TK_FLOAT : TokenType::TK_INT, start, src.substr(from, index - from));
}

}  // namespace console
