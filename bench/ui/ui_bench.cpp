// A 500-node panel: nested groups of images and 200 labels with cached text, and a grid.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/render_service.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/input/input_service.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_service.h"
#include "engine/ui/ui_types.h"

namespace {

using namespace engine;
using namespace engine::ui;

RectTransform& Node(World& world, GameObject& parent, const std::string& name, Vec2 size) {
  GameObject& o = world.CreateObject(name, &parent);
  RectTransform& rt = o.AddComponent<RectTransform>();
  rt.SetSize(size);
  return rt;
}

// 10 groups of (a frame, 10 icons, 20 labels) and a grid of 189 cells under one panel: 501
// nodes, 200 of them labels.
Canvas& BuildPanel(World& world) {
  RegisterUiTypes(world.registry());
  GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<RectTransform>();
  Canvas& canvas = root.AddComponent<Canvas>();
  root.AddComponent<CanvasScaler>();
  RectTransform& panel = Node(world, root, "Panel", {-100, -100});
  panel.SetAnchorPreset(AnchorPreset::StretchAll);
  panel.gameObject().AddComponent<Image>();
  for (int g = 0; g < 10; ++g) {
    RectTransform& group = Node(world, panel.gameObject(), "Group " + std::to_string(g), {220, 600});
    group.SetAnchorPreset(AnchorPreset::TopLeft, true);
    group.SetAnchoredPosition({20.0f + g * 240, -20});
    group.gameObject().AddComponent<Image>().SetType(ImageType::Sliced);
    for (int i = 0; i < 10; ++i) {
      RectTransform& icon = Node(world, group.gameObject(), "Icon", {40, 40});
      icon.SetAnchorPreset(AnchorPreset::TopLeft, true);
      icon.SetAnchoredPosition({10, -10.0f - i * 50});
      icon.gameObject().AddComponent<Image>();
    }
    for (int i = 0; i < 20; ++i) {
      RectTransform& text = Node(world, group.gameObject(), "Text", {-60, 24});
      text.SetAnchorPreset(AnchorPreset::StretchTop, true);
      text.SetAnchoredPosition({30, -10.0f - i * 28});
      Label& label = text.gameObject().AddComponent<Label>();
      label.fontSize = 20;
      label.SetText("物品 " + std::to_string(i));
    }
  }
  RectTransform& list = Node(world, panel.gameObject(), "Item List", {-40, 400});
  list.SetAnchorPreset(AnchorPreset::StretchBottom, true);
  GridLayout& grid = list.gameObject().AddComponent<GridLayout>();
  grid.SetCellSize({72, 70});
  grid.SetSpacing({8, 8});
  for (int i = 0; i < 189; ++i) Node(world, list.gameObject(), "Cell", {72, 70}).gameObject().AddComponent<Image>();
  return canvas;
}

// The software renderer at 1280 x 720; null (the benchmark skipped) when SDL refuses it.
std::unique_ptr<render::SdlRenderBackend> SoftwareBackend(benchmark::State& state) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  render::WindowOptions options;
  options.display = {1280, 720, false, 0};
  options.software = true;
  std::string error;
  auto backend = render::SdlRenderBackend::Create(options, error);
  if (!backend) state.SkipWithError(error.c_str());
  return backend;
}

// A change of the scaler's match dirties every node; the canvas then lays all of it out.
void BM_LayoutOf500NodePanelAfterAFullChange(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  world.AddService<render::RenderService>(std::make_unique<render::HeadlessRenderBackend>(2560, 1080),
                                          world.assets().root(), true);
  Canvas& canvas = BuildPanel(world);
  CanvasScaler& scaler = canvas.gameObject().Get<CanvasScaler>();
  float match = 0;
  for (auto _ : state) {
    match = 1 - match;
    scaler.SetMatch(match);
    canvas.RebuildIfDirty();
  }
}
BENCHMARK(BM_LayoutOf500NodePanelAfterAFullChange)->Unit(benchmark::kMicrosecond);

// One frame of the same panel on the software renderer at 1280 x 720, text cached.
void BM_DrawOf500NodePanelInSoftware(benchmark::State& state) {
  auto backend = SoftwareBackend(state);
  if (!backend) return;
  World world(WorldOptions{.logToStderr = false});
  auto& service = world.AddService<render::RenderService>(std::move(backend), world.assets().root(), false);
  service.OpenFont("");
  Canvas& canvas = BuildPanel(world);
  render::Renderer& renderer = service.renderer();
  for (auto _ : state) {
    renderer.BeginFrame();
    canvas.Draw(renderer);
    renderer.EndFrame(0.016f);
  }
}
BENCHMARK(BM_DrawOf500NodePanelInSoftware)->Unit(benchmark::kMillisecond);

