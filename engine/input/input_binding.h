#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/input/input_control.h"

namespace engine::input {

/// The parts of a four-direction composite, in this order.
enum class CompositePart { Up = 0, Down = 1, Left = 2, Right = 3 };

/// One binding of an action: a control path, or a four-direction 2D composite whose parts each
/// list control paths (normalised: diagonals have length 1, opposite parts cancel).
struct InputBinding {
  /// The path as written, empty for a composite.
  std::string path;
  /// The composite's name ("WASD"), empty for a plain binding.
  std::string compositeName;
  /// The control schemes the binding belongs to; empty for none.
  std::vector<std::string> groups;
  /// The controls of a plain binding.
  std::vector<InputControl> controls;
  /// The controls of each composite part, indexed by CompositePart.
  std::array<std::vector<InputControl>, 4> parts;

  bool IsComposite() const { return !compositeName.empty(); }
  bool InGroup(const std::string& group) const;
};

}  // namespace engine::input
