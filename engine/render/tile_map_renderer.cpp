#include "engine/render/tile_map_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "engine/tilemap/tilemap.h"

namespace engine::render {

void TileMapRenderer::Draw(Renderer& renderer) {
  const auto* tilemap = gameObject().TryGet<tilemap::Tilemap>();
  if (!tilemap || tiles.empty()) return;
  const GameObject& object = gameObject();
  const Vec2 origin = object.Position().xy();
  const Vec3 lossy = object.LossyScale();
  const Vec2 scale{std::abs(lossy.x) > 1e-6f ? lossy.x : 1e-6f, std::abs(lossy.y) > 1e-6f ? lossy.y : 1e-6f};

  // The view's corners in cells of the map, one cell of margin for sprites that overhang.
  const Camera& camera = renderer.camera();
  const Vec2 a = camera.ScreenToWorldPoint({0, 0});
  const Vec2 b = camera.ScreenToWorldPoint({static_cast<float>(camera.pixelWidth()),
                                            static_cast<float>(camera.pixelHeight())});
  // A map scaled to nothing shows nothing; and cells are clamped into int range before the cast.
  if (!(std::fabs(scale.x) > 1e-6f) || !(std::fabs(scale.y) > 1e-6f)) return;
  const float x0 = (a.x - origin.x) / scale.x;
  const float x1 = (b.x - origin.x) / scale.x;
  const float y0 = (a.y - origin.y) / scale.y;
  const float y1 = (b.y - origin.y) / scale.y;
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return;
  auto cell = [](float v) { return static_cast<int>(std::clamp(std::floor(v), -1.0e9f, 1.0e9f)); };
  tilemap::CellRect view{{cell(std::min(x0, x1)) - 1, cell(std::min(y0, y1)) - 1},
                         {cell(std::max(x0, x1)) + 1, cell(std::max(y0, y1)) + 1}};

  SpriteDrawParams p;
  p.scale = {scale.x, scale.y};
  p.sortingLayer = sortingLayer;
  p.orderInLayer = orderInLayer;
  p.color = ToColor8(color);
  // The view limits the work; a layer's bounds cost a pass over its chunks, so they are only
  // worth reading when the camera sees a great many cells.
  const bool hugeView = std::int64_t(view.max.x - view.min.x + 1) * (view.max.y - view.min.y + 1) > (1 << 18);
  for (const auto& layer : tilemap->map.layers()) {
    if (layer->count() == 0) continue;
    tilemap::CellRect range = view;
    if (hugeView) {
      tilemap::CellRect bounds;
      layer->Bounds(bounds);
      range = {{std::max(bounds.min.x, view.min.x), std::max(bounds.min.y, view.min.y)},
               {std::min(bounds.max.x, view.max.x), std::min(bounds.max.y, view.max.y)}};
    }
    const TileAppearance* last = nullptr;
    for (int y = range.min.y; y <= range.max.y; ++y) {
      for (int x = range.min.x; x <= range.max.x; ++x) {
        const tilemap::TileId id = layer->Get({x, y});
        if (id == tilemap::kNoTile) continue;
        if (!last || last->tile != id) {
          const auto it = std::find_if(tiles.begin(), tiles.end(), [id](const TileAppearance& t) { return t.tile == id; });
          if (it == tiles.end()) continue;
          last = &*it;
        }
        p.position = {origin.x + (x + 0.5f) * scale.x, origin.y + (y + 0.5f) * scale.y};
        renderer.DrawSprite(last->sprite, p);
      }
    }
  }
}

}  // namespace engine::render
