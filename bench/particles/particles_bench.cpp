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
// full: particles that outlive the run, falling and spread over a disc of 1.5 units, with the
// colour and size keys evaluated at every draw.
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
    s.settings.startLifetime = {1e6f, 1e6f};
    s.settings.startSpeed = {0, 0.01f};
    s.settings.startSize = {0.5f, 1.5f};
    s.settings.startRotation = {0, 90};
    s.settings.gravityScale = 1e-4f;
    s.settings.rateOverTime = 100;  // held at the cap
    s.settings.shape.kind = ParticleShapeKind::Circle;
    s.settings.shape.radius = 1.5f;
    s.settings.colorOverLifetime = {{0, {1, 0.8f, 0.2f, 1}}, {1, {1, 0.2f, 0.1f, 0}}};
    s.settings.sizeOverLifetime = {{0, 1}, {1, 0.2f}};
    s.settings.seed = static_cast<std::uint32_t>(i + 1);
    o.SetActive(true);
    s.Emit(kParticles);
    systems.push_back(&s);
  }
  return systems;
}

void BM_Simulate20SystemsOf2000Particles(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  const auto systems = FillWorld(world);
  auto* service = world.FindService<ParticleService>();
  world.time().deltaTime = 1.0f / 60.0f;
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
  frame();  // makes the shape textures once
  for (auto _ : state) frame();
  state.counters["draws"] = renderer.drawnLastFrame();
}
BENCHMARK(BM_Draw20SystemsOf2000ParticlesAt1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
