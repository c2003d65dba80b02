// Frame cost of the renderer on SDL's software renderer, and the cost of a text-cache hit.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/render_service.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/tile_map_renderer.h"
#include "engine/tilemap/tilemap.h"

namespace {

using namespace engine::render;

std::unique_ptr<Renderer> SoftwareRenderer(int width, int height) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
  WindowOptions options;
  options.display.width = width;
  options.display.height = height;
  options.software = true;
  std::string error;
  auto backend = SdlRenderBackend::Create(options, error);
  if (!backend) return nullptr;
  auto renderer = std::make_unique<Renderer>(std::move(backend), std::filesystem::temp_directory_path());
  if (!renderer->fonts().Open("", error)) return nullptr;
  return renderer;
}

// 2,000 sprites (boxes, circles and triangles of 0.3 to 1 units, a quarter of them turned,
// one in ten outlined) spread over the whole 1280 x 720 view, and 200 labels of 18 pixels.
// The argument is the camera's orthographic size: 9 is the game's (40 pixels a unit, sprites
// of 12 to 40 pixels), 5 a closer view (72 pixels a unit, sprites of 22 to 72 pixels).
void BM_FrameOf2000SpritesAnd200Labels(benchmark::State& state) {
  auto renderer = SoftwareRenderer(1280, 720);
  if (!renderer) {
    state.SkipWithError("no software renderer or font");
    return;
  }
  const float size = static_cast<float>(state.range(0));
  renderer->camera().orthographicSize = size;
  const float halfWidth = size * 1280.0f / 720.0f;
  struct Placed {
    Sprite sprite;
    SpriteDrawParams params;
  };
  std::vector<Placed> sprites;
  std::uint32_t seed = 12345;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 2000; ++i) {
    Placed p;
    p.sprite.shape = static_cast<SpriteShape>(i % 3);
    const float side = next(0.3f, 1.0f);
    p.sprite.size = {side, side};
    p.sprite.color = {next(0, 1), next(0, 1), next(0, 1), 1};
    p.params.position = {next(-halfWidth, halfWidth), next(-size, size)};
    p.params.rotation = i % 4 == 0 ? next(0, 360) : 0;
    p.params.sortingLayer = i % 3;
    p.params.outline = i % 10 == 0;
    sprites.push_back(p);
  }
  std::vector<std::string> labels;
  for (int i = 0; i < 200; ++i) labels.push_back("<color=#FFD166>伤害</color> " + std::to_string(100 + i));
  TextStyle style;
  style.fontSize = 18;
  style.align = TextAlign::Center;

  auto frame = [&] {
    renderer->BeginFrame();
    for (const auto& s : sprites) renderer->DrawSprite(s.sprite, s.params);
    for (int i = 0; i < 200; ++i) {
      TextDrawParams at;
      at.position = {static_cast<float>(40 + (i % 20) * 60), static_cast<float>(40 + (i / 20) * 64)};
      renderer->DrawText(labels[i], style, at);
    }
    renderer->EndFrame(1.0f / 60);
  };
  frame();  // the labels' first render fills the cache; steady frames draw cached lines
  for (auto _ : state) frame();
  state.counters["draws"] = renderer->drawnLastFrame();
}
BENCHMARK(BM_FrameOf2000SpritesAnd200Labels)->Arg(9)->Arg(5)->Unit(benchmark::kMillisecond);

// A World frame that draws a filled 1,000 x 1,000 tile map (two layers) through the game's
// camera: the cost follows the 32 x 18 cells in view, not the million in the map.
void BM_FrameOfALargeTileMap(benchmark::State& state) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  WindowOptions options;
  options.software = true;
  std::string error;
  auto backend = SdlRenderBackend::Create(options, error);
  if (!backend) {
    state.SkipWithError("no software renderer");
    return;
  }
  auto& service = world.AddService<RenderService>(std::move(backend), world.assets().root(), false);
  service.renderer().camera().orthographicSize = 9;
  engine::GameObject& level = world.CreateObject("Level");
  level.SetPosition({-500, -500, 0});
  auto& tilemap = level.AddComponent<engine::tilemap::Tilemap>();
  tilemap.map.AddLayer("Ground");
  tilemap.map.BoxFill("Ground", {0, 0}, {999, 999}, 1);
  tilemap.map.AddLayer("Decoration", engine::tilemap::TileLayerKind::Decoration);
  for (int x = 0; x < 1000; x += 3) tilemap.map.Set("Decoration", {x, 500}, 2);
  auto& tiles = level.AddComponent<TileMapRenderer>();
  TileAppearance ground;
  ground.sprite.size = {0.95f, 0.95f};
  ground.sprite.color = {0.4f, 0.3f, 0.2f, 1};
  TileAppearance flower;
  flower.tile = 2;
  flower.sprite.shape = SpriteShape::Circle;
  flower.sprite.size = {0.5f, 0.5f};
  tiles.tiles = {ground, flower};
  world.Tick();
  for (auto _ : state) world.Tick();
  state.counters["draws"] = service.renderer().drawnLastFrame();
}
BENCHMARK(BM_FrameOfALargeTileMap)->Unit(benchmark::kMillisecond);

