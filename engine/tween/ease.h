#pragma once

namespace engine {

/// The shape of a tween's progress: maps the linear time fraction t in [0, 1] to the value
/// fraction. Every ease gives 0 at 0 and 1 at 1.
enum class Ease {
  Linear,
  InQuad,     ///< t²: starts slow
  OutQuad,    ///< 1 - (1 - t)²: ends slow
  InOutQuad,  ///< slow at both ends, half way at 0.5
  OutExpo,    ///< 1 - 2^(-10 t): most of the way in the first fifth; exactly 1 at 1
};

/// The ease of a tween that names none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The value fraction of `ease` at time fraction `t` (clamped to [0, 1]).
float Evaluate(Ease ease, float t);

}  // namespace engine
