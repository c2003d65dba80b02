#include "game/combat/effect_sprite_outline.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/color.h"

namespace game {

namespace {

using engine::render::SpriteRenderer;

engine::Routine Flash(engine::Handle<EffectSpriteOutline> self) {
  co_await engine::WaitForSeconds{EffectSpriteOutline::kFlashSeconds};
  if (EffectSpriteOutline* o = self.Get()) {
    o->ClearFlash();
    o->currentFlashCoroutine = {};
  }
}

}  // namespace

void EffectSpriteOutline::OnEnable() {
  spriteRenderers.clear();
  Collect(gameObject());
  // Room for the orders a sink records, made with the object rather than in its first fight.
  authoredOrders_.reserve(spriteRenderers.size());
  WriteOutline(outline);
}

void EffectSpriteOutline::Collect(engine::GameObject& object) {
  if (auto* r = object.TryGet<SpriteRenderer>()) spriteRenderers.push_back(r->HandleAs<SpriteRenderer>());
  for (const auto& child : object.children())
    if (engine::GameObject* c = child.Get(); c && c->activeSelf()) Collect(*c);
}

// Written again only when it changed: nothing else writes these two properties. Compared as
// set, before the rounding to bytes, which costs more than the compare.
void EffectSpriteOutline::Update() {
  if (written_ && written_->first == outline && written_->second == color) return;
  WriteOutline(outline);
}

// Leaving the scene also ends the flash routine, so the flash is put out here rather than left on.
void EffectSpriteOutline::OnDisable() {
  WriteOutline(false);
  world().routines().Stop(currentFlashCoroutine);
  currentFlashCoroutine = {};
  ClearFlash();
}

void EffectSpriteOutline::WriteOutline(bool drawn) {
  const auto color8 = engine::render::ToColor8(color);
  for (const auto& h : spriteRenderers) {
    if (SpriteRenderer* r = h.Get()) {
      r->properties.SetFloat("_Outline", drawn ? 1.0f : 0.0f);
      r->properties.SetColor("_OutlineColor", color8);
    }
  }
  written_.emplace(drawn, color);
}

void EffectSpriteOutline::SetFlash(float amount) {
  for (const auto& h : spriteRenderers)
    if (SpriteRenderer* r = h.Get()) r->properties.SetFloat("_FlashAmount", amount);
}

void EffectSpriteOutline::FlashWhite() {
  // No routine runs on a parked object, so nothing would put the flash out again.
  if (!isActiveAndEnabled()) return;
  if (currentFlashCoroutine) {
    world().routines().Stop(currentFlashCoroutine);
    ClearFlash();
  }
  SetFlash(1);
  currentFlashCoroutine = StartRoutine(Flash(HandleAs<EffectSpriteOutline>()));
}

void EffectSpriteOutline::ClearFlash() { SetFlash(0); }

void EffectSpriteOutline::SinkSortingOrders() {
  for (const auto& h : spriteRenderers) {
    SpriteRenderer* r = h.Get();
    if (!r) continue;
    auto it = std::find_if(authoredOrders_.begin(), authoredOrders_.end(), [&](const auto& e) { return e.first == h; });
    if (it == authoredOrders_.end()) it = authoredOrders_.insert(authoredOrders_.end(), {h, r->orderInLayer});
    if (it->second >= kSinkFrom) r->orderInLayer = it->second - kSink;
  }
}

}  // namespace game
