#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/physics/collision_matrix.h"
#include "engine/core/math.h"

namespace engine::physics {

/// Settings of one physics world, read from the physics settings asset.
struct PhysicsSettings {
  Vec2 gravity{0.0f, -9.81f};
  CollisionMatrix collisions;
  int velocityIterations = 8;
  int positionIterations = 3;
};

/// Maps a layer name to its index, or -1 when no layer has that name.
using LayerLookup = std::function<int(std::string_view)>;

/// Reads settings from JSON of the form
///   {"gravity": [0, -9.81], "ignoreCollisions": [["Entity", "Entity"], ...]}
/// (both keys optional). Returns nothing and sets `error` (naming the field) on bad input.
std::optional<PhysicsSettings> ParsePhysicsSettings(const nlohmann::ordered_json& json,
                                                    const LayerLookup& layers, std::string& error);

}  // namespace engine::physics
