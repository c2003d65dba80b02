#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "engine/render/render_component.h"
#include "engine/render/renderer.h"

namespace engine {
class World;
}
namespace engine::reflect {
class Registry;
}

namespace engine::ui {

class RectTransform;
struct NodePose;

/// How a canvas is shown: over the world in screen pixels, or as an object of the world.
enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

/// The root of a UI tree (its object needs a RectTransform). An overlay canvas covers the screen
/// in canvas units (scaled by a CanvasScaler on the same object, else 1 unit a pixel), draws after
/// the world, overlay canvases by `sortOrder` and then the order they were enabled. A world
/// canvas keeps its own rect size and transform and draws through the main camera among sprites
/// by `sortingLayer` and `orderInLayer`. Inside a canvas nodes draw in tree order (a node's images,
/// then its labels): parent first, children in sibling order, all under the canvas's sort key.
/// Inactive nodes are not drawn;
/// a node scaled to 0 on an axis is not drawn (nor its subtree) but keeps its layout slot. A node
/// with a ClipRect limits its subtree's drawing to its rect.
class Canvas : public render::RenderComponent {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  /// Overlay canvases: lower draws first. -32768 to 32767.
  std::int32_t sortOrder = 0;
  /// World canvases: the sprite sort key.
  std::int32_t sortingLayer = 0;
  std::int32_t orderInLayer = 0;
  /// The control the first Navigate selects while nothing is selected.
  Handle<GameObject> initialSelection;

  /// Lays out at the next LateUpdate or draw, whichever comes first.
  void MarkDirty() { dirty_ = true; }
  bool dirty() const { return dirty_; }
  /// Lays the whole tree out now, dirty or not.
  void ForceRebuild();
  /// Lays out when marked dirty or the screen size or scale factor changed since; else O(1).
  void RebuildIfDirty();
  /// Counts layouts; a graphic rebuilds its mesh when this moved since it last built.
  std::uint64_t layoutVersion() const { return layoutVersion_; }

  /// Output pixels (the render service's backend; 1280 x 720 without one, as headless runs are).
  static Vec2 ScreenSize(World& world);
  /// Canvas units to pixels on an overlay canvas: its scaler's factor, else 1.
  float scaleFactor() const;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override { RebuildIfDirty(); }
  void Draw(render::Renderer& renderer) override;

  static void Register(reflect::Registry& registry);

 private:

  struct DrawPass {
    render::Renderer& renderer;
    const render::MeshDrawParams& params;
    float screenHeight;
  };
  /// Draws `node` at `pose` and its subtree, inside `clip` (output pixels; null for none).
  void DrawNode(GameObject& node, const NodePose& pose, const render::Rect* clip, DrawPass& pass);
  /// The bounding box in output pixels of `rect` (local to a node at `pose`).
  render::Rect OutputRect(const NodePose& pose, const render::Rect& rect, const render::Camera& camera,
                          float screenHeight) const;

  bool dirty_ = true;
  Vec2 laidOutScreen_;
  float laidOutScale_ = 0;
  std::uint64_t layoutVersion_ = 0;
};

/// Lays out the canvas that holds `node` now, dirty or not (a layout read in the same frame as the
/// change that moved it); nothing for a node on no canvas.
void ForceRebuild(GameObject& node);

}  // namespace engine::ui
