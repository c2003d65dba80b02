// One frame of the tween service with 1,000 running tweens in 100 looping sequences.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_service.h"

namespace {

using namespace engine;

// Each sequence moves one object's position, scale and rotation, its sprite's alpha and a
// material float, and five plain floats through a getter and a setter, all joined, over 2 s
// with a different ease each, looping without end.
void BM_FrameOf1000TweensIn100Sequences(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  auto& tweens = TweenService::Of(world);
  std::array<float, 500> floats{};
  const Ease eases[] = {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutExpo};
  for (int i = 0; i < 100; ++i) {
    GameObject& o = world.CreateObject("Tweened " + std::to_string(i));
    auto& sprite = o.AddComponent<render::SpriteRenderer>();
    TweenHandle seq = tweens.Sequence();
    seq.Append(Tween::LocalPosition(o, {float(i), 2, 0}, 2))
        .Join(Tween::LocalScale(o, {2, 2, 1}, 2).SetEase(Ease::InOutQuad))
        .Join(Tween::LocalRotation(o, 90, 2).SetEase(Ease::Linear))
        .Join(Tween::SpriteAlpha(sprite, 0, 2).SetEase(Ease::InQuad))
        .Join(Tween::MaterialFloat(sprite, "_a", 1, 2).SetEase(Ease::OutExpo));
    for (int k = 0; k < 5; ++k) {
      float& f = floats[std::size_t(i * 5 + k)];
      seq.Join(Tween::Float([&f] { return f; }, [&f](float v) { f = v; }, 10, 2).SetEase(eases[k]));
    }
    seq.Loops(-1).OwnedBy(o);
  }
  world.time().deltaTime = 1.0f / 60;
  for (auto _ : state) {
    tweens.Update();
    benchmark::DoNotOptimize(floats.data());
  }
  state.counters["sequences"] = double(tweens.activeCount());
}
BENCHMARK(BM_FrameOf1000TweensIn100Sequences)->Unit(benchmark::kMicrosecond);

}  // namespace
