#pragma once
#include <stdexcept>
#include <string>

namespace engine::reflect {

/// A refusal of the reflection layer itself: a value of the wrong type for a member, a parameter
/// or an element, or a type that was never registered.
class ReflectError : public std::runtime_error {
 public:
  explicit ReflectError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine::reflect
