// Per-frame cost of the sprite outline, and of taking and playing a pooled sprite effect.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/combat_types.h"
#include "game/combat/effect_auto_destroy.h"
#include "game/combat/effect_manager.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/core/core_types.h"
#include "game/core/network_manager.h"

namespace {

// 100 outlined entities of 4 renderers each: one frame's outline writes.
void BM_OutlineFrameOf100Entities(benchmark::State& state) {
  engine::World world(engine::WorldOptions{.logToStderr = false});
  game::RegisterCombatTypes(world.registry());
  for (int i = 0; i < 100; ++i) {
    engine::GameObject& o = world.CreateObject("Entity");
    o.AddComponent<engine::render::SpriteRenderer>();
    for (int c = 0; c < 3; ++c) {
      engine::GameObject& part = world.CreateObject("Part");
      part.SetParent(&o);
      part.AddComponent<engine::render::SpriteRenderer>();
    }
    o.AddComponent<game::EffectSpriteOutline>();
  }
  for (auto _ : state) world.Tick();
}
BENCHMARK(BM_OutlineFrameOf100Entities);

// The receiver of event 3 on a warm pool: take the effect object, place it, play its state, and
// return it.
void BM_ShowPooledEffect(benchmark::State& state) {
  engine::World world(engine::WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  game::RegisterCoreTypes(world.registry());
  game::RegisterCombatTypes(world.registry());
  engine::GameObject& managers = world.CreateObject("Managers");
  managers.AddComponent<game::NetworkManager>();
  auto& effects = managers.AddComponent<game::EffectManager>();
  world.Tick();
  for (auto _ : state) {
    effects.ShowLocalEffect("Effect_Entity Hit", {1, 2, 0}, 90, true);
    if (auto* shown = world.FindObjectOfType<game::EffectAutoDestroy>()) game::NetworkManager::PushObject(shown->gameObject());
  }
}
BENCHMARK(BM_ShowPooledEffect);

}  // namespace
