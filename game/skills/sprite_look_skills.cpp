/*
 * Changes how targets look through their EffectSpriteOutline component, which also serves as the
 * list of their sprite renderers. Blackening and fading go through one shared walk over those
 * renderers, while the outline action writes to the component itself. A target without that
 * component is left as it is by all three.
 */
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/tween/tween_service.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/skills/black_sprite_skill.h"
#include "game/skills/set_outline.h"
#include "game/skills/show_sprite.h"

namespace game {
namespace {

/// Calls `fn` with each sprite renderer of each target that has an outline component.
template <class F>
void ForEachOutlinedSprite(const SkillTargets& targets, F&& fn) {
  for (const auto& handle : targets) {
    engine::GameObject* target = handle.Get();
    auto* outline = target ? target->TryGet<EffectSpriteOutline>() : nullptr;
    if (!outline) continue;
    for (const auto& r : outline->spriteRenderers)
      if (engine::render::SpriteRenderer* renderer = r.Get()) fn(*renderer);
  }
}

}  // namespace

void BlackSpriteSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("isBlack", &Settings::isBlack); }

void BlackSpriteSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  ForEachOutlinedSprite(targets, [&](engine::render::SpriteRenderer& r) {
    // Turning black off does not restore an earlier look: it writes opaque white and kMiddleLayer,
    // whatever the sprite had before, and alpha becomes 1 either way.
    r.color = s.isBlack ? engine::Color{0, 0, 0, 1} : engine::Color{1, 1, 1, 1};
    r.sortingLayer = s.isBlack ? kUILayer : kMiddleLayer;
  });
}

void ShowSprite::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("isShow", &Settings::isShow).Field("durationShow", &Settings::durationShow);
}

void ShowSprite::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  // The tweens need a world even when the caster is gone, so the current one stands in; with
  // neither, no fade starts.
  engine::World* world = context.creator.Get() ? &context.creator.Get()->world() : engine::World::Current();
  if (!world) return;
  // One sequence for this play of the clip, its fades joined at its start; it is released once
  // they end, since the clip acts once and never restarts it.
  engine::TweenHandle sequence;
  const float to = s.isShow ? 1.0f : 0.0f;
  ForEachOutlinedSprite(targets, [&](engine::render::SpriteRenderer& r) {
    // The sequence is made at the first renderer found, so targets without sprites create none.
    // Later renderers join it and fade side by side: three sprites with durationShow 0.5 finish
    // together after 0.5 seconds.
    if (!sequence.isActive()) sequence = engine::TweenService::Of(*world).Sequence();
    sequence.Join(engine::Tween::SpriteAlpha(r, to, s.durationShow));
  });
}

void SetOutline::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("color", &Settings::color).Field("isOutline", &Settings::isOutline);
}

void SetOutline::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  for (const auto& handle : targets)
    if (engine::GameObject* target = handle.Get())
      if (auto* outline = target->TryGet<EffectSpriteOutline>()) {
        // Both values are written even when the outline is switched off, so the colour is replaced
        // too.
        outline->color = s.color;
        outline->outline = s.isOutline;
      }
}

}  // namespace game