// The pointer over the panel's background, clear of every widget: every node is tested before
// the panel is found, the worst case of the reverse-order search.
void BM_HitTestOver500NodePanel(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  world.AddService<render::RenderService>(std::make_unique<render::HeadlessRenderBackend>(2560, 1080),
                                          world.assets().root(), true);
  Canvas& canvas = BuildPanel(world);
  UIService& ui = world.AddService<UIService>(world);
  canvas.RebuildIfDirty();
  const Vec2 point{2450, 600};
  if (!ui.HitTest(point) || ui.HitTest(point)->name() != "Panel") {
    state.SkipWithError("the point does not hit the panel's background");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ui.HitTest(point));
}
BENCHMARK(BM_HitTestOver500NodePanel)->Unit(benchmark::kMicrosecond);

// A 200-row list (an image and two labels a row) in a clipped scroll view, the pointer over it.
void BuildList(World& world) {
  RegisterUiTypes(world.registry());
  GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>();
  root.AddComponent<CanvasScaler>();
  RectTransform& frame = Node(world, root, "Scroll View", {1600, 1000});
  ScrollView& view = frame.gameObject().AddComponent<ScrollView>();
  RectTransform& viewport = Node(world, frame.gameObject(), "Viewport", {0, 0});
  viewport.SetAnchorPreset(AnchorPreset::StretchAll);
  viewport.gameObject().AddComponent<ClipRect>();
  RectTransform& content = Node(world, viewport.gameObject(), "Content", {0, 200 * 80});
  content.SetAnchorPreset(AnchorPreset::StretchTop, true);
  content.SetPivot({0.5f, 1});
  view.content = content.HandleAs<RectTransform>();
  view.viewport = viewport.HandleAs<RectTransform>();
  view.inertia = false;
  for (int i = 0; i < 200; ++i) {
    RectTransform& row = Node(world, content.gameObject(), "Row", {0, 76});
    row.SetAnchorPreset(AnchorPreset::StretchTop);
    row.SetAnchoredPosition({0, -40.0f - 80 * i});
    row.gameObject().AddComponent<Image>();
    for (int k = 0; k < 2; ++k) {
      RectTransform& text = Node(world, row.gameObject(), "Text", {600, 60});
      text.SetAnchoredPosition({k == 0 ? -400.0f : 400.0f, 0});
      text.gameObject().AddComponent<Label>().SetText((k == 0 ? "房间 " : "玩家 ") + std::to_string(i));
    }
  }
}

// Frames of wheeling down the list and back, so that every frame moves the content.
void ScrollFrames(benchmark::State& state, World& world, input::InputService& input) {
  input.devices().Inject("<Mouse>/position", Vec2{640, 360});
  world.Tick(3);
  float wheel = -1;
  int steps = 0;
  for (auto _ : state) {
    if (++steps % 300 == 0) wheel = -wheel;
    input.devices().Inject("<Mouse>/scroll", Vec2{0, wheel});
    world.Tick();
  }
}

// One frame on the software renderer at 1280 x 720: the wheel, the content's move, the clip,
// the hover test and the draw with the hidden rows culled.
void BM_FrameOfScrollingA200RowList(benchmark::State& state) {
  auto backend = SoftwareBackend(state);
  if (!backend) return;
  World world(WorldOptions{.logToStderr = false});
  auto& input = world.AddService<input::InputService>(false);
  world.AddService<UIService>(world);
  auto& service = world.AddService<render::RenderService>(std::move(backend), world.assets().root(), false);
  service.OpenFont("");
  BuildList(world);
  ScrollFrames(state, world, input);
}
BENCHMARK(BM_FrameOfScrollingA200RowList)->Unit(benchmark::kMillisecond);

// The same frame headless, which draws nothing: the wheel, the move, the clip and the hover test.
void BM_FrameOfScrollingA200RowListHeadless(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  auto& input = world.AddService<input::InputService>(false);
  world.AddService<UIService>(world);
  world.AddService<render::RenderService>(std::make_unique<render::HeadlessRenderBackend>(1280, 720),
                                          world.assets().root(), true);
  BuildList(world);
  ScrollFrames(state, world, input);
}
BENCHMARK(BM_FrameOfScrollingA200RowListHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
