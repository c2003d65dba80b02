/*
 * Builds a syntax tree from lexer tokens by recursive descent. Analyze resets the shared state and
 * calls NextExpr, which descends through NextAccess and NextConverter to NextFactor; parentheses,
 * brackets, arguments and assigned values lead back to NextExpr. The position in the token list
 * moves forward only, so no rule can back out of a token it has consumed. The command latch
 * decides whether a bare word starts a command or is an argument.
 */
#include "console/syntax_analyzer.h"

#include "console/command_system_exception.h"
#include "console/lexer.h"
#include "console/messages.h"
#include "console/unicode.h"

namespace console {
namespace {

using Code = SyntaxTreeCode;

SyntaxTree::Ptr Leaf(Code code, std::u16string data) { return std::make_unique<SyntaxTree>(code, std::move(data)); }

// Restores a flag or counter when a rule is left, also by a failure.
template <class T>
class Restore {
 public:
  // saved_ takes the old value before the body overwrites the slot, so nested guards on the same
  // slot unwind in order.
  Restore(T& slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~Restore() { slot_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& slot_;
  T saved_;
};

}  // namespace

SyntaxTree::Ptr SyntaxAnalyzer::Analyze(LexerResult result) {
  lexerResult = std::move(result);
  index = 0;
  __command_latch = false;
  depth = 0;
  if (lexerResult.tokens.empty() || lexerResult.tokens.back().type != TokenType::TK_EOF) {
    // Only a hand-built result can lack its end; treat it as an empty line.
    lexerResult.tokens.push_back(Token{TokenType::TK_EOF, -1, static_cast<int>(lexerResult.source.size()),
                                       static_cast<int>(lexerResult.source.size()) + 1});
  }
  return NextExpr(true);
}

// Past the end this yields the last token, which Analyze makes sure is TK_EOF, so error paths
// still have a token to quote.
const Token& SyntaxAnalyzer::CurrentToken() const {
  return HasMore() ? lexerResult.tokens[index] : lexerResult.tokens.back();
}

const Token& SyntaxAnalyzer::NextToken() {
  const Token& token = CurrentToken();
  if (HasMore()) ++index;
  return token;
}

bool SyntaxAnalyzer::Match(TokenType type) {
  if (!PeekMatch(type)) return false;
  ++index;
  return true;
}

bool SyntaxAnalyzer::PeekMatch(TokenType type) const { return HasMore() && lexerResult.tokens[index].type == type; }

bool SyntaxAnalyzer::MatchId(SyntaxTree::Ptr& node) {
  if (!PeekMatch(TokenType::TK_INPUT)) return false;
  std::u16string text = TextOf(CurrentToken());
  // A word that is no identifier is left unconsumed, so the caller's message can include it.
  if (!Lexer::IsId(text)) return false;
  ++index;
  node = Leaf(Code::FACTOR_ID, std::move(text));
  return true;
}

std::u16string SyntaxAnalyzer::TextOf(const Token& token) const { return std::u16string(lexerResult.TextOf(token)); }

void SyntaxAnalyzer::FailUnexpected(const Token& token) const {
  throw CommandSyntaxException(Message(messages::kUnexpectedTokenNamed, TokenTypeName(token.type),
                                       ToUtf8(lexerResult.NearInfo(token, 7))));
}

SyntaxTree::Ptr SyntaxAnalyzer::NextExpr(bool isRoot) {
  // Every recursion in the grammar passes through here, so this one counter limits nesting of all
  // kinds; dot and index chains loop in NextAccess and do not add to it.
  Restore<int> nesting(depth, depth + 1);
  if (depth > kMaxDepth) {
    throw CommandSyntaxException(Message(messages::kNestedTooDeep, ToUtf8(lexerResult.NearInfo(CurrentToken(), 7))));
  }
  SyntaxTree::Ptr left = NextAccess();
  if (!HasMore() || CurrentToken().type == TokenType::TK_EOF) return left;
  if (Match(TokenType::TK_ASSIGN)) {
    // The recursion makes assignment right-associative: @a = @b = 1 becomes OP_ASSIGN(@a,
    // OP_ASSIGN(@b, 1)).
    SyntaxTree::Ptr right = NextExpr(false);
    SyntaxTree::Ptr result;
    if (left->opcode == Code::OP_INDEX || left->opcode == Code::OP_DOT) {
      // The access node is rebuilt as a store with the same two children.
      std::vector<SyntaxTree::Ptr> children = std::move(left->children);
      // The value becomes the third child: @p.x = 5 turns OP_DOT(@p, x) into OP_SET_FIELD(@p, x,
      // 5).
      children.push_back(std::move(right));
      const Code code = left->opcode == Code::OP_INDEX ? Code::OP_SET_ELEMENT : Code::OP_SET_FIELD;
      result = std::make_unique<SyntaxTree>(code, u"", std::move(children));
    } else {
      result = std::make_unique<SyntaxTree>(Code::OP_ASSIGN, u"", std::move(left), std::move(right));
    }
    if (isRoot && HasMore() && CurrentToken().type != TokenType::TK_EOF) FailUnexpected(CurrentToken());
    return result;
  }
  // Only the root insists on the end of the line; a nested expression leaves the next token, such
  // as a comma or a closing bracket, to its caller.
  if (isRoot) FailUnexpected(CurrentToken());
  return left;
}

SyntaxTree::Ptr SyntaxAnalyzer::NextAccess() {
  SyntaxTree::Ptr node = NextConverter();
  while (HasMore()) {
    const int leftBound = CurrentToken().startIdx;
    if (Match(TokenType::TK_DOT)) {
      SyntaxTree::Ptr id;
      if (!MatchId(id)) {
        throw CommandSyntaxException(
            Message(messages::kUnexpectedToken, ToUtf8(lexerResult.NearInfo(leftBound, CurrentToken().endIdx))));
      }
      // Wrapping the node built so far makes chains left-associative: @a.b[0] becomes
      // OP_INDEX(OP_DOT(@a, b), 0).
      node = std::make_unique<SyntaxTree>(Code::OP_DOT, u"", std::move(node), std::move(id));
      if (Match(TokenType::TK_L_PAREN)) {
        node = std::make_unique<SyntaxTree>(Code::OP_CALL, u"", std::move(node), NextParameterList());
      }
    } else if (Match(TokenType::TK_L_BRACKET)) {
      SyntaxTree::Ptr key = NextExpr(false);
      if (!Match(TokenType::TK_R_BRACKET)) {
        throw CommandSyntaxException(
            Message(messages::kMissingBracket, ToUtf8(lexerResult.NearInfo(leftBound, CurrentToken().endIdx))));
      }
      node = std::make_unique<SyntaxTree>(Code::OP_INDEX, u"", std::move(node), std::move(key));
    } else {
      break;
    }
  }
  return node;
}

// A conversion binds tighter than a dot or an index, so an access after the alias applies to the
// converted value.
SyntaxTree::Ptr SyntaxAnalyzer::NextConverter() {
  SyntaxTree::Ptr factor = NextFactor();
  if (!Match(TokenType::TK_COLON)) return factor;
  const Token& alias = NextToken();
  if (alias.type != TokenType::TK_INPUT && alias.type != TokenType::TK_STRING) {
    throw CommandSyntaxException(Message(messages::kUnexpectedToken, ToUtf8(lexerResult.NearInfo(alias, 7))));
  }
  return std::make_unique<SyntaxTree>(Code::OP_CVT, u"", std::move(factor),
                                            Leaf(Code::FACTOR_INPUT, TextOf(alias)));
}

SyntaxTree::Ptr SyntaxAnalyzer::NextFactor() {
  const Token& token = NextToken();
  switch (token.type) {
    case TokenType::TK_VAR: return Leaf(Code::OP_LOADVAR, TextOf(token));
    case TokenType::TK_INPUT: {
      SyntaxTree::Ptr word = Leaf(Code::FACTOR_INPUT, TextOf(token));
      if (Match(TokenType::TK_L_PAREN)) {
        return std::make_unique<SyntaxTree>(Code::OP_CALL, u"", std::move(word), NextParameterList());
      }
      // Outside an argument list the word starts a command that takes the rest of the line: echo a
      // b becomes OP_CALL(echo, [a, b]). The latch keeps a and b from starting commands
      // themselves.
      if (__command_latch) return word;
      return std::make_unique<SyntaxTree>(Code::OP_CALL, u"", std::move(word), NextParameterList_Command());
    }
    case TokenType::TK_STRING: return Leaf(Code::FACTOR_STRING, TextOf(token));
    case TokenType::TK_INT: return Leaf(Code::FACTOR_INT, TextOf(token));
    case TokenType::TK_FLOAT: return Leaf(Code::FACTOR_FLOAT, TextOf(token));
    case TokenType::TK_TRUE: return Leaf(Code::FACTOR_TRUE, u"true");
    case TokenType::TK_FALSE: return Leaf(Code::FACTOR_FALSE, u"false");
    case TokenType::TK_NULL: return Leaf(Code::FACTOR_NULL, u"null");
    case TokenType::TK_L_PAREN: {
      const Token open = token;
      SyntaxTree::Ptr inner = NextExpr(false);
      // The message quotes the text at the opening parenthesis, not at the place where the closing
      // one was expected.
      if (!Match(TokenType::TK_R_PAREN)) {
        throw CommandSyntaxException(Message(messages::kMissingParen, ToUtf8(lexerResult.NearInfo(open, 7))));
      }
      return inner;
    }
    // FailUnexpected always throws, so no path reaches the end of the function without a value.
    default: FailUnexpected(token);
  }
}

SyntaxTree::Ptr SyntaxAnalyzer::NextParameterList() {
  std::vector<SyntaxTree::Ptr> arguments;
  if (Match(TokenType::TK_R_PAREN)) return std::make_unique<SyntaxTree>(Code::FACTOR_PARAMS, u"", std::move(arguments));
  Restore<bool> latch(__command_latch, true);
  while (HasMore()) {
    arguments.push_back(NextExpr(false));
    if (Match(TokenType::TK_R_PAREN)) break;
    // The comma is optional, so f(1 2) equals f(1, 2). A list cut off by the end of the line fails
    // when NextFactor meets TK_EOF.
    Match(TokenType::TK_COMMA);
  }
  return std::make_unique<SyntaxTree>(Code::FACTOR_PARAMS, u"", std::move(arguments));
}

SyntaxTree::Ptr SyntaxAnalyzer::NextParameterList_Command() {
  std::vector<SyntaxTree::Ptr> arguments;
  Restore<bool> latch(__command_latch, true);
  while (HasMore()) {
    // This consumes TK_EOF and leaves no tokens, which is why the calling rules test HasMore() on
    // the way back.
    if (Match(TokenType::TK_EOF)) break;
    arguments.push_back(NextExpr(false));
  }
  return std::make_unique<SyntaxTree>(Code::FACTOR_PARAMS, u"", std::move(arguments));
}

}  // namespace console
