#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/render_component.h"
#include "engine/render/sprite.h"

namespace engine::render {

/// How one tile id looks.
struct TileAppearance {
  std::int32_t tile = 1;
  Sprite sprite;
};

/// Draws the Tilemap of its object: each layer in map order, each cell (x, y) as its tile's
/// sprite centred on (x + 0.5, y + 0.5) of the object's space (position and scale; the map
/// is not turned with the object). Only cells inside the camera's view are visited, so a
/// large map costs what is on screen: O(visible cells × layers). Tiles without an
/// appearance are not drawn.
class TileMapRenderer : public RenderComponent {
 public:
  std::vector<TileAppearance> tiles;
  std::int32_t sortingLayer = 0;
  std::int32_t orderInLayer = 0;
  engine::Color color{1, 1, 1, 1};

  void Draw(Renderer& renderer) override;
};

}  // namespace engine::render
