/*
 * Checks the scanner by flattening its result into a string of token kinds, texts and positions
 * and comparing that with a table. Further tests cover the failure messages, the character classes
 * and the quoting of text around a token. A result owns its source line, which ends in a NUL that
 * the end token covers, so it stays readable after the same lexer scans another line.
 */
#include "console/lexer.h"

#include <gtest/gtest.h>

#include "console/command_system_exception.h"
#include "console/unicode.h"

namespace console {
namespace {

// "<KIND text>@start-end" per token, space separated.
std::string Describe(const LexerResult& result) {
  std::string out;
  for (const Token& t : result.tokens) {
    if (!out.empty()) out += ' ';
    out += std::string(TokenTypeName(t.type));
    // A negative sourceIdx marks a token without text, such as a dot or the end. An empty string
    // literal still has an index and prints as "()".
    if (t.sourceIdx >= 0) out += "(" + ToUtf8(result.TextOf(t)) + ")";
    out += "@" + std::to_string(t.startIdx) + "-" + std::to_string(t.endIdx);
  }
  return out;
}

struct ScanCase {
  std::u16string line;
  std::string tokens;
};

// Found by the test library through its argument type, so a failing case shows the scanned line as
// readable text.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << ToUtf8(c.line); }

class LexerScan : public testing::TestWithParam<ScanCase> {};

TEST_P(LexerScan, GivesTokensWithPositions) {
  Lexer lexer;
  EXPECT_EQ(Describe(lexer.Parse(GetParam().line)), GetParam().tokens);
}

// Positions run from the first character to one past the last, and include quotes and the @ that
// the text leaves out: 'a"b' spans 0-5 but holds three characters. A minus starts a number even
// without digits, so --5 gives - and -5. An exponent is read only after a fraction and takes no
// sign: 1e3 splits into 1 and e3, and 1.5e-3 into 1.5e and -3.
INSTANTIATE_TEST_SUITE_P(
    Lines, LexerScan,
    testing::Values(
        ScanCase{u"add 1 2", "TK_INPUT(add)@0-3 TK_INT(1)@4-5 TK_INT(2)@6-7 TK_EOF@7-8"},
        ScanCase{u"   ", "TK_EOF@3-4"},
        ScanCase{u"a\tb\rc\nd", "TK_INPUT(a)@0-1 TK_INPUT(b)@2-3 TK_INPUT(c)@4-5 TK_INPUT(d)@6-7 TK_EOF@7-8"},
        ScanCase{u"@pos.x=3.5",
                 "TK_VAR(pos)@0-4 TK_DOT@4-5 TK_INPUT(x)@5-6 TK_ASSIGN@6-7 TK_FLOAT(3.5)@7-10 TK_EOF@10-11"},
        ScanCase{u"true", "TK_TRUE@0-4 TK_EOF@4-5"},
        ScanCase{u"false null", "TK_FALSE@0-5 TK_NULL@6-10 TK_EOF@10-11"},
        ScanCase{u"True", "TK_INPUT(True)@0-4 TK_EOF@4-5"},
        ScanCase{u"'a\"b' \"c'd\"", "TK_STRING(a\"b)@0-5 TK_STRING(c'd)@6-11 TK_EOF@11-12"},
        ScanCase{u"''", "TK_STRING()@0-2 TK_EOF@2-3"},
        ScanCase{u"-5", "TK_INT(-5)@0-2 TK_EOF@2-3"},
        ScanCase{u"--5", "TK_INT(-)@0-1 TK_INT(-5)@1-3 TK_EOF@3-4"},
        ScanCase{u"1.2.3", "TK_FLOAT(1.2)@0-3 TK_DOT@3-4 TK_INT(3)@4-5 TK_EOF@5-6"},
        ScanCase{u"1.5e3", "TK_FLOAT(1.5e3)@0-5 TK_EOF@5-6"},
        ScanCase{u"1e3", "TK_INT(1)@0-1 TK_INPUT(e3)@1-3 TK_EOF@3-4"},
        ScanCase{u"1.5e-3", "TK_FLOAT(1.5e)@0-4 TK_INT(-3)@4-6 TK_EOF@6-7"},
        ScanCase{u"12ab", "TK_INT(12)@0-2 TK_INPUT(ab)@2-4 TK_EOF@4-5"},
        ScanCase{u"a-b@c", "TK_INPUT(a-b@c)@0-5 TK_EOF@5-6"},
        ScanCase{u"@ x", "TK_VAR()@0-1 TK_INPUT(x)@2-3 TK_EOF@3-4"},
        ScanCase{u"f(a,b):[c]", "TK_INPUT(f)@0-1 TK_L_PAREN@1-2 TK_INPUT(a)@2-3 TK_COMMA@3-4 TK_INPUT(b)@4-5 "
                                "TK_R_PAREN@5-6 TK_COLON@6-7 TK_L_BRACKET@7-8 TK_INPUT(c)@8-9 "
                                "TK_R_BRACKET@9-10 TK_EOF@10-11"},
        // A no-break space and an ideographic space are not separators; Arabic-Indic digits are digits.
        ScanCase{u"a\u00A0b\u3000c", "TK_INPUT(a\u00A0b\u3000c)@0-5 TK_EOF@5-6"},
        ScanCase{u"\u0661\u0662 \u4F60\u597D", "TK_INT(\u0661\u0662)@0-2 TK_INPUT(\u4F60\u597D)@3-5 TK_EOF@5-6"}));

TEST(Lexer, EmbeddedNulIsASpace) {
  Lexer lexer;
  // The explicit length 3 keeps the text after the NUL; without it the string would end after "a".
  EXPECT_EQ(Describe(lexer.Parse(std::u16string(u"a\0b", 3))), "TK_INPUT(a)@0-1 TK_INPUT(b)@2-3 TK_EOF@3-4");
}

TEST(Lexer, FailuresCarryTheirMessages) {
  Lexer lexer;
  auto message = [&](std::u16string_view line) {
    try {
      lexer.Parse(line);
    } catch (const CommandLexerException& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  // An empty line is a failure, whereas a line of blanks gives just the end token.
  EXPECT_EQ(message(u""), "Input string is empty");
  // The unterminated rest of the line is quoted without the line's closing NUL.
  EXPECT_EQ(message(u"'abc"), "String not terminated near <abc>");
  // The quoted rest starts after the opening quote and leaves out the command before it.
  EXPECT_EQ(message(u"say \"hi there"), "String not terminated near <hi there>");
  EXPECT_EQ(message(u"a 'x"), "String not terminated near <x>");
}

TEST(Lexer, ResultStaysValidAfterTheNextScan) {
  Lexer lexer;
  LexerResult first = lexer.Parse(u"@a 'b'");
  lexer.Parse(u"x y z");
  // Six characters and the closing NUL make 7; the length is passed so that the comparison
  // includes the NUL.
  EXPECT_EQ(first.source, std::u16string(u"@a 'b'\0", 7));
  EXPECT_EQ(Describe(first), "TK_VAR(a)@0-2 TK_STRING(b)@3-6 TK_EOF@6-7");
  EXPECT_EQ(first.LastToken().type, TokenType::TK_EOF);
}

TEST(Lexer, IsIdAndWhiteSpace) {
  // Letters of other scripts are allowed, and digits of other scripts after the first character.
  for (std::u16string_view id : {u"_a1", u"x", u"\u73A9\u5BB6", u"a_\u0661"}) EXPECT_TRUE(Lexer::IsId(id));
  for (std::u16string_view id : {u"1a", u"a-b", u"", u"a b"}) EXPECT_FALSE(Lexer::IsId(id));
  // This test is wider than the scanner's separators: the no-break and ideographic spaces count
  // here, yet Parse keeps them inside a word.
  for (char16_t c : {u' ', u'\t', u'\n', u'\r', u'\0', u'\u00A0', u'\u3000', u'\u2028'}) EXPECT_TRUE(Lexer::IsWhiteSpace(c));
  for (char16_t c : {u'a', u'_', u'\u200B', u'\xD800'}) EXPECT_FALSE(Lexer::IsWhiteSpace(c));
}

TEST(LexerResult, NearInfoClampsToTheLineWithoutItsNul) {
  Lexer lexer;
  LexerResult r = lexer.Parse(u"ab cd");
  EXPECT_EQ(r.NearInfo(r[0], 7), u"ab cd");
  // The token at 3-5 widened by 1 gives 2-6, and the end is cut to 5, the length without the NUL.
  EXPECT_EQ(r.NearInfo(r[1], 1), u" cd");
  EXPECT_EQ(r.NearInfo(r.LastToken(), 0), u"");
  // With two numbers the arguments are a start and an end: both are clamped to the line, and a
  // start past the end gives empty text.
  EXPECT_EQ(r.NearInfo(-5, 100), u"ab cd");
  EXPECT_EQ(r.NearInfo(4, 2), u"");
}

TEST(LexerResult, DebugLogsKindAndText) {
  Lexer lexer;
  std::vector<std::string> lines;
  lexer.Parse(u"@v = 'x'").Debug([&](const std::string& line) { lines.push_back(line); });
  // A token without text keeps the space after its kind.
  EXPECT_EQ(lines, (std::vector<std::string>{"<TK_VAR> v", "<TK_ASSIGN> ", "<TK_STRING> x", "<TK_EOF> "}));
}

}  // namespace
}  // namespace console
