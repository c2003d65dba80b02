#pragma once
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
};

}  // namespace engine::render
