/*
 * Maps a tween's time fraction to its value fraction with one closed formula per ease.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutExpo:
      // The formula alone gives only 1 - 2^-10, about 0.999, at 1.
      return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
  }
  return t;
}

}  // namespace engine
