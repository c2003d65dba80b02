#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

struct EntityStats;

/// A countdown that fires at its first check and then once per `interval` seconds of ticks.
/// True when it fired in this step of `dt` seconds.
inline bool Countdown(float& timer, float interval, float dt) {
  const bool fired = timer <= 0;
  if (fired) timer = interval;
  timer -= dt;
  return fired;
}

/// Distance in 3D between two objects.
inline float ObjectDistance(const engine::GameObject& a, const engine::GameObject& b) {
  return (a.Position() - b.Position()).Length();
}

/// Sets x scale to 1 when `x` lies right of the object, -1 otherwise; y and z kept.
inline void FaceToward(engine::GameObject& object, float x) {
  object.transform().localScale.x = x - object.Position().x > 0 ? 1.0f : -1.0f;
}

/// Degrees between `normal` and straight up; 0 for a zero-length normal.
inline float AngleToUp(engine::Vec2 normal) {
  const float length = normal.Length();
  if (length == 0) return 0;
  return std::acos(std::clamp(normal.y / length, -1.0f, 1.0f)) * engine::kRadToDeg;
}

/// The unit vector from `from` to `to`; zero when they are closer than 0.00001.
inline engine::Vec2 DirectionTo(engine::Vec2 from, engine::Vec2 to) {
  const engine::Vec2 d = to - from;
  const float length = d.Length();
  return length < 0.00001f ? engine::Vec2{} : d / length;
}

/// The final stats of the object's Entity, or null without one.
const EntityStats* FinalStatsOf(const engine::GameObject& object);

}  // namespace game
