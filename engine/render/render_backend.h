#pragma once
#include <span>
#include <string>

#include "engine/render/color.h"
#include "engine/render/image.h"
#include "engine/core/math.h"

namespace engine::render {

/// A rectangle in output pixels, from the top-left corner.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

/// A texture made by a backend; 0 is none.
struct TextureId {
  int value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(TextureId, TextureId) = default;
};

/// How a texture is drawn.
struct TextureDraw {
  TextureId texture;
  const Rect* source = nullptr;  // pixels of the texture; null for all of it
  Rect target;                   // output pixels
  float angle = 0;               // degrees clockwise on screen, about the target's centre
  bool flipX = false;
  bool flipY = false;
  Color tint = Color::White();   // multiplies the texture's colour and alpha
  /// false copies the pixels as they are, alpha ignored: faster for opaque pictures.
  bool blend = true;
};

/// One corner of a drawn triangle.
struct Vertex {
  Vec2 position;                  // output pixels, from the top-left corner
  Color color = Color::White();   // multiplies the texture, or fills without one
  Vec2 uv;                        // 0 to 1 across the texture
};

/// How a texture is sampled when drawn at another size.
enum class ScaleMode { Nearest, Linear };

/// The window's display settings.
struct DisplaySettings {
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
  /// Vertical-sync count: 0 off, 1 or more on.
  int vSync = 0;
};

/// Where the renderer draws: a window (SdlRenderBackend) or nowhere (HeadlessRenderBackend).
/// Coordinates are output pixels from the top-left corner.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  /// Output size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  virtual void SetTitle(const std::string& title) = 0;
  /// Resizes the window and switches full screen; gives false when the system refuses.
  virtual bool SetDisplay(int width, int height, bool fullScreen) = 0;
  virtual bool SetVSync(int count) = 0;

  virtual void Clear(Color color) = 0;
  virtual void FillRect(const Rect& rect, Color color) = 0;
  virtual void DrawLine(Vec2 from, Vec2 to, Color color) = 0;
  virtual void DrawTexture(const TextureDraw& draw) = 0;
  /// Shows the frame; may block for vertical sync.
  virtual void Present() = 0;

  /// Makes a texture from an image; a null id on failure.
  virtual TextureId CreateTexture(const Image& image) = 0;
  virtual void DestroyTexture(TextureId texture) = 0;

  /// Copies the frame drawn so far; false when the backend keeps no pixels.
  virtual bool ReadPixels(Image& out) = 0;

  /// A texture the backend can draw into, which then draws like any other. Targets are opaque
  /// (no alpha), so blending into them and copying them stay on the fast paths. 0 x 0 makes
  /// one of the output's size that follows resizes and full-screen switches (its pixels are
  /// lost then). A null id on failure. Released with DestroyTexture.
  virtual TextureId CreateRenderTarget(int width, int height) = 0;
  /// Where later drawing goes: a render target, or the output for none; the clip is lifted.
  /// Gives false, and leaves drawing on the output, for an id that is not a live target.
  virtual bool SetRenderTarget(TextureId target) = 0;
  virtual void SetScaleMode(TextureId texture, ScaleMode mode) = 0;
  /// Limits drawing to `clip` (pixels of the current target); null lifts the limit.
  virtual void SetClipRect(const Rect* clip) = 0;
  /// Triangles of `vertices` by `indices` (three a triangle), textured or plain colour; blended
  /// by alpha, or with `blend` false copied as they are (faster). The caller checks the
  /// indices; a texture that is not live draws nothing.
  virtual void DrawGeometry(TextureId texture, std::span<const Vertex> vertices, std::span<const int> indices,
                            bool blend) = 0;
  /// The pixel size of a live texture; false for any other id.
  virtual bool TextureSize(TextureId texture, int& width, int& height) const = 0;
  /// Shows or hides the mouse cursor and confines it to the window or frees it. Cheap to call
  /// every step: a state it is already in changes nothing.
  virtual void SetCursor(bool visible, bool grabbed) = 0;
  /// Called at the start of every frame: render targets lost by a device reset are made
  /// again, and those of the output's size follow its size.
  virtual void BeginFrame() {}
};

}  // namespace engine::render
