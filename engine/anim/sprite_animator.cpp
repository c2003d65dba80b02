#include "engine/anim/sprite_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite_renderer.h"

namespace engine::anim {

void SpriteAnimator::Awake() {
  if (!defaultState.empty()) Play(defaultState);
}

void SpriteAnimator::Update() { Advance(world().time().deltaTime * speed); }

bool SpriteAnimator::Play(std::string_view stateName) {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name != stateName) continue;
    current_ = static_cast<int>(i);
    time_ = 0;
    ShowFrame();
    return true;
  }
  return false;
}

void SpriteAnimator::Advance(float seconds) {
  if (current_ < 0 || !(seconds > 0)) return;
  time_ += seconds;
  ShowFrame();
}

const SpriteAnimation* SpriteAnimator::currentState() const {
  return current_ < 0 ? nullptr : &states[static_cast<std::size_t>(current_)];
}

float SpriteAnimator::normalizedTime() const {
  const SpriteAnimation* s = currentState();
  if (!s) return 0;
  const float length = s->Length();
  // A state without frames is over as soon as it starts.
  return length > 0 ? time_ / length : 1;
}

int SpriteAnimator::frameIndex() const {
  const SpriteAnimation* s = currentState();
  if (!s || s->frames.empty()) return -1;
  // Counted in double and bounded before the cast: an authored rate of 0, below 0, not finite
  // or huge (or a state left playing for very long) must neither wrap nor index outside.
  const double count = static_cast<double>(s->frames.size());
  const double passed = std::floor(static_cast<double>(time_) * static_cast<double>(s->frameRate));
  if (!(passed > 0)) return 0;
  if (s->loop) return static_cast<int>(std::isfinite(passed) ? std::fmod(passed, count) : 0);
  return static_cast<int>(std::min(passed, count - 1));
}

void SpriteAnimator::ShowFrame() {
  const int index = frameIndex();
  if (index < 0) return;
  if (auto* renderer = gameObject().TryGet<render::SpriteRenderer>())
    renderer->sprite = currentState()->frames[static_cast<std::size_t>(index)];
}

void RegisterAnimTypes(reflect::Registry& registry) {
  if (registry.Get<SpriteAnimator>()) return;
  if (!registry.Get<render::SpriteRenderer>()) render::RegisterRenderTypes(registry);
  registry.Record<SpriteAnimation>("SpriteAnimation")
      .Field("name", &SpriteAnimation::name)
      .Field("frames", &SpriteAnimation::frames)
      .Field("frameRate", &SpriteAnimation::frameRate)
      .Field("loop", &SpriteAnimation::loop);
  registry.Component<SpriteAnimator>("SpriteAnimator")
      .Field("states", &SpriteAnimator::states)
      .Field("defaultState", &SpriteAnimator::defaultState)
      .Field("speed", &SpriteAnimator::speed);
}

}  // namespace engine::anim
