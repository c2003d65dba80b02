#pragma once
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/render_backend.h"

namespace engine::ui {

/// A node's place in world space, carried down a tree walk so that each node costs O(1) rather
/// than the O(depth) of GameObject::Position: the engine's transform rules (position through the
/// parent's scale then rotation, rotations add, scales multiply per axis).
struct NodePose {
  Vec2 position;
  float rotation = 0;
  Vec2 scale{1, 1};
  float cos = 1, sin = 0;

  static NodePose Of(const GameObject& o) {
    const Vec3 p = o.Position();
    const Vec3 s = o.LossyScale();
    return Make({p.x, p.y}, o.Rotation(), {s.x, s.y});
  }
  static NodePose Make(Vec2 position, float rotation, Vec2 scale) {
    NodePose pose{position, rotation, scale};
    if (rotation != 0) {
      pose.cos = std::cos(rotation * kDegToRad);
      pose.sin = std::sin(rotation * kDegToRad);
    }
    return pose;
  }
  NodePose Child(const Transform& t) const {
    return Make(ToWorld({t.localPosition.x, t.localPosition.y}), rotation + t.localRotation,
                {scale.x * t.localScale.x, scale.y * t.localScale.y});
  }
  Vec2 ToWorld(Vec2 local) const {
    const Vec2 v{local.x * scale.x, local.y * scale.y};
    return position + Vec2{v.x * cos - v.y * sin, v.x * sin + v.y * cos};
  }
  /// Only for a pose of non-zero scale.
  Vec2 ToLocal(Vec2 world) const {
    const Vec2 d = world - position;
    const Vec2 r{d.x * cos + d.y * sin, -d.x * sin + d.y * cos};
    return {r.x / scale.x, r.y / scale.y};
  }
  /// The world corners of a local rect: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> Corners(const render::Rect& r) const {
    return {ToWorld({r.x, r.y}), ToWorld({r.x, r.y + r.h}), ToWorld({r.x + r.w, r.y + r.h}),
            ToWorld({r.x + r.w, r.y})};
  }
};

}  // namespace engine::ui
