// 200 characters typed into a text field, one a frame: the edit path, then the rasterising of
// the grown line on its own.
#include <benchmark/benchmark.h>
#include <utf8.h>

#include <iterator>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/render_service.h"
#include "engine/render/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_types.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kCharacters = 200;
const char kSample[] = "The quick brown fox 敏捷的棕色狐狸 jumps over the lazy dog ";

// A child filling its parent: with the anchors stretched, a size of zero leaves no margin on
// either axis.
RectTransform& Stretched(World& world, GameObject& parent, const char* name) {
  RectTransform& rt = world.CreateObject(name, &parent).AddComponent<RectTransform>();
  rt.SetAnchorPreset(AnchorPreset::StretchAll, true);
  rt.SetSize({0, 0});
  return rt;
}

// Per iteration: one character arrives, the input frame begins and the field takes it (insert,
// onChanged, caret and scroll). The field is emptied, untimed, every 200 characters.
void BM_TypingIntoATextFieldPerCharacter(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  RegisterUiTypes(world.registry());
  auto& input = world.AddService<input::InputService>(false);
  auto& render = world.AddService<render::RenderService>(std::make_unique<render::HeadlessRenderBackend>(1280, 720),
                                                          world.assets().root(), true);
  // Both benchmarks here need a font, so a failed open skips the run before any timing starts.
  if (!render.OpenFont("")) {
    state.SkipWithError("no font");
    return;
  }
  GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<RectTransform>();
  Canvas& canvas = root.AddComponent<Canvas>();
  GameObject& node = world.CreateObject("Field", &root);
  node.AddComponent<RectTransform>().SetSize({400, 40});
  // No call hands these nodes to the field, so take care when changing their names, nesting,
  // components or creation ahead of the TextField.
  RectTransform& clip = Stretched(world, node, "Clip");
  clip.gameObject().AddComponent<ClipRect>();
  Stretched(world, clip.gameObject(), "Placeholder").gameObject().AddComponent<Label>();
  Stretched(world, clip.gameObject(), "Text").gameObject().AddComponent<Label>().fontSize = 24;
  TextField& field = node.AddComponent<TextField>();
  // Summing the text's bytes gives the listener a result that DoNotOptimize can keep alive after
  // the loop.
  std::size_t notified = 0;
  field.onChanged.AddListener([&](const std::string& text) { notified += text.size(); });
  // Layout and activation happen here, so the first timed character does not pay for them.
  canvas.ForceRebuild();
  field.Activate();

  // Held as code points, so one index is one whole character; the Chinese ones take three bytes
  // each in UTF-8, and indexing bytes would split them.
  const std::u32string sample = TextEdit::Clean(kSample);
  std::string one;
  int typed = 0;
  for (auto _ : state) {
    // The text runs from 1 to 200 characters and starts over, so the reported time is an average
    // over those lengths and does not drift with the iteration count.
    if (typed == kCharacters) {
      state.PauseTiming();
      field.SetText("", false);
      typed = 0;
      state.ResumeTiming();
    }
    one.clear();
    utf8::unchecked::append(sample[static_cast<std::size_t>(typed) % sample.size()], std::back_inserter(one));
    input.devices().InjectText(one);
    input.devices().NewFrame();
    // Updating the field directly, not through a world tick, keeps the rest of a frame out of the
    // measurement.
    field.Update();
    ++typed;
  }
  benchmark::DoNotOptimize(notified);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypingIntoATextFieldPerCharacter)->Unit(benchmark::kMicrosecond);

// The line as it grows by one character: a new text, so a cache miss and a rasterised line.
void BM_RasterisingTheTypedLinePerCharacter(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  auto& render = world.AddService<render::RenderService>(std::make_unique<render::HeadlessRenderBackend>(1280, 720),
                                                          world.assets().root(), true);
  if (!render.OpenFont("")) {
    state.SkipWithError("no font");
    return;
  }
  const std::u32string sample = TextEdit::Clean(kSample);
  render::TextStyle style;
  // The same size as the Text label in the typing benchmark, so the two timings can be set side by
  // side.
  style.fontSize = 24;
  std::string line;
  int typed = 0;
  for (auto _ : state) {
    if (typed == kCharacters) {
      state.PauseTiming();
      line.clear();
      typed = 0;
      // Each round grows through the same 200 prefixes. Without this clear, the second round would
      // find the first round's lines in the cache and time lookups in place of rasterising.
      render.renderer().text().cache().Clear();
      state.ResumeTiming();
    }
    utf8::unchecked::append(sample[static_cast<std::size_t>(typed) % sample.size()], std::back_inserter(line));
    // Escaping the whole line is inside the timed part too, and its cost grows with the line.
    benchmark::DoNotOptimize(render.renderer().text().Render(render::EscapeRichText(line), style));
    ++typed;
  }
}
BENCHMARK(BM_RasterisingTheTypedLinePerCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
