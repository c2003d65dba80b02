/*
 * Swaps a camera between two textures and drives the "_a" parameter of the object's sprite through
 * a hold and a fade. Each enable starts the Collapse routine, which sets the hold value, waits,
 * and then leaves the fade to a tween from BeginRecovery. The first enable comes before Start has
 * made the temporary texture, so `prepared_` decides whether OnEnable or Start points the camera
 * at it. Disabling and destroying both undo the swap through Retarget.
 */
#include "game/combat/effect_collapse_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_service.h"
#include "engine/tween/tween_service.h"

namespace game {

namespace {

using engine::render::SpriteRenderer;

engine::Routine Collapse(engine::Handle<EffectCollapseHandler> self) {
  // On a first enable this wait gives Start time to run; if it still has not, the routine ends
  // below without a collapse.
  co_await engine::WaitRealtime{EffectCollapseHandler::kStartDelay};
  float hold = 0;
  {
    // The handle is resolved again after each wait, since the object may be gone by then; only the
    // hold time is carried across the next one.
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
  SpriteRenderer* r = gameObject().TryGet<SpriteRenderer>();
  if (r) newMaterial = r->HandleAs<SpriteRenderer>();
  // Set before the early returns, so "_a" is still driven when there is no camera or the texture
  // cannot be made.
  prepared_ = true;
  auto* render = world().FindService<engine::render::RenderService>();
  engine::render::TargetCamera* camera = effectCamera.Get();
  if (!render || !camera) return;
  if (!originalRenderTexture.texture) originalRenderTexture = camera->targetTexture;
  auto& renderer = render->renderer();
  temporaryRenderTexture = {originalRenderTexture.width, originalRenderTexture.height, {}};
  if (!renderer.MakeRenderTexture(temporaryRenderTexture)) return;
  renderer.CopyInto(originalRenderTexture.texture, temporaryRenderTexture.texture);
  Retarget(camera->target, temporaryRenderTexture.texture);
  if (r) {
    r->material = engine::render::SpriteMaterial::Collapse;
    r->properties.SetTexture("_Collapse_Tex", temporaryRenderTexture.texture);
  }
}

void EffectCollapseHandler::OnEnable() {
  // The first enable comes before Start, which points the camera itself.
  if (prepared_) Retarget(originalRenderTexture.texture, temporaryRenderTexture.texture);
  StartRoutine(Collapse(HandleAs<EffectCollapseHandler>()));
}

void EffectCollapseHandler::Retarget(engine::render::TextureId from, engine::render::TextureId texture) {
  engine::render::TargetCamera* camera = effectCamera.Get();
  // The match on `from` makes a repeated call harmless, as when a destroy follows a disable, and
  // leaves alone a camera that was pointed elsewhere meanwhile.
  if (camera && texture && camera->target == from) camera->target = texture;
}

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
void EffectCollapseHandler::OnDisable() {
  sequence.Kill();
  Retarget(temporaryRenderTexture.texture, originalRenderTexture.texture);
}

void EffectCollapseHandler::OnDestroy() {
  Retarget(temporaryRenderTexture.texture, originalRenderTexture.texture);
  if (!temporaryRenderTexture.texture) return;
  // The sprite lets go of the texture before it is released, as the camera did above.
  if (SpriteRenderer* r = newMaterial.Get()) r->properties.SetTexture("_Collapse_Tex", {});
  if (auto* render = world().FindService<engine::render::RenderService>())
    render->renderer().ReleaseRenderTexture(temporaryRenderTexture);
  temporaryRenderTexture.texture = {};
}

}  // namespace game
