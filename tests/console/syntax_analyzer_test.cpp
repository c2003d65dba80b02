/*
 * Checks which tree the parser builds for a line, or with which message it refuses it. A line is
 * scanned, parsed and turned into two texts: the nested node codes, and the tree's own printed
 * form, which failure messages elsewhere quote. A syntax failure takes the place of the first text
 * and leaves the second empty, so one table can hold both outcomes. Separate tests cover quoting
 * at the end of a line, deep nesting and reuse of a parser after a failure.
 */
#include "console/syntax_analyzer.h"

#include <gtest/gtest.h>

#include "console/command_system_exception.h"
#include "console/lexer.h"
#include "console/unicode.h"

namespace console {
namespace {

// The tree's shape with node codes: OP_CALL(FACTOR_INPUT add, FACTOR_PARAMS(FACTOR_INT 1)).
std::string Shape(const SyntaxTree& node) {
  std::string out(SyntaxTreeCodeName(node.opcode));
  if (!node.data.empty()) out += " " + ToUtf8(node.data);
  // A parameter list prints its parentheses even when empty, so that a call without arguments
  // still shows its list, as in FACTOR_PARAMS().
  if (!node.IsLeaf() || node.opcode == SyntaxTreeCode::FACTOR_PARAMS) {
    out += "(";
    for (std::size_t i = 0; i < node.Children().size(); ++i) {
      if (i > 0) out += ", ";
      out += Shape(*node.Children()[i]);
    }
    out += ")";
  }
  return out;
}

// The printed form, or the failure's message prefixed by "!".
struct Parsed {
  std::string shape;
  std::string printed;
};

// Uses a new lexer and parser for each line, so cases cannot affect one another. Only
// CommandSyntaxException becomes text; an exception of an unrelated type fails the test.
Parsed Parse(std::u16string_view line) {
  Lexer lexer;
  SyntaxAnalyzer parser;
  try {
    SyntaxTree::Ptr tree = parser.Analyze(lexer.Parse(line));
    return {Shape(*tree), ToUtf8(tree->DebugInfo())};
  } catch (const CommandSyntaxException& e) {
    return {std::string("!") + e.what(), ""};
  }
}

struct TreeCase {
  std::u16string line;
  std::string shape;    // or "!message"
  std::string printed;  // empty for a failure
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << ToUtf8(c.line); }

class ParserTree : public testing::TestWithParam<TreeCase> {};

TEST_P(ParserTree, GivesTreeOrMessage) {
  Parsed parsed = Parse(GetParam().line);
  EXPECT_EQ(parsed.shape, GetParam().shape);
  // For a refused line this also checks that the printed form is empty.
  EXPECT_EQ(parsed.printed, GetParam().printed);
}

// Shared by three spellings of one call, which must give the same tree: arguments may be separated
// by spaces, or inside parentheses by commas or spaces.
const std::string kAdd = "OP_CALL(FACTOR_INPUT add, FACTOR_PARAMS(FACTOR_INT 1, FACTOR_INT 2))";

// In the printed form ? marks a bare word and @ a member name. A bare word at the start, after =
// or in an index is a command that takes the arguments behind it, so @a[key] fails at the bracket.
// Inside an argument list it is plain input unless parentheses follow: f(@a[key]) is accepted. An
// assignment among arguments takes one value, so cmd @a = 1 2 passes two arguments. Messages quote
// a limited stretch around the failure: the line @a[1] = 2 ) appears as 1] = 2 ).
INSTANTIATE_TEST_SUITE_P(
    Trees, ParserTree,
    testing::Values(
        TreeCase{u"add 1 2", kAdd, "?add(1, 2)"},
        TreeCase{u"add(1, 2)", kAdd, "?add(1, 2)"},
        TreeCase{u"add(1 2)", kAdd, "?add(1, 2)"},
        TreeCase{u"help", "OP_CALL(FACTOR_INPUT help, FACTOR_PARAMS())", "?help()"},
        TreeCase{u"f()", "OP_CALL(FACTOR_INPUT f, FACTOR_PARAMS())", "?f()"},
        TreeCase{u"cmd x y", "OP_CALL(FACTOR_INPUT cmd, FACTOR_PARAMS(FACTOR_INPUT x, FACTOR_INPUT y))", "?cmd(?x, ?y)"},
        TreeCase{u"cmd f(x) y",
                 "OP_CALL(FACTOR_INPUT cmd, FACTOR_PARAMS(OP_CALL(FACTOR_INPUT f, FACTOR_PARAMS(FACTOR_INPUT x)), "
                 "FACTOR_INPUT y))",
                 "?cmd(?f(?x), ?y)"},
        TreeCase{u"f(g(1), x)",
                 "OP_CALL(FACTOR_INPUT f, FACTOR_PARAMS(OP_CALL(FACTOR_INPUT g, FACTOR_PARAMS(FACTOR_INT 1)), "
                 "FACTOR_INPUT x))",
                 "?f(?g(1), ?x)"},
        TreeCase{u"5", "FACTOR_INT 5", "5"},
        TreeCase{u"1.5", "FACTOR_FLOAT 1.5", "1.5f"},
        TreeCase{u"@x", "OP_LOADVAR x", "x"},
        TreeCase{u"'abc'", "FACTOR_STRING abc", "abc"},
        TreeCase{u"true", "FACTOR_TRUE true", "true"},
        TreeCase{u"null", "FACTOR_NULL null", "null"},
        TreeCase{u"@p.hp = 5", "OP_SET_FIELD(OP_LOADVAR p, FACTOR_ID hp, FACTOR_INT 5)", "p.@hp = 5"},
        TreeCase{u"@a.b.c = 1", "OP_SET_FIELD(OP_DOT(OP_LOADVAR a, FACTOR_ID b), FACTOR_ID c, FACTOR_INT 1)",
                 "a.@b.@c = 1"},
        TreeCase{u"@a[0] = 1", "OP_SET_ELEMENT(OP_LOADVAR a, FACTOR_INT 0, FACTOR_INT 1)", "a[0] = 1"},
        TreeCase{u"(@a) = 1", "OP_ASSIGN(OP_LOADVAR a, FACTOR_INT 1)", "a = 1"},
        TreeCase{u"@a = @b = 3", "OP_ASSIGN(OP_LOADVAR a, OP_ASSIGN(OP_LOADVAR b, FACTOR_INT 3))", "a = b = 3"},
        TreeCase{u"@x = cmd 1 2",
                 "OP_ASSIGN(OP_LOADVAR x, OP_CALL(FACTOR_INPUT cmd, FACTOR_PARAMS(FACTOR_INT 1, FACTOR_INT 2)))",
                 "x = ?cmd(1, 2)"},
        TreeCase{u"@x:int", "OP_CVT(OP_LOADVAR x, FACTOR_INPUT int)", "x:?int"},
        TreeCase{u"5:int", "OP_CVT(FACTOR_INT 5, FACTOR_INPUT int)", "5:?int"},
        TreeCase{u"5:'int'", "OP_CVT(FACTOR_INT 5, FACTOR_INPUT int)", "5:?int"},
        TreeCase{u"@p.m(1).q[2]",
                 "OP_INDEX(OP_DOT(OP_CALL(OP_DOT(OP_LOADVAR p, FACTOR_ID m), FACTOR_PARAMS(FACTOR_INT 1)), "
                 "FACTOR_ID q), FACTOR_INT 2)",
                 "p.@m(1).@q[2]"},
        TreeCase{u"f(@a[key])",
                 "OP_CALL(FACTOR_INPUT f, FACTOR_PARAMS(OP_INDEX(OP_LOADVAR a, FACTOR_INPUT key)))", "?f(a[?key])"},
        TreeCase{u"cmd @a = 1 2",
                 "OP_CALL(FACTOR_INPUT cmd, FACTOR_PARAMS(OP_ASSIGN(OP_LOADVAR a, FACTOR_INT 1), FACTOR_INT 2))",
                 "?cmd(a = 1, 2)"},
        // Failures.
        TreeCase{u"cmd 1, 2", "!Unexpected token TK_COMMA near \"..cmd 1, 2\"", ""},
        TreeCase{u"@a 1", "!Unexpected token TK_INT near \"..@a 1\"", ""},
        TreeCase{u"@a[key]", "!Unexpected token TK_R_BRACKET near \"..@a[key]\"", ""},
        TreeCase{u"f(1", "!Unexpected token TK_EOF near \"..f(1\"", ""},
        TreeCase{u"(1", "!Missing ')' near \"..(1\"", ""},
        TreeCase{u"@a[1", "!Missing ']' near \"..[1\"", ""},
        TreeCase{u"@a.1", "!Unexpected token near \"...1\"", ""},
        TreeCase{u"@a.b-c", "!Unexpected token near \"...b-c\"", ""},
        TreeCase{u"5:1", "!Unexpected token near \"..5:1\"", ""},
        TreeCase{u"   ", "!Unexpected token TK_EOF near \"..   \"", ""},
        TreeCase{u"@a.", "!Unexpected token near \"...\"", ""},
        TreeCase{u"@a = ", "!Unexpected token TK_EOF near \"..@a = \"", ""},
        TreeCase{u"f(1))", "!Unexpected token TK_R_PAREN near \"..f(1))\"", ""},
        // Mended: a root assignment followed by more tokens names the stray token.
        TreeCase{u"@a = 1 2", "!Unexpected token TK_INT near \"..@a = 1 2\"", ""},
        TreeCase{u"@a[1] = 2 )", "!Unexpected token TK_R_PAREN near \"..1] = 2 )\"", ""},
        // Mended: a bracket left open by a command call reads the end of line, not past it.
        TreeCase{u"@a[cmd", "!Missing ']' near \"..[cmd\"", ""},
        TreeCase{u"@a[cmd 1 2", "!Missing ']' near \"..[cmd 1 2\"", ""},
        TreeCase{u"(cmd", "!Missing ')' near \"..(cmd\"", ""}));

TEST(Parser, NearTextsNeverHoldTheLineNul) {
  // These lines break off in the middle of an expression, so the failure lies at the end, next to
  // the closing NUL.
  for (std::u16string_view line : {u"f(", u"@a[", u"(", u"x:", u"@a."}) {
    std::string message = Parse(line).shape;
    // Stops the test if a line was accepted, as the check on the closing quote makes sense for a
    // message only.
    ASSERT_EQ(message[0], '!') << ToUtf8(line);
    EXPECT_EQ(message.back(), '"') << message;  // a NUL inside would cut the text short
  }
}

TEST(Parser, DeepNestingIsRefusedNotOverflowed) {
  // The parser must stop at a depth limit, since unbounded recursion over this many brackets could
  // exhaust the call stack.
  std::u16string deep(100000, u'(');
  // Searching backwards from position 0 can match only at the start, so this tests the prefix; the
  // quoted remainder is left open.
  EXPECT_EQ(Parse(deep).shape.rfind("!Expression nested too deeply near", 0), 0u);
  std::u16string fine = std::u16string(50, u'(') + u"1" + std::u16string(50, u')');
  // Fifty levels stay within the limit, and the brackets leave no node in the tree.
  EXPECT_EQ(Parse(fine).shape, "FACTOR_INT 1");
}

TEST(Parser, AnalyzerIsReusable) {
  Lexer lexer;
  SyntaxAnalyzer parser;
  // Fails with two calls still open. The next line must parse as if on a new parser, so nothing of
  // the abandoned calls may remain.
  EXPECT_THROW(parser.Analyze(lexer.Parse(u"f(g(")), CommandSyntaxException);
  EXPECT_EQ(Shape(*parser.Analyze(lexer.Parse(u"cmd x"))), "OP_CALL(FACTOR_INPUT cmd, FACTOR_PARAMS(FACTOR_INPUT x))");
}

}  // namespace
}  // namespace console
