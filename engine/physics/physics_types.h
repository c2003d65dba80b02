#pragma once

namespace engine::reflect {
class Registry;
}

namespace engine::physics {

/// Registers the physics and tile map components, their enums and records with a World's type
/// registry, so templates can author them: Rigidbody2D, BoxCollider2D, CircleCollider2D,
/// CapsuleCollider2D, PolygonCollider2D, EdgeCollider2D, Tilemap, TilemapCollider2D,
/// PhysicsMaterial2D, RigidbodyType2D, TileLayerKind, TileLayerData, TileRun. Call once per
/// registry.
void RegisterPhysicsTypes(reflect::Registry& registry);

}  // namespace engine::physics
