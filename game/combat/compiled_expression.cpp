/*
 * Checks authored expressions at load and evaluates them in use. Compile runs the text once with
 * tokens replaced by 1 and keeps the result only when no token was found. Evaluate returns that
 * constant, or else resolves the text through PlaceholderManager.
 */
#include "game/combat/compiled_expression.h"

#include "engine/expr/evaluator.h"
#include "engine/reflect/read_context.h"
#include "game/combat/placeholder_manager.h"

namespace game {

namespace {

// The text with every braced token replaced by 1, and whether it had any.
std::string WithTokensAsOne(std::string_view text, bool& hasTokens) {
  std::string out;
  out.reserve(text.size());
  hasTokens = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open + 1);
    // An opening brace with no closing one ends the scan and stays in the text. With both braces
    // present, "{a}*2+{b}" becomes "1*2+1".
    if (close == std::string_view::npos) break;
    out.append(text, pos, open - pos);
    out += '1';
    hasTokens = true;
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

CompiledExpression CompiledExpression::Compile(std::string_view text, const engine::reflect::ReadContext& ctx) {
  bool hasTokens = false;
  const auto r = engine::expr::Evaluate(WithTokensAsOne(text, hasTokens), PlaceholderManager::kLimits);
  if (!r.ok) ctx.Fail("expression \"" + std::string(text) + "\" does not evaluate: " + r.error);
  CompiledExpression out;
  // Fail throws, so a value read here comes from a text that evaluated.
  if (!hasTokens) out.constant_ = r.value.AsSingle();
  return out;
}

std::optional<float> CompiledExpression::Evaluate(std::string_view text, const PlaceholderType* context) const {
  if (constant_) return constant_;
  return PlaceholderManager::Expression(text, context);
}

}  // namespace game
