#include "game/combat/effect_shock_wave_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

using engine::render::SpriteRenderer;

engine::Routine Wave(engine::Handle<EffectShockWaveHandler> self) {
  co_await engine::WaitRealtime{EffectShockWaveHandler::kStartDelay};
  if (EffectShockWaveHandler* h = self.Get()) h->BeginWave();
}

}  // namespace

void EffectShockWaveHandler::Start() {
  if (auto* r = gameObject().TryGet<SpriteRenderer>()) tempMaterial = r->HandleAs<SpriteRenderer>();
}

void EffectShockWaveHandler::OnEnable() { StartRoutine(Wave(HandleAs<EffectShockWaveHandler>())); }

void EffectShockWaveHandler::BeginWave() {
  if (SpriteRenderer* r = tempMaterial.Get()) {
    r->properties.SetFloat("_Size", size);
    r->properties.SetFloat("_WaveDistanceFromCenter", kStartDistance);
  }
  sequence.Kill();
  sequence = engine::Tween(kStartDistance, 1, duration, [renderer = tempMaterial](float v) {
    if (SpriteRenderer* r = renderer.Get()) r->properties.SetFloat("_WaveDistanceFromCenter", v);
  });
  sequence.OnComplete([self = HandleAs<EffectShockWaveHandler>()] {
    EffectShockWaveHandler* h = self.Get();
    if (!h) return;
    engine::GameObject* target = h->creator.Get();
    NetworkManager::PushObject(target ? *target : h->gameObject());
  });
}

// Advanced here rather than in the routine: going back to the pool parks the object, which
// would stop a routine from inside its own step.
void EffectShockWaveHandler::Update() { sequence.Advance(world().time().deltaTime); }

// A wave cut short by parking would otherwise finish in the first frames of the next use, before
// that use's own wave starts, and push the object it was just taken for.
void EffectShockWaveHandler::OnDisable() { sequence.Kill(); }

}  // namespace game
