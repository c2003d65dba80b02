#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/net/value.h"

namespace game {

class IdNumbers;

/// Reads an event payload element by element, checking each type; the first mismatch is
/// kept as the reason, and every later read fails too.
class EventPayload {
 public:
  EventPayload(const engine::net::Value& payload, std::size_t expectedCount);

  bool ok() const { return error_.empty(); }
  /// Why the payload was refused: "element 2 is text, expected a number".
  const std::string& error() const { return error_; }

  std::string Text();
  /// A name as an IdNumbers reference: the id of its number in `names`, or its text.
  std::string Name(const IdNumbers& names);
  /// An entity's identity, sent as its text or as the id of the entity's network view: such a
  /// view's object's identity here, "" when no view here has the id or its object has none.
  std::string Identity();
  /// The identity of the object of view `viewId` here, "" when no view here has the id or its
  /// object has none.
  static std::string IdentityOfView(std::int32_t viewId);
  /// A finite number (32-bit int, float or double on the wire).
  float Number();
  std::int32_t Integer();
  bool Flag();
  engine::Vec2 Vector2();
  /// A finite 3D vector; a 2D one reads with z = 0.
  engine::Vec3 Vector3();

 private:
  const engine::net::Value* Next(const char* expected);
  void Fail(const engine::net::Value* got, const char* expected);

  const engine::net::ValueArray* items_ = nullptr;
  std::size_t next_ = 0;
  std::string error_;
};

}  // namespace game
