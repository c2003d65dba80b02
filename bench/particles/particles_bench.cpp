// One frame of 20 particle systems of 2,000 live particles each: simulated, and drawn at
// 1280 x 720 on SDL's software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/particles/particle_service.h"
#include "engine/particles/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_render_backend.h"

namespace {

using namespace engine;
using namespace engine::particles;

constexpr int kSystems = 20;
constexpr int kParticles = 2000;

// Twenty playing systems in a 5 x 4 grid over the game's view (orthographic size 9), each
// held at its cap of 2,000: particles of 2 to 4 s spread over a disc of 1.5 units, emitted a
// little faster than they die, drifting and falling slowly, of every age (so of every colour
// and size of their keys), after 5 s of warming up.
std::vector<ParticleSystem*> FillWorld(World& world) {
  ParticleService::Install(world);
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < kSystems; ++i) {
    GameObject& o = world.CreateObject("System");
    o.SetActive(false);
    o.SetPosition({-12.0f + 6.0f * static_cast<float>(i % 5), -6.0f + 4.0f * static_cast<float>(i / 5), 0});
    auto& s = o.AddComponent<ParticleSystem>();
    s.sprite.size = {0.15f, 0.15f};
    s.settings.maxParticles = kParticles;
    s.settings.startLifetime = {2, 4};
    s.settings.startSpeed = {0, 0.2f};
    s.settings.startSize = {0.5f, 1.5f};
    s.settings.startRotation = {0, 90};
    s.settings.gravityScale = 0.01f;
    s.settings.rateOverTime = 1200;
    s.settings.shape.kind = ParticleShapeKind::Circle;
    s.settings.shape.radius = 1.5f;
    s.settings.colorOverLifetime = {{0, {1, 0.8f, 0.2f, 1}}, {1, {1, 0.2f, 0.1f, 0}}};
    s.settings.sizeOverLifetime = {{0, 1}, {1, 0.2f}};
    s.settings.seed = static_cast<std::uint32_t>(i + 1);
    o.SetActive(true);
    systems.push_back(&s);
  }
  world.time().deltaTime = 1.0f / 60.0f;
  for (int frame = 0; frame < 300; ++frame) world.FindService<ParticleService>()->Update();
  return systems;
}

void BM_Simulate20SystemsOf2000Particles(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  const auto systems = FillWorld(world);
  auto* service = world.FindService<ParticleService>();
  for (auto _ : state) service->Update();
  int live = 0;
  for (const ParticleSystem* s : systems) live += s->particleCount();
  state.counters["particles"] = live;
}
BENCHMARK(BM_Simulate20SystemsOf2000Particles)->Unit(benchmark::kMillisecond);

void BM_Draw20SystemsOf2000ParticlesAt1280x720(benchmark::State& state) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
  render::WindowOptions options;
  options.display.width = 1280;
  options.display.height = 720;
  options.software = true;
  std::string error;
  auto backend = render::SdlRenderBackend::Create(options, error);
  if (!backend) {
    state.SkipWithError("no software renderer");
    return;
  }
  render::Renderer renderer(std::move(backend), std::filesystem::temp_directory_path());
  renderer.camera().orthographicSize = 9;
  World world(WorldOptions{.logToStderr = false});
  const auto systems = FillWorld(world);
  auto frame = [&] {
    renderer.BeginFrame();
    for (ParticleSystem* s : systems) s->Draw(renderer);
    renderer.EndFrame(1.0f / 60.0f);
  };
  auto* service = world.FindService<ParticleService>();
  frame();
  // Each drawn frame shows particles one frame older, as in the game; the step is not timed.
  for (auto _ : state) {
    state.PauseTiming();
    service->Update();
    state.ResumeTiming();
    frame();
  }
  state.counters["draws"] = renderer.drawnLastFrame();
}
BENCHMARK(BM_Draw20SystemsOf2000ParticlesAt1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
