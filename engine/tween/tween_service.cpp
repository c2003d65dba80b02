/*
 * Keeps sequences in reusable slots and moves them on with each Update. Advance adds the frame's
 * time, RunSteps writes the steps that are due, and Finish ends the last pass. Callbacks run in
 * the middle of this and may kill, pause or start sequences, so Guarded marks the slot busy around
 * them, and the code after a callback compares generations before it goes on. Release makes old
 * handles stale at once, but a busy slot is emptied and offered for reuse only when its outermost
 * Guarded ends.
 */
#include "engine/tween/tween_service.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Float time sums of fixed frames land a hair short of a step's end.
constexpr float kEpsilon = 1e-5f;
}  // namespace

TweenService& TweenService::Of(World& world) {
  if (auto* s = world.FindService<TweenService>()) return *s;
  return world.AddService<TweenService>(world);
}

std::size_t TweenService::activeCount() const {
  return std::size_t(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.live; }));
}

TweenHandle TweenService::Sequence() {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  // The step list keeps its capacity from the slot's last sequence.
  std::vector<Step> steps = std::move(s.steps);
  const std::uint32_t generation = s.generation;
  // The reset also wipes the generation, which has to be put back, or old handles to this slot
  // could match again.
  s = Slot{};
  s.steps = std::move(steps);
  s.generation = generation;
  s.live = true;
  // A sequence made by a callback during Update may land before or after the slot being visited;
  // holding it makes it wait for the next Update in both cases.
  s.held = updating_;
  return TweenHandle(index, s.generation);
}

TweenHandle TweenService::CallAfter(float seconds, std::function<void()> callback, TimeMode mode) {
  TweenHandle h = Sequence();
  // These calls find the service through World::Current(), so world_ has to be the current World.
  // An empty callback leaves just the interval.
  h.AppendInterval(seconds).AppendCallback(std::move(callback)).SetTimeMode(mode);
  return h;
}

TweenService::Slot* TweenService::Find(TweenHandle handle) {
  if (handle.index() >= slots_.size()) return nullptr;
  Slot& s = slots_[handle.index()];
  return s.live && s.generation == handle.generation() ? &s : nullptr;
}

bool TweenService::AddStep(TweenHandle handle, float at, Tween tween, std::function<void()> call, bool isAppend) {
  Slot* s = Find(handle);
  if (!s) return false;
  // RunSteps may be iterating the list when a callback gets here, and an insert would invalidate
  // its iterators.
  if (s->started) {
    LogWarning("[tween] a step added to a sequence that has started running is ignored");
    return false;
  }
  at = std::max(0.0f, at);
  const float end = at + std::max(0.0f, tween.duration());
  const bool isCall = bool(call);
  // Kept in start order (stable), so that a tween due later reads its start after an earlier
  // one has written its end in the same frame.
  auto pos = std::upper_bound(s->steps.begin(), s->steps.end(), at, [](float t, const Step& st) { return t < st.at; });
  // With steps at 0, 1 and 2, a new one at 1 goes just before 2. RunSteps needs this order too, as
  // it stops at the first step not yet due.
  s->steps.insert(pos, Step{at, isCall, false, std::move(tween), std::move(call)});
  s->length = std::max(s->length, end);
  if (isAppend) s->lastStart = at;
  return true;
}

bool TweenService::OwnerGone(const Slot& slot) const {
  if (!slot.owned) return false;
  const GameObject* o = slot.owner.Get();
  return !o || o->isDestroyPending() || (slot.ownerParks && !o->activeInHierarchy());
}

void TweenService::Update() {
  updating_ = true;
  const Time& time = world_.time();
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.live || s.held) continue;
    // Tested before the playing flag, so that paused and kept sequences are released with their
    // owner too.
    if (OwnerGone(s)) {
      Release(i);
      continue;
    }
    if (!s.playing || s.complete) continue;
    Advance(i, s.mode == TimeMode::Real ? time.unscaledDeltaTime : time.deltaTime);
  }
  updating_ = false;
  for (Slot& s : slots_) s.held = false;
}

