#include "game/combat/effect_collapse_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/render_service.h"
#include "engine/tween/tween_service.h"

namespace game {

namespace {

using engine::render::SpriteRenderer;

engine::Routine Collapse(engine::Handle<EffectCollapseHandler> self) {
  co_await engine::WaitRealtime{EffectCollapseHandler::kStartDelay};
  float hold = 0;
  {
    EffectCollapseHandler* h = self.Get();
    if (!h || !h->prepared()) co_return;
    h->SetCollapse(h->collapseStart);
    hold = h->timeWaiting;
  }
  co_await engine::WaitRealtime{hold};
  if (EffectCollapseHandler* h = self.Get()) {
    h->SetCollapse(h->collapseRecover);
    h->BeginRecovery();
  }
}

}  // namespace

void EffectCollapseHandler::Start() {
  if (auto* r = gameObject().TryGet<SpriteRenderer>()) newMaterial = r->HandleAs<SpriteRenderer>();
  if (auto* render = world().FindService<engine::render::RenderService>()) {
    auto& backend = render->renderer().backend();
    engine::render::Image picture;
    if (backend.ReadPixels(picture)) temporaryRenderTexture = backend.CreateTexture(picture);
  }
  prepared_ = true;
}

void EffectCollapseHandler::OnEnable() { StartRoutine(Collapse(HandleAs<EffectCollapseHandler>())); }

void EffectCollapseHandler::SetCollapse(float value) {
  if (SpriteRenderer* r = newMaterial.Get()) r->properties.SetFloat("_a", value);
}

void EffectCollapseHandler::BeginRecovery() {
  sequence.Kill();
  SpriteRenderer* r = newMaterial.Get();
  if (!r) return;
  sequence = engine::TweenService::Of(world())
                 .Sequence()
                 .Append(engine::Tween::MaterialFloat(*r, "_a", 0, timeRecover).SetEase(engine::Ease::Linear))
                 .KeepAfterComplete()
                 .OwnedBy(gameObject());
}

// Left running, an earlier use's recovery would write "_a" over the next use's hold.
void EffectCollapseHandler::OnDisable() { sequence.Kill(); }

void EffectCollapseHandler::OnDestroy() {
  if (!temporaryRenderTexture) return;
  if (auto* render = world().FindService<engine::render::RenderService>())
    render->renderer().backend().DestroyTexture(temporaryRenderTexture);
  temporaryRenderTexture = {};
}

}  // namespace game
