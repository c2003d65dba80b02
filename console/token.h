#pragma once
#include <cstdint>
#include <string_view>

namespace console {

/// Kinds of token the scanner produces; the member names appear in parser messages.
enum class TokenType : std::int32_t {
  TK_NONE = 0,
  TK_EOF = 1,
  TK_VAR = 2,
  TK_INPUT = 3,
  TK_STRING = 4,
  TK_TRUE = 5,
  TK_FALSE = 6,
  TK_NULL = 7,
  TK_INT = 8,
  TK_FLOAT = 9,
  TK_ASSIGN = 10,
  TK_DOT = 11,
  TK_COMMA = 12,
  TK_COLON = 13,
  TK_L_BRACKET = 14,
  TK_R_BRACKET = 15,
  TK_L_PAREN = 16,
  TK_R_PAREN = 17,
};

/// The member name of a token kind ("TK_INT").
std::string_view TokenTypeName(TokenType type);

/// One token: its kind, the index of its text in the value list (negative when it has none) and
/// its place in the pre-processed line, in UTF-16 units, end exclusive.
struct Token {
  TokenType type = TokenType::TK_NONE;
  std::int32_t sourceIdx = -1;
  std::int32_t startIdx = 0;
  std::int32_t endIdx = 0;

  bool operator==(const Token&) const = default;
};

}  // namespace console
