#include "game/combat/effect_shock_wave_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"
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
  if (auto* r = gameObject().TryGet<SpriteRenderer>()) {
    tempMaterial = r->HandleAs<SpriteRenderer>();
    r->material = engine::render::SpriteMaterial::ShockWave;
  }
}

void EffectShockWaveHandler::OnEnable() { StartRoutine(Wave(HandleAs<EffectShockWaveHandler>())); }

void EffectShockWaveHandler::BeginWave() {
  sequence.Kill();
  engine::TweenHandle wave = engine::TweenService::Of(world()).Sequence();
  if (SpriteRenderer* r = tempMaterial.Get()) {
    r->properties.SetFloat("_Size", size);
    r->properties.SetFloat("_WaveDistanceFromCenter", kStartDistance);
    wave.Append(engine::Tween::MaterialFloat(*r, "_WaveDistanceFromCenter", 1, duration).SetEase(engine::Ease::Linear));
  } else {
    wave.AppendInterval(duration);
  }
  // Going back to the pool disables this object, which kills the wave inside its own call.
  sequence = wave.OnComplete([self = HandleAs<EffectShockWaveHandler>()] {
                   EffectShockWaveHandler* h = self.Get();
                   if (!h) return;
                   engine::GameObject* target = h->creator.Get();
                   NetworkManager::PushObject(target ? *target : h->gameObject());
                 })
                 .KeepAfterComplete()
                 .OwnedBy(gameObject());
}

// A wave cut short by parking would otherwise finish in the first frames of the next use, before
// that use's own wave starts, and push the object it was just taken for.
void EffectShockWaveHandler::OnDisable() { sequence.Kill(); }

}  // namespace game
