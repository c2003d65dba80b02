#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_ids.h"

namespace engine::physics {

class PhysicsService;
class Rigidbody2D;

/// Base of the collider components. A collider joins the Rigidbody2D on its object or an
/// ancestor; without one it is a static collider with a body of its own. It sits on its
/// object's layer, scaled by the object's scale (a negative x scale mirrors its offset).
class Collider2D : public Component {
 public:
  // Authored; the setters below apply at once, direct changes before the next step.
  Vec2 offset;
  bool isTrigger = false;
  PhysicsMaterial sharedMaterial;
  /// Layers this collider never touches, on top of the collision matrix.
  LayerMask excludeLayers = 0;

  void SetTrigger(bool trigger);
  /// Takes effect at once, also on contacts that already touch.
  void SetMaterial(const PhysicsMaterial& material);
  void SetExcludeLayers(LayerMask layers);
  void SetOffset(Vec2 offset);

  /// The body this collider moves with, or null for a static collider. O(1).
  Rigidbody2D* attachedRigidbody() const;
  /// The collider's point nearest to `point` (the point itself when inside).
  Vec2 ClosestPoint(Vec2 point) const;
  /// Whether a world point lies inside.
  bool OverlapPoint(Vec2 point) const;
  /// The world-side pieces (several for a tile map); empty while not in the world (a disabled
  /// collider may keep parked pieces, which touch nothing and are found by no query).
  const std::vector<ColliderId>& colliderIds() const { return parts_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  /// One piece of geometry put in the world for this component.
  struct Part {
    ColliderShape shape;
    /// Engine layer; -1 takes the object's layer.
    int layer = -1;
  };
  /// The component's geometry, in its object's local units (before scale).
  virtual void BuildParts(std::vector<Part>& out) const = 0;
  /// Called before each step; true asks for the geometry to be built again.
  virtual bool GeometryChanged() { return false; }
  /// Builds the geometry again now (size edits).
  void Rebuild();

 private:
  friend class PhysicsService;
  friend class Rigidbody2D;

  BodyId body_;
  bool ownBody_ = false;
  // The Rigidbody2D whose body this collider joined, kept at attaching so that reading it
  // each step walks no parents.
  Handle<Rigidbody2D> bodyOwner_;
  std::vector<ColliderId> parts_;
  std::vector<int> partLayers_;
  // The placement last given to the world, to see what code changed since.
  Vec2 placedOffset_, placedScale_;
  int placedObjectLayer_ = -1;
  bool placedTrigger_ = false;
  PhysicsMaterial placedMaterial_;
  LayerMask placedExclude_ = 0;
  Vec2 ownPosition_;
  float ownRotation_ = 0;
  bool registered_ = false;
  // Its slot in PhysicsService's collider list while registered.
  std::size_t registryIndex_ = 0;
  // Disabled, with its pieces kept out of the world for the next enable (see PhysicsService::Park).
  bool parked_ = false;
};

}  // namespace engine::physics
