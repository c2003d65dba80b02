#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace console::examples {

/// A scene component exposed as the console variable `player`, so that its members can be called
/// from the console: `@player.pos`, `@player.Jump(5)`.
class ExampleCmd : public engine::Component {
 public:
  /// Stores itself as the current World's `player`.
  void Start() override;

  engine::Vec3 pos() const;
  void SetPos(engine::Vec3 position);
  /// An upward impulse of `value` on the object's RigidBody3D, then a uniformly random rotation.
  /// Fails when the object has no RigidBody3D.
  void Jump(float value);

  /// The component that started last in the current World; null before that.
  static engine::Handle<ExampleCmd> GetInstance();
  static void SetInstance(engine::Handle<ExampleCmd> instance);
};

}  // namespace console::examples
