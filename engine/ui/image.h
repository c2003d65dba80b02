#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/sprite.h"

namespace engine::render {
class Camera;
class Renderer;
struct MeshDrawParams;
}  // namespace engine::render
namespace engine::reflect {
class Registry;
}

namespace engine::ui {

/// How an image covers its rect.
enum class ImageType {
  Simple,  // the sprite stretched over the rect
  Sliced,  // a 9-slice: borders keep their sprite pixels, edges and centre stretch
  Filled,  // the part `fillAmount` of the rect, horizontally, vertically or radially
};

/// What an image draws.
enum class ImageMaterial {
  None,                  // its sprite
  BackdropBlur,          // in place of the sprite, what was drawn before it blurred, in the rect
  BackdropBlurFullScreen,  // the same over the whole screen
};

/// A sprite on a canvas, over its node's rect (the object needs a RectTransform). Box and
/// triangle shapes fill flat, a circle shape is a disc in the rect's smaller side, an image
/// sprite shows its PNG region. The mesh is built in rect-local canvas units (y up) when the
/// layout or a setter changed it, or after MarkMeshDirty, and reused otherwise.
class Image : public Component {
 public:
  /// Counted by the canvas's pointer tests only when set.
  bool hitTarget = true;

  const render::Sprite& sprite() const { return sprite_; }
  void SetSprite(const render::Sprite& sprite);
  /// Tint over the sprite's own colour.
  Color color() const { return color_; }
  void SetColor(Color color);
  /// A second tint over the colour, kept apart so that a control's state colours leave the
  /// authored colour as it is. White by default; not saved.
  Color tint() const { return tint_; }
  void SetTint(Color tint);
  ImageType type() const { return type_; }
  void SetType(ImageType type);
  /// Keeps a PNG sprite's proportions, centred in the rect (simple and filled images).
  bool keepAspect() const { return keepAspect_; }
  void SetKeepAspect(bool keep);
  /// Sliced images: the borders in sprite (texture) pixels.
  const render::SliceBorders& borders() const { return borders_; }
  void SetBorders(const render::SliceBorders& borders);
  /// Filled images.
  render::FillMethod fillMethod() const { return fillMethod_; }
  render::FillOrigin fillOrigin() const { return fillOrigin_; }
  bool fillClockwise() const { return fillClockwise_; }
  float fillAmount() const { return fillAmount_; }
  void SetFill(render::FillMethod method, render::FillOrigin origin, bool clockwise);
  /// Clamped to 0..1; NaN reads as 0.
  void SetFillAmount(float amount);

  /// Switchable at run time. A blur is blended over what lies under it by the colour's alpha.
  ImageMaterial material = ImageMaterial::None;
  /// Blur passes (1 to 8): more spreads it wider.
  float blurStrength = 4;

  /// Rebuild the mesh before the next draw.
  void MarkMeshDirty() { meshDirty_ = true; }
  /// The mesh as last built (empty before the first draw or RebuildMesh).
  const render::Mesh& mesh() const { return mesh_; }
  /// Builds the mesh now when it is out of date. `renderer` gives PNG sizes; without one a
  /// PNG sprite is measured as its region (sliced images then need a region).
  void RebuildMesh(render::Renderer* renderer);

  /// Whether a screen point (pixels from the bottom-left) hits this image; `camera` serves
  /// world canvases. Default: inside the rect.
  virtual bool HitTest(Vec2 screen, const render::Camera* camera) const;

  /// Submits the mesh (or the blur), placed by the object's transform; `screenHeight` flips
  /// overlay canvases to the renderer's top-left pixels. A blur on a world canvas covers the
  /// rect's box on screen and sorts with the screen items.
  void Draw(render::Renderer& renderer, const render::MeshDrawParams& params, float screenHeight);

  static void Register(reflect::Registry& registry);

 protected:
  /// Fills `mesh` (empty on entry) in rect-local units with 8-bit colours and UVs inside the
  /// sprite's texture region.
  virtual void BuildMesh(render::Mesh& mesh);
  /// Colour of the vertices: the sprite's colour times the colour and the tint.
  render::Color VertexColor() const;
  /// The rect the sprite covers: the node's rect, narrowed to the picture's proportions when
  /// keepAspect asks.
  render::Rect SpriteRect() const;

 private:
  /// The PNG's texture and size when the sprite is an image and loads; null texture otherwise.
  void ResolveTexture(render::Renderer* renderer);
  /// The box around the rect in output pixels from the top-left.
  render::Rect ScreenBox(render::Renderer& renderer, bool screen, float screenHeight) const;
  /// The region of the picture as fractions of the texture.
  render::Rect UvRect() const;

  render::Sprite sprite_;
  Color color_{1, 1, 1, 1};
  Color tint_{1, 1, 1, 1};
  ImageType type_ = ImageType::Simple;
  bool keepAspect_ = false;
  render::SliceBorders borders_;
  render::FillMethod fillMethod_ = render::FillMethod::Horizontal;
  render::FillOrigin fillOrigin_ = render::FillOrigin::Left;
  bool fillClockwise_ = true;
  float fillAmount_ = 1;

  bool meshDirty_ = true;
  std::uint64_t builtVersion_ = 0;
  render::Mesh mesh_;
  render::Mesh placed_;  // this frame's copy in output space, kept to reuse its storage
  render::TextureId texture_;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
};

}  // namespace engine::ui