// A full-output picture: 16-pixel squares of two colours.
TextureId Board(Renderer& renderer, int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.Set(x, y, ((x / 16 + y / 16) % 2) ? Color{200, 60, 40, 255} : Color{30, 90, 160, 255});
    }
  }
  return renderer.backend().CreateTexture(image);
}

// One frame at 1280 x 720: the picture, then `extra` over it. Counted with the picture's own
// copy, the frame target and its copy out, so the figure is the whole frame's.
template <class Extra>
void RunBackdropFrame(benchmark::State& state, Extra extra) {
  auto renderer = SoftwareRenderer(1280, 720);
  if (!renderer) {
    state.SkipWithError("no software renderer or font");
    return;
  }
  ScreenQuad picture;
  picture.texture = Board(*renderer, 1280, 720);
  picture.target = {0, 0, 1280, 720};
  auto frame = [&] {
    renderer->BeginFrame();
    renderer->DrawScreenQuad(picture);
    extra(*renderer);
    renderer->EndFrame(1.0f / 60);
  };
  frame();
  for (auto _ : state) frame();
  state.counters["draws"] = renderer->drawnLastFrame();
}

// The picture alone, for reading the two below against.
void BM_FramePictureOnly(benchmark::State& state) {
  RunBackdropFrame(state, [](Renderer&) {});
}
BENCHMARK(BM_FramePictureOnly)->Unit(benchmark::kMillisecond);

// A full-screen backdrop blur of three passes over the picture.
void BM_FullScreenBlur(benchmark::State& state) {
  RunBackdropFrame(state, [](Renderer& r) { r.DrawBackdropBlur(nullptr, 1, 3); });
}
BENCHMARK(BM_FullScreenBlur)->Unit(benchmark::kMillisecond);

// A shock wave of 32 x 18 cells over the whole screen: argument 5, its ring half way out;
// 50, its ring past the rect, so only the frame target's cost is left.
void BM_FullScreenShockWaveMidWave(benchmark::State& state) {
  Sprite area;
  area.size = {1280.0f / 72, 10};  // the camera's 5-unit view: 72 pixels a unit
  SpriteEffect wave;
  wave.waveDistance = static_cast<float>(state.range(0)) / 10;
  wave.waveSize = 1;
  RunBackdropFrame(state, [&](Renderer& r) {
    r.camera().orthographicSize = 5;
    r.DrawSpriteEffect(area, {}, wave);
  });
}
BENCHMARK(BM_FullScreenShockWaveMidWave)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// 200 textured 48 x 48 screen quads in 20 scroll views, each view under two nested clips.
void BM_FrameOf200ScreenQuadsUnderNestedClips(benchmark::State& state) {
  auto renderer = SoftwareRenderer(1280, 720);
  if (!renderer) {
    state.SkipWithError("no software renderer or font");
    return;
  }
  Image icon(48, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) icon.Set(x, y, {static_cast<std::uint8_t>(x * 5), 120, static_cast<std::uint8_t>(y * 5), 230});
  }
  const TextureId texture = renderer->backend().CreateTexture(icon);
  auto frame = [&] {
    renderer->BeginFrame();
    for (int view = 0; view < 20; ++view) {
      const float left = static_cast<float>((view % 5) * 256);
      const float top = static_cast<float>((view / 5) * 180);
      renderer->PushClip({left, top, 240, 170});
      renderer->PushClip({left + 8, top + 8, 224, 140});
      for (int i = 0; i < 10; ++i) {
        ScreenQuad q;
        q.texture = texture;
        q.target = {left + (i % 5) * 52.0f, top + (i / 5) * 60.0f + 20, 48, 48};
        q.sortingLayer = i % 2;
        renderer->DrawScreenQuad(q);
      }
      renderer->PopClip();
      renderer->PopClip();
    }
    renderer->EndFrame(1.0f / 60);
  };
  frame();
  for (auto _ : state) frame();
  state.counters["draws"] = renderer->drawnLastFrame();
}
BENCHMARK(BM_FrameOf200ScreenQuadsUnderNestedClips)->Unit(benchmark::kMillisecond);

void BM_TextCacheHit(benchmark::State& state) {
  auto renderer = SoftwareRenderer(320, 240);
  if (!renderer) {
    state.SkipWithError("no software renderer or font");
    return;
  }
  TextStyle style;
  style.fontSize = 24;
  const std::string text = "<color=#b4ee00>123</color> 点伤害";
  renderer->text().Render(text, style);
  for (auto _ : state) benchmark::DoNotOptimize(renderer->text().Render(text, style));
}
BENCHMARK(BM_TextCacheHit)->Unit(benchmark::kNanosecond);

}  // namespace
