#pragma once
#include "engine/render/mesh.h"

namespace engine::render {

// Meshes the canvas UI draws with. Positions are output pixels from the top-left corner;
// uv rectangles are fractions of the texture (0 to 1).

/// How a filled quad grows with its amount.
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// Where the fill starts: Left/Right for horizontal, Bottom/Top for vertical, and the edge the
/// first radial sweep points at for radial-360.
enum class FillOrigin { Left, Right, Bottom, Top };

/// The part `amount` (0 to 1; anything else clamps, NaN is 0) of `rect` that a bar or a
/// cooldown shows. Radial-360 sweeps from the centre, clockwise on screen when `clockwise`.
Mesh FilledQuad(const Rect& rect, FillMethod method, FillOrigin origin, float amount, bool clockwise, Color color,
                const Rect& uv = {0, 0, 1, 1});

/// Borders of a 9-slice in texture pixels.
struct SliceBorders {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
};

/// A 9-slice of a `textureWidth` x `textureHeight` texture over `rect`: the corners keep their
/// pixel size, the edges stretch along, the centre both ways. A rect narrower than its borders
/// shrinks them in proportion.
Mesh NineSlice(const Rect& rect, int textureWidth, int textureHeight, const SliceBorders& borders, Color color);

/// Covers the `width` x `height` output except a circle of `diameter` pixels at `center`;
/// a diameter of 0 or less covers everything. `segments` edges round the hole.
Mesh ScreenCoverWithHole(int width, int height, Vec2 center, float diameter, Color color, int segments = 64);

/// A circle of `segments` slices at `center`, the first `showPercent` of the turn (from +x,
/// counter-clockwise on screen) in `color` and the rest in `grey`; vertex 0 is the centre,
/// greyer as less is shown, and triangle j is (j, 0, j + 1). `uv` maps the circle's bounding
/// square; a zero rect gives every vertex uv (0, 0).
Mesh CircleFan(Vec2 center, float radius, int segments, float showPercent, Color color, Color grey,
               const Rect& uv = {});

}  // namespace engine::render
