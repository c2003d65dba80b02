/*
 * Copies the authored runs into the live map, layer by layer in listed order; where runs of a
 * layer overlap, the later one wins.
 */
#include "engine/tilemap/tilemap.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine::tilemap {

void Tilemap::Awake() {
  for (const TileLayerData& data : layers) {
    map.AddLayer(data.name, data.kind);
    for (std::size_t i = 0; i < data.runs.size(); ++i) {
      const TileRun& run = data.runs[i];
      if (run.length < 1 || run.tile == kNoTile) {
        LogError("[tilemap] {}: layers \"{}\" runs[{}]: needs a length of 1 or more and a tile",
                 gameObject().Path(), data.name, i);
        continue;
      }
      // BoxFill takes inclusive corners, hence the - 1: x = 5 with length 3 fills 5..7.
      map.BoxFill(data.name, {run.x, run.y}, {run.x + run.length - 1, run.y}, run.tile);
    }
  }
}

}  // namespace engine::tilemap
