#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::reflect {
struct ReadContext;
}

namespace game {

struct PlaceholderType;

/// An authored expression checked when its record loads. A text without tokens is evaluated
/// there and its value kept; one with tokens is checked with each token standing for 1 and is
/// resolved against the context at every use.
class CompiledExpression {
 public:
  CompiledExpression() = default;

  /// Throws AssetError through `ctx` (which names the file and field) when the text does not evaluate.
  static CompiledExpression Compile(std::string_view text, const engine::reflect::ReadContext& ctx);

  /// The value of `text`, the text this was compiled from (an uncompiled expression, as records
  /// made in code have, evaluates the text each time). None (logged) when it does not evaluate.
  std::optional<float> Evaluate(std::string_view text, const PlaceholderType* context) const;

 private:
  std::optional<float> constant_;
};

}  // namespace game
