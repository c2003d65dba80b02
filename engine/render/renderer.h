#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/font_library.h"
#include "engine/render/render_backend.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"
#include "engine/render/texture_store.h"

namespace engine::render {

/// Where a sprite is and how it looks this frame.
struct SpriteDrawParams {
  Vec2 position;              // world units
  float rotation = 0;         // degrees, counter-clockwise
  Vec2 scale{1, 1};           // a negative x mirrors, as a left-facing object does
  int sortingLayer = 0;       // lower layers draw first; -32768 to 32767
  int orderInLayer = 0;       // then lower orders; -32768 to 32767
  bool flipX = false;
  bool flipY = false;
  Color color = Color::White();  // tint
  bool outline = false;          // the "_Outline" material property
  Color outlineColor = Color::White();
  float flashAmount = 0;         // "_FlashAmount": 0 to 1 towards white
};

/// Whether a label's position is in the world or in screen pixels from the bottom-left.
enum class TextSpace { World, Screen };

/// Where a label is and how big. On screen, font sizes and wrap widths are pixels times the
/// scale; in the world they are world units times the scale (a label of size 72 at scale
/// 0.005 stands 0.36 units tall), so world text grows and shrinks with the camera. Either way
/// the text is rendered at the pixel size it is shown at, never stretched, except that an x
/// scale unlike the y scale widens or narrows it.
struct TextDrawParams {
  Vec2 position;
  TextSpace space = TextSpace::Screen;
  Vec2 scale{1, 1};
  int sortingLayer = 0;
  int orderInLayer = 0;
};

/// The frame's drawing: collects sprites and labels, sorts them by space (world before screen),
/// sorting layer, order in layer and submission, and draws them through the backend.
class Renderer {
 public:
  /// Pixels of the material outline around a sprite.
  static constexpr float kOutlinePixels = 2;

  /// PNGs are read under `assetsRoot`.
  Renderer(std::unique_ptr<RenderBackend> backend, std::filesystem::path assetsRoot);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  RenderBackend& backend() { return *backend_; }
  Camera& camera() { return camera_; }
  const Camera& camera() const { return camera_; }
  FontLibrary& fonts() { return fonts_; }
  TextRenderer& text() { return text_; }
  TextureStore& textures() { return textures_; }
  DebugDraw& debug() { return debug_; }

  Color clearColor{24, 26, 34, 255};

  /// Starts a frame: the camera takes the output size.
  void BeginFrame();
  void DrawSprite(const Sprite& sprite, const SpriteDrawParams& params);
  /// Draws copies of one sprite as a single item of the frame's order, placed by the first
  /// copy's sorting layer and order in layer; the copies draw in the order given (a particle
  /// system's particles). Each copy costs what DrawSprite costs, but only one item is sorted,
  /// and shapes are tinted as drawn rather than made in every colour the copies take.
  void DrawSpriteBatch(const Sprite& sprite, std::span<const SpriteDrawParams> copies);
  void DrawText(std::string_view richText, const TextStyle& style, const TextDrawParams& params);
  /// Draws the frame, then the debug lines (aged by `deltaTime`), keeps a copy when capturing,
  /// presents, and trims the text cache.
  void EndFrame(float deltaTime);

  /// Keep a copy of every finished frame (before it is presented) for SaveLastFrame.
  void SetCapture(bool on) { capture_ = on; }
  /// Writes the last captured frame as PNG.
  bool SaveLastFrame(const std::filesystem::path& path, std::string& error) const;
  const Image& lastFrame() const { return lastFrame_; }

  /// Faults met while drawing (a PNG that would not load), each once; the caller logs them.
  std::vector<std::string> TakeErrors();
  /// Draw calls issued by the last frame, culled sprites left out.
  int drawnLastFrame() const { return drawnLastFrame_; }

 private:
  struct Item {
    std::uint64_t sortKey;
    bool isShape;  // drawn from its descriptor; otherwise a texture (picture or text line)
    SpriteShape shape;
    TextureId texture;
    TextureId silhouette;
    Rect source;
    bool hasSource;
    Rect target;
    float angle;
    bool flipX;
    bool flipY;
    Color color;
    float borderPixels;
    Color borderColor;
    bool outline;
    Color outlineColor;
    float flash;
    std::uint32_t batchBegin;  // copies in batched_, for an item of DrawSpriteBatch
    std::uint32_t batchCount;
    bool tinted;  // a shape made white and tinted as drawn: a batch's copies vary in colour
  };
  std::uint64_t SortKey(TextSpace space, int layer, int order);
  bool MakeSpriteItem(const Sprite& sprite, const SpriteDrawParams& params, Item& item);
  void Issue(const Item& item);
  void FillShape(const Item& item, const Rect& target, Color color);
  bool Visible(const Rect& target) const;

  std::unique_ptr<RenderBackend> backend_;
  Camera camera_;
  FontLibrary fonts_;
  TextureStore textures_;
  TextRenderer text_;
  DebugDraw debug_;
  std::vector<Item> items_;
  std::vector<Item> batched_;
  std::uint32_t sequence_ = 0;
  bool capture_ = false;
  Image lastFrame_;
  std::vector<std::string> errors_;
  int drawnLastFrame_ = 0;
};

}  // namespace engine::render
