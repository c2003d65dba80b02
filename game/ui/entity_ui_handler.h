#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::render {
class SpriteRenderer;
}

namespace game {

class Entity;

/// The bar over an entity, on the entity's child object "UI". It draws with the sprite renderer
/// of its own object, if any, as a plain bar whose width follows the health.
class EntityUIHandler : public engine::Component {
 public:
  /// Seconds the bar of a non-player stays hidden; counts down every frame. 1 when the bar
  /// starts, and again whenever the entity is initialized or shown.
  float showTimer = 1;

  void Start() override;
  void Update() override;

  /// Whether the bar shows this frame.
  bool isShow() const { return isShow_; }

 private:
  bool isShow_ = false;
  // Found once and kept while they live on the object they were found on: the bar asks every
  // frame.
  engine::Handle<Entity> entity_;
  engine::Handle<engine::render::SpriteRenderer> bar_;
};

}  // namespace game
