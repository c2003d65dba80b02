#pragma once
#include <any>
#include <string>

#include "console/examples/my_class.h"

namespace console::examples {

/// The example commands, value parsers and variable of the console.
class CommandExample {
 public:
  /// Writes the value's text to the engine log, "null" for none.
  static void Print(std::any value);
  /// a + b, wrapping on overflow (2147483647 + 1 is -2147483648).
  static int Add(int a, int b);
  /// Writes the value's runtime type to the engine log ("System.Int32"), the void type for none.
  static void printType(std::any value);
  /// "(x, y)" or "x,y": every bracket at either end is dropped, then exactly two floats.
  static bool TryParseVector2(const std::string& input, std::any& data);
  /// "up", "down", "left", "right", "forward", "back", or three floats as for TryParseVector2.
  static bool TryParseVector3(const std::string& input, std::any& data);

  /// The current World's `myObj`, made when first used.
  static MyClass* myObject();
};

}  // namespace console::examples
