/*
 * Maps token kinds to the spelling of their enum members, which parser messages show to the user.
 */
#include "console/token.h"

namespace console {

std::string_view TokenTypeName(TokenType type) {
  switch (type) {
    case TokenType::TK_NONE: return "TK_NONE";
    case TokenType::TK_EOF: return "TK_EOF";
    case TokenType::TK_VAR: return "TK_VAR";
    case TokenType::TK_INPUT: return "TK_INPUT";
    case TokenType::TK_STRING: return "TK_STRING";
    case TokenType::TK_TRUE: return "TK_TRUE";
    case TokenType::TK_FALSE: return "TK_FALSE";
    case TokenType::TK_NULL: return "TK_NULL";
    case TokenType::TK_INT: return "TK_INT";
    case TokenType::TK_FLOAT: return "TK_FLOAT";
    case TokenType::TK_ASSIGN: return "TK_ASSIGN";
    case TokenType::TK_DOT: return "TK_DOT";
    case TokenType::TK_COMMA: return "TK_COMMA";
    case TokenType::TK_COLON: return "TK_COLON";
    case TokenType::TK_L_BRACKET: return "TK_L_BRACKET";
    case TokenType::TK_R_BRACKET: return "TK_R_BRACKET";
    case TokenType::TK_L_PAREN: return "TK_L_PAREN";
    case TokenType::TK_R_PAREN: return "TK_R_PAREN";
  }
  // Reached just for a number cast to the enum that matches no member. Leaving default out of the
  // switch lets a compiler warn when a new kind has no name.
  return "TK_NONE";
}

}  // namespace console
