/*
 * Binds C++ members to the string names used in the type registry, in one pass with no state kept
 * here. Names are given as literals, so renaming a member leaves its registered name unchanged.
 * Enums and records come before the components, and Collider2D before the colliders that name it
 * as their base.
 */
#include "engine/physics/physics_types.h"

#include "engine/physics/box_collider_2d.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/edge_collider_2d.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/reflect/registry.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"

namespace engine::physics {

void RegisterPhysicsTypes(reflect::Registry& r) {
  r.Enum<BodyType>("RigidbodyType2D", {{"Dynamic", BodyType::Dynamic},
                                       {"Kinematic", BodyType::Kinematic},
                                       {"Static", BodyType::Static}});
  r.Record<PhysicsMaterial>("PhysicsMaterial2D")
      .Field("friction", &PhysicsMaterial::friction)
      .Field("bounciness", &PhysicsMaterial::bounciness);
  // In PhysicsWorld, a mass of zero or less keeps the mass computed from fixture densities, and a
  // queryOnly body stays disabled in Box2D, so gravity and drag never move it.
  r.Component<Rigidbody2D>("Rigidbody2D")
      .Field("bodyType", &Rigidbody2D::bodyType)
      .Field("mass", &Rigidbody2D::mass)
      .Field("gravityScale", &Rigidbody2D::gravityScale)
      .Field("linearDrag", &Rigidbody2D::linearDrag)
      .Field("fixedRotation", &Rigidbody2D::fixedRotation)
      .Field("continuous", &Rigidbody2D::continuous)
      .Field("queryOnly", &Rigidbody2D::queryOnly);
  // Shared collider fields are listed once here; derived colliders refer to them through Base and
  // add just their own geometry.
  r.Component<Collider2D>("Collider2D")
      .Field("offset", &Collider2D::offset)
      .Field("isTrigger", &Collider2D::isTrigger)
      .Field("sharedMaterial", &Collider2D::sharedMaterial)
      .Field("excludeLayers", &Collider2D::excludeLayers);
  r.Component<BoxCollider2D>("BoxCollider2D").Base<Collider2D>().Field("size", &BoxCollider2D::size);
  r.Component<CircleCollider2D>("CircleCollider2D")
      .Base<Collider2D>()
      .Field("radius", &CircleCollider2D::radius);
  r.Component<CapsuleCollider2D>("CapsuleCollider2D")
      .Base<Collider2D>()
      .Field("size", &CapsuleCollider2D::size);
  // Registration does not check the points. BuildShapes rejects a PolygonShape with fewer than
  // three points, more than b2_maxPolygonVertices, or almost no area.
  r.Component<PolygonCollider2D>("PolygonCollider2D")
      .Base<Collider2D>()
      .Field("points", &PolygonCollider2D::points);
  // An EdgeShape is an open chain: four points give three segments, and the last is not joined to
  // the first.
  r.Component<EdgeCollider2D>("EdgeCollider2D")
      .Base<Collider2D>()
      .Field("points", &EdgeCollider2D::points);
  r.Enum<tilemap::TileLayerKind>("TileLayerKind", {{"Decoration", tilemap::TileLayerKind::Decoration},
                                                   {"Solid", tilemap::TileLayerKind::Solid},
                                                   {"Platform", tilemap::TileLayerKind::Platform}});
  r.Record<tilemap::TileRun>("TileRun")
      .Field("x", &tilemap::TileRun::x)
      .Field("y", &tilemap::TileRun::y)
      .Field("length", &tilemap::TileRun::length)
      .Field("tile", &tilemap::TileRun::tile);
  r.Record<tilemap::TileLayerData>("TileLayerData")
      .Field("name", &tilemap::TileLayerData::name)
      .Field("kind", &tilemap::TileLayerData::kind)
      .Field("runs", &tilemap::TileLayerData::runs);
  r.Component<tilemap::Tilemap>("Tilemap").Field("layers", &tilemap::Tilemap::layers);
  // Adds no fields of its own, so only the Collider2D ones are registered.
  r.Component<tilemap::TilemapCollider2D>("TilemapCollider2D").Base<Collider2D>();
}

}  // namespace engine::physics
