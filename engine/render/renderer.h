#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/font_library.h"
#include "engine/render/mesh.h"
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
  /// Shown over the sprite's size in place of its own picture (a render texture, say).
  TextureId texture;
  /// On screen: `position` is in pixels from the bottom-left corner, sizes and borders are
  /// pixels, and the sprite draws over the world with the screen items, unmoved by the camera.
  bool screenSpace = false;
  /// The part of the sprite shown, 0 to 1, from its bottom edge up (a filling gauge).
  float fillAmount = 1;
};

/// Which drawing a sprite renderer's material does.
enum class SpriteMaterial {
  Sprite,     // the sprite itself, with outline and flash
  ShockWave,  // bends the frame drawn before it along a ring: "_WaveDistanceFromCenter", "_Size"
  Collapse,   // "_Collapse_Tex" pulled toward the centre by "_a"
};

/// The parameters of a distortion drawn over a sprite's rect.
struct SpriteEffect {
  SpriteMaterial material = SpriteMaterial::ShockWave;
  float waveDistance = 0;  // "_WaveDistanceFromCenter": 0 the centre, 1 the rect's edge
  float waveSize = 1;      // "_Size"
  TextureId texture;       // "_Collapse_Tex"
  float collapse = 0;      // "_a"
};

/// A render target the game keeps: a fixed size, or 0 x 0 for the output's (following its
/// resizes). `texture` is null until made and after release.
struct RenderTexture {
  int width = 0;
  int height = 0;
  TextureId texture;
};

/// Whether a label's position is in the world or in screen pixels from the bottom-left.
enum class TextSpace { World, Screen };

/// Where a label is and how big. On screen, font sizes and wrap widths are pixels times the
/// scale; in the world they are world units times the scale (a label of size 72 at scale
/// 0.005 stands 0.36 units tall), so world text grows and shrinks with the camera. Either way
/// the text is rendered at the pixel size it is shown at, never stretched, except that an x
/// scale unlike the y scale widens or narrows it. A negative scale mirrors the text about
/// `position`.
struct TextDrawParams {
  Vec2 position;
  TextSpace space = TextSpace::Screen;
  Vec2 scale{1, 1};
  int sortingLayer = 0;
  int orderInLayer = 0;
};

/// Where a mesh is drawn. In the world its vertices are world units about `position`, turned
/// counter-clockwise by `rotation` degrees and scaled (a negative x mirrors); on screen they
/// are output pixels from the top-left corner, moved by `position` and scaled and turned the
/// same way about it.
struct MeshDrawParams {
  TextSpace space = TextSpace::Screen;
  Vec2 position;
  float rotation = 0;
  Vec2 scale{1, 1};
  int sortingLayer = 0;
  int orderInLayer = 0;
};

/// A textured quad on screen, as UI images draw.
struct ScreenQuad {
  TextureId texture;
  Rect source;  // texture pixels; an empty rect for all of it
  Rect target;  // output pixels from the top-left corner
  Color tint = Color::White();
  float angle = 0;  // degrees clockwise about the target's centre
  bool flipX = false;
  bool flipY = false;
  int sortingLayer = 0;
  int orderInLayer = 0;
};

