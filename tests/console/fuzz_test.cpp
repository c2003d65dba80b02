#include <random>

#include <gtest/gtest.h>

#include "console/command_system_exception.h"
#include "console_fixture.h"
#include "engine/reflect/reflect_error.h"

namespace console_test {
namespace {

// Random lines from a vocabulary of tokens and fragments: each scans, parses and evaluates to a
// value or a console failure, never a crash (ASan and UBSan watch the run). Fixed seed, bounded.
TEST(ConsoleFuzz, RandomTokenLinesNeverCrash) {
  const std::vector<std::u16string> vocabulary = {
      u"@a", u"@b", u"@stats", u"@grid", u"@counter", u"@label", u"@readOnly", u"@writeOnly", u"@", u"add", u"inc",
      u"print", u"printType", u"getStats", u"getInts", u"seven", u"mode", u"hello", u"x", u"hp", u"ints", u"pos",
      u"scores", u"slots", u"Heal", u"Level", u"Hard", u"'k'", u"'getStats'", u"\"q\"", u"'", u"\"", u"1", u"0",
      u"-1", u"-", u"2147483648", u"1.5", u"1.5e", u"1e3", u"true", u"false", u"null", u"=", u".", u",", u":",
      u"[", u"]", u"(", u")", u" ", u"\t", u"int", u"float", u"string", u"Mode", u"\u4F60", u"\u00A0", u"a-b",
  };
  std::mt19937 random(20261226);
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  std::bernoulli_distribution space(0.5);
  ConsoleFixture fixture;
  int trees = 0, values = 0;
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::u16string line;
    for (int n = length(random); n > 0; --n) {
      line += vocabulary[pick(random)];
      if (space(random)) line += u' ';
    }
    try {
      console::SyntaxTree::Ptr tree = fixture.parser.Analyze(fixture.lexer.Parse(line));
      ++trees;
      fixture.vm.ExecuteRoot(*tree);
      ++values;
    } catch (const console::CommandSystemException&) {
    } catch (const engine::reflect::ReflectError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << "line \"" << console::ToUtf8(line) << "\" raised a foreign failure: " << e.what();
    }
  }
  EXPECT_GT(trees, 1000) << "the vocabulary should give many valid lines";
  EXPECT_GT(values, 300) << "and many lines that evaluate";
}

// Random characters, lone surrogates and NULs included: the scanner and parser give tokens and a
// tree or their own failure, and every failure text runs to its closing quote or bracket (a NUL
// inside would cut what() short).
TEST(ConsoleFuzz, RandomCharactersScanAndParseOrFailCleanly) {
  const std::u16string alphabet = std::u16string(u"@.:,=()[]'\" -_e1234567890abcxyz\t\r\n") + u'\0' + u"\u00A0\u3000\u4F60\xD800\xDC00";
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  console::Lexer lexer;
  console::SyntaxAnalyzer parser;
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::u16string line;
    for (int n = length(random); n > 0; --n) line += alphabet[pick(random)];
    try {
      console::LexerResult scan = lexer.Parse(line);
      ASSERT_EQ(scan.LastToken().type, console::TokenType::TK_EOF);
      parser.Analyze(scan);
    } catch (const console::CommandSystemException& e) {
      const std::string message = e.what();
      ASSERT_TRUE(message == "Input string is empty" || message.back() == '>' || message.back() == '"')
          << message << " for " << console::ToUtf8(line);
    }
  }
}

}  // namespace
}  // namespace console_test
