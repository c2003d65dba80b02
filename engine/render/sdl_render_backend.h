#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine::render {

/// Options for opening the game window.
struct WindowOptions {
  std::string title = "Wrenfield";
  DisplaySettings display;
  /// Draw with SDL's software renderer (the image checks use it; it needs no GPU).
  bool software = false;
};

/// Draws into an SDL window through SDL_Renderer.
class SdlRenderBackend final : public RenderBackend {
 public:
  /// Opens the window; null, with SDL's reason in `error`, when no window opens.
  static std::unique_ptr<SdlRenderBackend> Create(const WindowOptions& options, std::string& error);
  ~SdlRenderBackend() override;

  int width() const override;
  int height() const override;
  void SetTitle(const std::string& title) override;
  bool SetDisplay(int width, int height, bool fullScreen) override;
  bool SetVSync(int count) override;
  void Clear(Color color) override;
  void FillRect(const Rect& rect, Color color) override;
  void DrawLine(Vec2 from, Vec2 to, Color color) override;
  void DrawTexture(const TextureDraw& draw) override;
  void Present() override;
  TextureId CreateTexture(const Image& image) override;
  void DestroyTexture(TextureId texture) override;
  bool ReadPixels(Image& out) override;
  TextureId CreateRenderTarget(int width, int height) override;
  bool SetRenderTarget(TextureId target) override;
  void SetScaleMode(TextureId texture, ScaleMode mode) override;
  void SetClipRect(const Rect* clip) override;
  void DrawGeometry(TextureId texture, std::span<const Vertex> vertices, std::span<const int> indices,
                    bool blend) override;
  bool TextureSize(TextureId texture, int& width, int& height) const override;
  void SetCursor(bool visible, bool grabbed) override;
  void BeginFrame() override;

  SDL_Window* window() const { return window_; }

 private:
  SdlRenderBackend() = default;
  struct Slot {
    SDL_Texture* texture = nullptr;  // null: the slot is free
    bool target = false;
    bool followsOutput = false;
    ScaleMode scaleMode = ScaleMode::Nearest;
  };
  SDL_Texture* Find(TextureId id) const;
  SDL_Texture* MakeTarget(const Slot& slot, int width, int height);
  TextureId Store(const Slot& slot);
  /// Makes the targets again: all of them, or only those of the output's size.
  void RemakeTargets(bool onlyFollowing);
  static int WatchEvents(void* backend, SDL_Event* event);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<Slot> textures_;  // id - 1 indexes
  std::vector<int> freeSlots_;
  std::vector<std::uint8_t> convertBuffer_;
  TextureId currentTarget_;
  bool targetsLost_ = false;  // set by the event watch, handled at the next frame
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  int cursorState_ = -1;  // visible + 2 * grabbed as last applied; -1 before the first
};

}  // namespace engine::render
