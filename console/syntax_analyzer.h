#pragma once
#include "console/lexer_result.h"
#include "console/syntax_tree.h"

namespace console {

/// The parser: turns the tokens of one line into a syntax tree. Made once and reused; each
/// Analyze starts afresh. Main thread only.
///
/// Two rules beyond the grammar keep lines unambiguous: at the root, a token left after a complete
/// assignment is an error like any other stray token (`@a = 1 2` names the 2); and reading past the
/// last token yields the TK_EOF, so a line cut short always ends in a syntax error.
class SyntaxAnalyzer {
 public:
  /// Deepest nesting of expressions, calls and brackets a line may have; deeper lines are refused
  /// so that a pasted line cannot exhaust the stack.
  static constexpr int kMaxDepth = 200;

  /// Parses one line; throws CommandSyntaxException. O(number of tokens).
  SyntaxTree::Ptr Analyze(LexerResult result);

 private:
  bool HasMore() const { return index < lexerResult.tokens.size(); }
  const Token& CurrentToken() const;
  const Token& NextToken();
  bool Match(TokenType type);
  bool PeekMatch(TokenType type) const;
  bool MatchId(SyntaxTree::Ptr& node);
  std::u16string TextOf(const Token& token) const;

  SyntaxTree::Ptr NextExpr(bool isRoot);
  SyntaxTree::Ptr NextAccess();
  SyntaxTree::Ptr NextConverter();
  SyntaxTree::Ptr NextFactor();
  SyntaxTree::Ptr NextParameterList();
  SyntaxTree::Ptr NextParameterList_Command();
  [[noreturn]] void FailUnexpected(const Token& token) const;

  LexerResult lexerResult;
  std::size_t index = 0;
  bool __command_latch = false;
  int depth = 0;
};

}  // namespace console
