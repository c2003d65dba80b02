#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/render/renderer.h"

namespace engine {
class World;
namespace reflect {
class Registry;
}
}  // namespace engine

namespace engine::render {

class MainCamera;
class RenderComponent;
class TargetCamera;

/// The World's renderer: once per frame, after LateUpdate, draws every active render
/// component through the main camera. With a headless backend it does nothing at all.
class RenderService final : public Service {
 public:
  /// `headless` skips all drawing work (the backend then draws nothing anyway).
  RenderService(std::unique_ptr<RenderBackend> backend, std::filesystem::path assetsRoot, bool headless);

  Renderer& renderer() { return renderer_; }
  bool headless() const { return headless_; }

  /// Opens the font: `configuredPath` when it opens, else fontconfig's CJK sans-serif. Logs
  /// each failure; gives false when neither opens, and text then draws nothing. Headless
  /// too, so that labels measure their text.
  bool OpenFont(const std::string& configuredPath);
  /// Window size and full screen; logs and gives false when refused.
  bool ApplyDisplay(int width, int height, bool fullScreen);
  /// Vertical-sync count (0 off).
  bool ApplyVSync(int count);

  /// Frames per second the game's loop holds to (0 or less: as fast as it runs); 60 at start.
  /// A component sets it; the loop picks the change up before its next frame.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }

  /// Draws `text` (rich text) in `rect` (screen pixels from the bottom-left) over everything
  /// else, in the next drawn frame only; placed at the rect's point that the style's alignments
  /// name. Call it again every frame to keep it shown.
  void DrawTextNow(const Rect& rect, std::string text, const TextStyle& style);

  /// Keeps every frame so that WriteScreenshot can save the last one.
  void CaptureFrames() { renderer_.SetCapture(true); }
  /// Writes the last rendered frame as PNG; logs and gives false on failure.
  bool WriteScreenshot(const std::filesystem::path& path);

  void Render() override;

  // Used by the components.
  void Add(Handle<RenderComponent> component);
  void Remove(Handle<RenderComponent> component);
  void SetMainCamera(Handle<MainCamera> camera);
  void ClearMainCamera(Handle<MainCamera> camera);
  void AddTargetCamera(Handle<TargetCamera> camera);
  void RemoveTargetCamera(Handle<TargetCamera> camera);

 private:
  /// Asks every drawer to draw; a refused mesh is logged once per drawer.
  void DrawAll();

  struct TextNow {
    Rect rect;
    std::string text;
    TextStyle style;
  };
  void DrawTextsNow();

  Renderer renderer_;
  bool headless_;
  int targetFrameRate_ = 60;
  std::vector<TextNow> textsNow_;
  std::vector<Handle<RenderComponent>> drawables_;
  std::vector<Handle<MainCamera>> cameras_;
  std::vector<Handle<TargetCamera>> targetCameras_;
  std::vector<Handle<RenderComponent>> refusedDrawers_;
};

/// Adds the render components and records to a World's type registry.
void RegisterRenderTypes(reflect::Registry& registry);

}  // namespace engine::render
