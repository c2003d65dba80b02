#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/expr/evaluator.h"
#include "game/combat/placeholder_type.h"

namespace game {

class Entity;
struct BuffInfo;

/// Authored texts with braced tokens ("{entity.attack}", "{buff.stack}") resolved against a
/// context, evaluated as typed arithmetic (`Expression`) or with their "<expression>" blocks
/// replaced by values (`ExpressionText`). The manager holds nothing; every operation is static.
/// A text that does not evaluate is a data error: it is logged and the caller gets none, so the
/// operation that asked stops.
class PlaceholderManager : public engine::Component {
 public:
  /// Bounds on an evaluated text (tokens resolved); peer-sent texts go through the same bounds.
  static constexpr engine::expr::Limits kLimits{.maxLength = 1024, .maxDepth = 32};

  /// The text with every token resolved; tokens without a value stay in braces.
  static std::string ResolvePlaceholders(std::string_view text, const PlaceholderType* context = nullptr);
  /// The resolved text evaluated and converted to a 32-bit float; none (logged) on failure.
  static std::optional<float> Expression(std::string_view expression, const PlaceholderType* context = nullptr);
  /// Tokens resolved, then each "<expression>...</expression>" block on one line replaced by
  /// its value: truncated to an integer with `isInteger`, else the float widened to double and
  /// written with 15 significant digits. None (logged) when a block does not evaluate.
  static std::optional<std::string> ExpressionText(std::string_view expression, const PlaceholderType* context = nullptr,
                                                   bool isInteger = false);
  /// The text of one entity token (without braces), or the token put back in braces.
  static std::string GetEntityPlaceholders(std::string_view placeholder, const Entity& entity);
  /// The text of one buff token, or the token put back in braces.
  static std::string GetBuffPlaceholders(std::string_view placeholder, const BuffInfo& buffInfo);
};

}  // namespace game
