#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "console/lexer_result.h"

namespace console {

/// The scanner: turns one console line into tokens. Made once and reused; each scan starts from
/// empty lists and yields an independent result. Main thread only.
class Lexer {
 public:
  static constexpr char16_t EOL = u'\n';
  static constexpr char16_t EOF_ = u'\0';
  static constexpr char16_t TAB = u'\t';
  static constexpr char16_t CR = u'\r';
  static constexpr char16_t WHITE_SPACE = u' ';
  static constexpr char16_t VAR = u'@';
  static constexpr char16_t DOT = u'.';
  static constexpr char16_t COLON = u':';
  static constexpr char16_t COMMA = u',';
  static constexpr char16_t ASSIGN = u'=';
  static constexpr char16_t L_PAREN = u'(';
  static constexpr char16_t R_PAREN = u')';
  static constexpr char16_t L_BRACKET = u'[';
  static constexpr char16_t R_BRACKET = u']';
  static constexpr char16_t SINGLE_QUOTE = u'\'';
  static constexpr char16_t DOUBLE_QUOTE = u'"';
  static constexpr char16_t UNDERLINE = u'_';
  static constexpr char16_t NEGATIVE = u'-';
  static constexpr char16_t E = u'e';
  static constexpr std::u16string_view TRUE = u"true";
  static constexpr std::u16string_view FALSE = u"false";
  static constexpr std::u16string_view NULL_ = u"null";
  /// Replaced by a space before scanning.
  static constexpr std::u16string_view WHITE_SPACE_CHARS{u"\n\0\t\r", 4};
  /// End a word or a variable name (not consumed).
  static constexpr std::u16string_view ID_TERMINATORS{u" .:,=()[]'\"\0", 12};

  Lexer();

  /// Scans one line; throws CommandLexerException. O(length of the line).
  LexerResult Parse(std::u16string_view input);

  /// A WHITE_SPACE_CHARS member or Unicode white space (used by the auto-complete).
  static bool IsWhiteSpace(char16_t c);
  /// `_` or a letter first, then `_`, letters or decimal digits; false for the empty text.
  static bool IsId(std::u16string_view text);

 private:
  void Scan();
  void AddToken(TokenType type, int start);
  void AddToken(TokenType type, int start, std::u16string text);
  std::u16string ReadWord();
  void ReadString(char16_t quote, int start);
  void ReadNumber(int start);

  std::size_t index = 0;
  std::u16string src;
  std::vector<std::u16string> tokenValues;
  std::vector<Token> tokens;
};

}  // namespace console
