#pragma once
#include "engine/render/mesh.h"

namespace engine::render {

// The two screen distortions: a grid of cells over a sprite's rect whose corners move while
// their uvs stay, so the picture under them bends.

/// Cells across and down the grid.
inline constexpr int kDistortionColumns = 32;
inline constexpr int kDistortionRows = 18;
/// The shock wave's ring: half its width, as a fraction of the rect's half size, per unit of
/// "_Size"; and how far a vertex on the ring moves out, as a fraction of that half width.
inline constexpr float kShockWaveRingWidth = 0.1f;
inline constexpr float kShockWaveStrength = 0.5f;
/// The collapse: "_a" at which the pull is strongest, and how far toward the centre it pulls
/// the centre's surroundings then (a fraction of the distance; the rect's edge moves half that).
inline constexpr float kCollapseStrongest = 4;
inline constexpr float kCollapsePull = 0.6f;

/// The shock wave over `rect` (output pixels), sampling a copy of a `width` x `height` frame
/// at the undisplaced points. `distance` is the ring's place (0 the centre, 1 the rect's edge)
/// and `size` widens it. Only cells with a moved corner are made. False, with `out` empty,
/// when nothing moves: a negative or NaN distance, a size that is not positive.
bool ShockWaveMesh(const Rect& rect, float distance, float size, int width, int height, Mesh& out);

/// The collapse over `rect`, its uvs spanning the whole texture: corners pulled toward the
/// centre by `amount` ("_a": 0 none, kCollapseStrongest and beyond strongest). False, with
/// `out` empty, for a negative or NaN amount.
bool CollapseMesh(const Rect& rect, float amount, Mesh& out);

}  // namespace engine::render