template <class F>
void TweenService::Guarded(std::uint32_t index, F&& fn) {
  Slot& s = slots_[index];
  const std::uint32_t generation = s.generation;
  // A count and not a flag: Kill(true) from a callback nests a second Guarded on the same slot,
  // and only the outermost may clear functions that are still running.
  ++s.busy;
  try {
    fn();
  } catch (const std::exception& e) {
    LogError("[tween] a sequence's callback threw ({}); the sequence is killed", e.what());
    if (s.live && s.generation == generation) Release(index);
  } catch (...) {
    LogError("[tween] a sequence's callback threw; the sequence is killed");
    if (s.live && s.generation == generation) Release(index);
  }
  if (--s.busy == 0 && s.clearPending) {
    s.clearPending = false;
    s.steps.clear();
    s.onComplete = nullptr;
    free_.push_back(index);
  }
}

void TweenService::Advance(std::uint32_t index, float seconds) {
  Guarded(index, [&] {
    Slot& s = slots_[index];
    s.started = true;
    s.elapsed += std::max(0.0f, seconds);
    for (;;) {
      if (!RunSteps(index)) return;
      // Paused by one of its own callbacks: the rest waits for Play.
      if (!s.playing || s.elapsed + kEpsilon < s.length) return;
      ++s.pass;
      // With length 1, 3 loops and 2.5 s elapsed after a long frame, two passes end here and the
      // third goes on at 0.5. A zero length finishes at once, since subtracting 0 would never end
      // the loop.
      if (s.length > 0 && (s.loops < 0 || s.pass < s.loops)) {
        s.elapsed = std::max(0.0f, s.elapsed - s.length);
        for (Step& st : s.steps) st.done = false;
        continue;
      }
      Finish(index, false);
      return;
    }
  });
}

bool TweenService::RunSteps(std::uint32_t index) {
  Slot& s = slots_[index];
  const std::uint32_t generation = s.generation;
  const auto alive = [&] { return s.live && s.generation == generation; };
  for (Step& st : s.steps) {
    if (st.at > s.elapsed + kEpsilon) break;
    if (st.done) continue;
    if (st.isCall) {
      // Set before the call, so that a Kill(true) from inside it doesn't run it again.
      st.done = true;
      st.call();
    } else {
      st.tween.Begin();
      const float d = st.tween.duration();
      const float into = s.elapsed - st.at;
      // A 0.5 s tween placed at 1 gets t = 0.5 at 1.25. `into` may be below 0 by up to kEpsilon,
      // which Evaluate and ShakeOffset clamp.
      const float t = d <= 0 || into + kEpsilon >= d ? 1.0f : into / d;
      st.tween.Apply(t);
      st.done = t >= 1;
    }
    if (!alive()) return false;
  }
  return true;
}

void TweenService::Finish(std::uint32_t index, bool release) {
  Slot& s = slots_[index];
  const std::uint32_t generation = s.generation;
  // Set first, so that a Kill(true) from the callback only releases the slot instead of completing
  // it twice.
  s.complete = true;
  if (s.onComplete) s.onComplete();
  if (s.live && s.generation == generation && (release || !s.keep)) Release(index);
}

void TweenService::Kill(TweenHandle handle, bool complete) {
  Slot* s = Find(handle);
  if (!s) return;
  const std::uint32_t index = handle.index();
  if (!complete || s->complete) {
    Release(index);
    return;
  }
  Guarded(index, [&] {
    s->started = true;
    // Makes every remaining step of this pass due; further loops are not played.
    s->elapsed = std::max(s->elapsed, s->length);
    if (RunSteps(index)) Finish(index, true);
  });
}

void TweenService::Release(std::uint32_t index) {
  Slot& s = slots_[index];
  if (!s.live) return;
  s.live = false;
  ++s.generation;
  // A callback of this slot is still on the stack, and clearing now would destroy the function it
  // runs in. Guarded clears on the way out.
  if (s.busy > 0) {
    s.clearPending = true;
    return;
  }
  s.steps.clear();
  s.onComplete = nullptr;
  free_.push_back(index);
}

}  // namespace engine