/// The frame's drawing: collects sprites, labels, meshes and effects, sorts them by space (world
/// before screen), sorting layer, order in layer and submission, and draws them through the
/// backend. Every item keeps the clip current when it was submitted. A frame holding a backdrop
/// item (a blur or a shock wave) is drawn into a frame target and copied out at the end; other
/// frames draw straight to the output.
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

  /// Starts a frame: the backend remakes lost targets, the camera takes the output size, clips
  /// are lifted.
  void BeginFrame();
  /// Draws the world, as a camera at `position` showing `orthographicSize` units above and below
  /// it sees it, into `target` until EndTargetPass. Screen items and effects are left out of
  /// such a pass. False, and no pass, for a target that is not live. Call after BeginFrame
  /// and before the main frame's drawing.
  bool BeginTargetPass(TextureId target, Vec2 position, float orthographicSize);
  void EndTargetPass();

  void DrawSprite(const Sprite& sprite, const SpriteDrawParams& params);
  /// False only when a sprite drawn with `params` surely misses the view, turned, offset by its
  /// pivot, outlined or bordered: a drawer can skip the rest of its work then. A few
  /// multiplications, loose by design; DrawSprite still culls exactly. Reads only the position,
  /// scale and screenSpace of `params`.
  bool MayShow(const Sprite& sprite, const SpriteDrawParams& params) const;
  /// Draws copies of one sprite as a single item of the frame's order, placed by the first
  /// copy's sorting layer and order in layer; the copies draw in the order given (a particle
  /// system's particles). Each copy costs what DrawSprite costs, but only one item is sorted,
  /// and shapes are tinted as drawn rather than made in every colour the copies take.
  void DrawSpriteBatch(const Sprite& sprite, std::span<const SpriteDrawParams> copies);
  /// A distortion over the sprite's rect (its size at the params' position and scale; rotation
  /// is not applied). Parameters that move nothing leave the area as it is.
  void DrawSpriteEffect(const Sprite& sprite, const SpriteDrawParams& params, const SpriteEffect& effect);
  void DrawText(std::string_view richText, const TextStyle& style, const TextDrawParams& params);
  /// Triangles with vertex colours, textured or not. A mesh with an index outside its vertices,
  /// a position that is not finite or more than kMaxMeshVertices vertices is refused: false,
  /// and the reason waits in TakeRefusal. O(vertices).
  bool DrawMesh(const Mesh& mesh, TextureId texture, const MeshDrawParams& params);
  void DrawScreenQuad(const ScreenQuad& quad);
  /// Blurs what was drawn before it (in sort order) inside `rect` (output pixels; null for the
  /// whole output), blended over it by `alpha` (0 to 1; 0 draws nothing). `strength` is the
  /// number of offset passes (1 to 8). Screen space.
  void DrawBackdropBlur(const Rect* rect, float alpha, float strength, int sortingLayer = 0, int orderInLayer = 0);

  /// Limits the items submitted until the matching PopClip to `rect` (output pixels), within
  /// any clip already pushed. Items under an empty clip are culled.
  void PushClip(const Rect& rect);
  void PopClip();

  /// Makes `texture`'s target at its size (0 x 0 the output's); false when the backend refuses.
  bool MakeRenderTexture(RenderTexture& texture);
  void ReleaseRenderTexture(RenderTexture& texture);
  /// Copies the picture of `source` over all of `target`, now. False, copying nothing, when
  /// either is not live or `target` is not a render target.
  bool CopyInto(TextureId source, TextureId target);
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
  /// Why the last refused mesh was refused, then empty until the next refusal.
  std::string TakeRefusal() { return std::exchange(refusal_, {}); }
  /// Draw calls issued by the last frame, culled sprites left out.
  int drawnLastFrame() const { return drawnLastFrame_; }

 private:
  enum class Kind { Texture, Shape, Mesh, Blur, ShockWave, Collapse, Batch };
  struct Item {
    std::uint64_t sortKey;
    Kind kind;  // Texture: a picture or a text line; Shape: drawn from its descriptor
    int clip;   // index into clips_; 0 for none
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
    int first;       // Mesh: vertices and indices in the frame's pools
    int count;
    int indexFirst;
    int indexCount;
    float amount;    // Blur: alpha; ShockWave: distance; Collapse: "_a"
    float size;      // Blur: passes; ShockWave: "_Size"
    std::uint32_t batchBegin;  // Batch: its copies in batched_
    std::uint32_t batchCount;
    bool tinted;  // a shape made white and tinted as drawn: a batch's copies vary in colour
  };
  std::uint64_t SortKey(TextSpace space, int layer, int order);
  bool MakeSpriteItem(const Sprite& sprite, const SpriteDrawParams& params, Item& item);
  /// Adds an item under the current clip; false when the clip is empty and it is culled.
  bool Submit(Item& item);
  void Flush(TextureId output);
  void UseClip(int clip);
  void Issue(const Item& item);
  void FillShape(const Item& item, const Rect& target, Color color);
  bool Visible(const Rect& target) const;
  bool PlaceSprite(Vec2 size, const Sprite& sprite, const SpriteDrawParams& p, Item& item) const;
  bool EnsureTarget(TextureId& target, int width, int height, ScaleMode mode);
  void Blur(const Item& item);
  void ShockWave(const Item& item);
  /// Draws the cells of a distortion grid (quads of four corners, six indices each).
  void DrawCells(TextureId texture, const Mesh& grid, bool blend);
  void ResetFrame();

  std::unique_ptr<RenderBackend> backend_;
  Camera camera_;
  FontLibrary fonts_;
  TextureStore textures_;
  TextRenderer text_;
  DebugDraw debug_;
  std::vector<Item> items_;
  std::vector<Item> batched_;  // the copies of the frame's Batch items
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order_;  // sort key, index into items_
  std::vector<Vertex> vertices_;  // the frame's meshes
  std::vector<int> indices_;
  std::vector<Rect> clips_;       // [0] is unused: no clip
  std::vector<int> clipStack_;
  int appliedClip_ = -1;          // the backend's clip; -1 unknown
  TextureId passTarget_;          // the target pass in progress, if any
  Camera savedCamera_;
  TextureId frameTarget_;         // output-sized targets for backdrop frames
  TextureId grabTarget_;
  TextureId blurTargets_[3];      // two of a quarter of the output each way, one of a half
  int blurWidth_ = 0;
  int blurHeight_ = 0;
  Mesh scratch_;
  std::string refusal_;
  std::uint32_t sequence_ = 0;
  bool capture_ = false;
  Image lastFrame_;
  std::vector<std::string> errors_;
  int drawnLastFrame_ = 0;
};

}  // namespace engine::render
