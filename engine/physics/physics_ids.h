#pragma once
#include <cstdint>

namespace engine::physics {

/// A body of a PhysicsWorld: slot index plus generation, so a stale id reads as gone.
struct BodyId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(BodyId, BodyId) = default;
};

/// A collider of a PhysicsWorld, like BodyId.
struct ColliderId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(ColliderId, ColliderId) = default;
};

}  // namespace engine::physics
