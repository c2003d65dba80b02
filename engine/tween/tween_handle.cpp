/*
 * Lets callers build and steer a sequence through a small value that owns nothing. Each call looks
 * up the current World's tween service afresh, asks it for the slot, and changes that slot or
 * passes a step on to the service. Appended and joined steps are placed by two marks in the slot:
 * its length so far and the start of the tween appended or joined last.
 */
#include "engine/tween/tween_handle.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"

namespace engine {

namespace {

TweenService* CurrentTweens() {
  World* world = World::Current();
  return world ? world->FindService<TweenService>() : nullptr;
}

}  // namespace

bool TweenHandle::isActive() const {
  TweenService* s = CurrentTweens();
  return s && s->Find(*this);
}

bool TweenHandle::isPlaying() const {
  TweenService* s = CurrentTweens();
  const auto* slot = s ? s->Find(*this) : nullptr;
  return slot && slot->playing && !slot->complete;
}

TweenHandle& TweenHandle::Append(Tween tween) {
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) s->AddStep(*this, slot->length, std::move(tween), {}, true);
  return *this;
}

TweenHandle& TweenHandle::Join(Tween tween) {
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) s->AddStep(*this, slot->lastStart, std::move(tween), {}, true);
  return *this;
}

TweenHandle& TweenHandle::AppendInterval(float seconds) {
  // Only the length grows and no step is added, so a Join after the hold still lines up with the
  // last tween.
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this); slot && !slot->started) slot->length += std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::AppendCallback(std::function<void()> callback) {
  // AddStep would take a step with an empty function for a tween, and the placeholder tween used
  // below has no getter or setter to run.
  if (!callback) return *this;
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this))
      s->AddStep(*this, slot->length, Tween(Tween::Kind::Custom, Tween::Type::Float, 0), std::move(callback), false);
  return *this;
}

TweenHandle& TweenHandle::Insert(float seconds, Tween tween) {
  if (TweenService* s = CurrentTweens()) s->AddStep(*this, seconds, std::move(tween), {}, false);
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) slot->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::Loops(int passes) {
  // 0 counts as one pass, and any negative number as endless.
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) slot->loops = passes < 0 ? -1 : std::max(1, passes);
  return *this;
}

TweenHandle& TweenHandle::KeepAfterComplete() {
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) slot->keep = true;
  return *this;
}

TweenHandle& TweenHandle::SetTimeMode(TimeMode mode) {
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) slot->mode = mode;
  return *this;
}

TweenHandle& TweenHandle::OwnedBy(const GameObject& object, bool alsoWhenParked) {
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) {
      // Kept apart from the handle, because a destroyed owner no longer resolves and would
      // otherwise look like no owner at all.
      slot->owned = true;
      slot->owner = object.handle();
      slot->ownerParks = alsoWhenParked;
    }
  return *this;
}

void TweenHandle::Kill(bool complete) {
  if (TweenService* s = CurrentTweens()) s->Kill(*this, complete);
}

// When called from one of the sequence's own callbacks, steps already due in this frame still run;
// only the end of the pass is held back.
void TweenHandle::Pause() {
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) slot->playing = false;
}

void TweenHandle::Play() {
  if (TweenService* s = CurrentTweens())
    if (auto* slot = s->Find(*this)) slot->playing = true;
}

}  // namespace engine
