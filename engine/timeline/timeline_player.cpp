/*
 * Runs a timeline by moving a playhead and calling the hooks of the clips it meets. Play builds a
 * graph of behaviours, Run performs one evaluation for both Advance and Evaluate, and EndGraph
 * closes the play and offers the graph for reuse. Hooks may call back into the player, so each
 * change of play raises generation_, and Run gives up as soon as the number differs from the one
 * it started with.
 */
#include "engine/timeline/timeline_player.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/sprite_animator.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline_service.h"

namespace engine::timeline {

TimelinePlayer* ClipBehaviour::player() const { return player_.Get(); }

void TimelinePlayer::OnEnable() {
  if (playOnAwake) Play();
}

void TimelinePlayer::OnDisable() { Stop(); }

void TimelinePlayer::OnDestroy() { Stop(); }

// Loads lazily from the path and sizes the bindings to the tracks, so SetBinding works before the
// first Play. A failed load leaves asset_ null, and the service is asked again next time.
std::shared_ptr<const TimelineAsset> TimelinePlayer::playableAsset() {
  if (!asset_ && !asset.empty()) {
    if (TimelineService* service = TimelineService::Find(world())) {
      asset_ = service->Load(asset);
      ResizeBindings();
    }
  }
  return asset_;
}

void TimelinePlayer::SetAsset(std::shared_ptr<const TimelineAsset> timeline) {
  EndGraph();
  asset_ = std::move(timeline);
  bindings_.clear();
  ResizeBindings();
}

void TimelinePlayer::ResizeBindings() {
  bindings_.resize(asset_ ? asset_->tracks.size() : 0);
}

void TimelinePlayer::Play() {
  if (!isActiveAndEnabled()) {
    LogWarning("[Timeline] {} cannot play while inactive", gameObject().Path());
    return;
  }
  // Unlike Stop, this leaves pendingTime_ alone, so a SetTime made before Play decides where the
  // first evaluation lands.
  EndGraph();
  auto timeline = playableAsset();
  if (!timeline) {
    LogWarning("[Timeline] {} has no timeline to play", gameObject().Path());
    return;
  }
  TimelineService* service = TimelineService::Find(world());
  if (!service) {
    LogError("[Timeline] {} cannot play: the World has no timeline service", gameObject().Path());
    return;
  }
  auto graph = MakeGraph(timeline, *service);
  graph_ = graph;
  time_ = 0;
  playing_ = true;
  const std::uint64_t generation = ++generation_;
  service->Register(*this);
  for (ClipState& state : graph->clips) {
    Call(state, Hook::GraphStart);
    if (generation_ != generation) return;
  }
}

std::shared_ptr<TimelinePlayer::Graph> TimelinePlayer::MakeGraph(const std::shared_ptr<const TimelineAsset>& timeline,
                                                                 TimelineService& service) {
  std::shared_ptr<Graph> graph = service.TakeSpareGraph(timeline);
  if (graph) {
    graph->stopping = false;
    for (ClipState& state : graph->clips) {
      state.entered = state.inFrame = state.crossed = false;
      if (!state.clip->kind->remakeBehaviour(*state.behaviour, state.clip->settings.get()))
        state.behaviour = state.clip->kind->makeBehaviour(state.clip->settings.get());
      // Set for remade behaviours too, since the spare graph may have belonged to another player.
      state.behaviour->player_ = HandleAs<TimelinePlayer>();
    }
    return graph;
  }
  graph = std::make_shared<Graph>();
  graph->asset = timeline;
  for (std::size_t t = 0; t < timeline->tracks.size(); ++t)
    for (const TimelineClip& clip : timeline->tracks[t].clips) {
      ClipState state;
      // A raw pointer into the asset, kept valid by graph->asset.
      state.clip = &clip;
      state.track = t;
      state.behaviour = clip.kind->makeBehaviour(clip.settings.get());
      state.behaviour->player_ = HandleAs<TimelinePlayer>();
      graph->clips.push_back(std::move(state));
    }
  return graph;
}

void TimelinePlayer::Pause() {
  if (!playing_) return;
  playing_ = false;
  ++generation_;
  auto graph = graph_;
  for (ClipState& state : graph->clips)
    if (state.entered) {
      // Cleared so that an Evaluate on the paused graph enters the clip again with
      // OnBehaviourPlay.
      state.entered = false;
      Call(state, Hook::Pause, InfoAt(state, time_, 0));
    }
}

void TimelinePlayer::Stop() {
  EndGraph();
  pendingTime_.reset();
}

void TimelinePlayer::EndGraph() {
  if (!graph_ || graph_->stopping) return;
  auto graph = graph_;
  graph->stopping = true;
  playing_ = false;
  ++generation_;
  // Every clip hears the end, whatever the hooks do meanwhile: a hook that pools the object or
  // calls Stop finds the graph already stopping.
  for (ClipState& state : graph->clips)
    if (state.entered) {
      state.entered = false;
      Call(state, Hook::Pause, InfoAt(state, time_, 0));
    }
  for (ClipState& state : graph->clips) Call(state, Hook::GraphStop);
  // A hook above may have called Play, whose own EndGraph returned early and which then put a new
  // graph in graph_; that one must be left running.
  if (graph_ == graph) {
    graph_.reset();
    if (TimelineService* service = TimelineService::Find(world())) service->KeepSpareGraph(std::move(graph));
  }
}

void TimelinePlayer::SetTime(double seconds) {
  if (!std::isfinite(seconds)) {
    LogWarning("[Timeline] {}: time {} ignored", gameObject().Path(), seconds);
    return;
  }
  pendingTime_ = std::max(0.0, seconds);
}

// Works on a paused graph too, as Run asks for a graph and not for playing_.
void TimelinePlayer::Evaluate() { Run(0, false); }

void TimelinePlayer::Advance(float gameSeconds) { Run(gameSeconds, true); }

std::vector<TimelinePlayer::Output> TimelinePlayer::Outputs() {
  std::vector<Output> out;
  if (auto timeline = playableAsset())
    for (const TimelineTrack& track : timeline->tracks)
      out.push_back({track.name, track.type->name, track.type->binding});
  return out;
}

bool TimelinePlayer::SetBinding(std::size_t track, Handle<GameObject> object) {
  playableAsset();
  if (track >= bindings_.size()) return false;
  bindings_[track] = {object, {}};
  return true;
}

bool TimelinePlayer::SetBinding(std::size_t track, Handle<anim::SpriteAnimator> animator) {
  playableAsset();
  if (track >= bindings_.size()) return false;
  bindings_[track] = {{}, animator};
  return true;
}

// Reads the copy made at the start of Run, so a SetBinding from a hook waits for the next
// evaluation. The handles are resolved at each call, so an object destroyed earlier in the frame
// comes out null.
TrackBinding TimelinePlayer::Resolve(std::size_t track) const {
  if (track >= evalBindings_.size()) return {};
  const Binding& b = evalBindings_[track];
  if (anim::SpriteAnimator* animator = b.animator.Get()) return {&animator->gameObject(), animator};
  return {b.object.Get(), nullptr};
}

// For a clip at 1 with duration 0.5, t = 1.7 gives a local time of 0.5. The clamp needs a duration
// of at least 0, which TimelineAsset::Read ensures.
FrameInfo TimelinePlayer::InfoAt(const ClipState& state, double t, float dt) const {
  const double local = std::clamp(t - state.clip->start, 0.0, state.clip->duration);
  return {local, state.clip->duration, dt};
}

void TimelinePlayer::Run(float frameSeconds, bool advance) {
  if (!graph_ || graph_->stopping) return;
  // Held for the whole evaluation: a callback that ends the play must not free the behaviour
  // that is running.
  auto graph = graph_;
  const std::uint64_t generation = generation_;
  const float dt = advance && std::isfinite(frameSeconds) ? frameSeconds * speed : 0.0f;

  const double previous = time_;
  const bool jump = pendingTime_.has_value();
  // A jump lands on the set time without adding dt; otherwise dt is added, and a negative one
  // holds the playhead in place.
  double next = jump ? *pendingTime_ : previous + std::max(0.0f, dt);
  pendingTime_.reset();
  const double duration = graph->asset->duration;
  const bool ending = next >= duration;
  next = std::min(next, duration);
  time_ = next;
  evalBindings_ = bindings_;

  for (ClipState& s : graph->clips) {
    const TimelineClip& c = *s.clip;
    // Half-open, so of two clips meeting at 2, only the later one is active at exactly 2.
    const bool active = c.start <= next && next < c.end();
    // A clip entered and left within one forward step still gets its frame.
    const bool crossed = !active && !jump && !s.entered && previous <= c.start &&
                         (c.start < next || (ending && c.start <= next)) && c.end() <= next;
    // Stepping from 0.99 to 1.02 crosses a clip spanning 1.00 to 1.01. A zero-length clip at 1 is
    // not yet crossed by a step landing on exactly 1 but by the next one, unless the timeline ends
    // there, when no next step would come.
    s.inFrame = active || crossed;
    s.crossed = crossed;
  }
  for (ClipState& s : graph->clips)
    if (s.entered && !s.inFrame) {
      s.entered = false;
      Call(s, Hook::Pause, InfoAt(s, next, dt));
      if (generation_ != generation) return;
    }
  for (ClipState& s : graph->clips) {
    if (!s.inFrame) continue;
    const FrameInfo info = InfoAt(s, next, dt);
    if (!s.entered) {
      // Set before the call, so that a hook which pauses or stops the player still gets its
      // OnBehaviourPause.
      s.entered = true;
      Call(s, Hook::Play, info);
      if (generation_ != generation) return;
    }
    Call(s, Hook::Prepare, info);
    if (generation_ != generation) return;
  }
  for (ClipState& s : graph->clips) {
    if (!s.inFrame) continue;
    Call(s, Hook::Process, InfoAt(s, next, dt));
    if (generation_ != generation) return;
  }
  // A crossed clip is already behind the playhead, so it leaves in the same evaluation.
  for (ClipState& s : graph->clips)
    if (s.crossed && s.entered) {
      s.entered = false;
      Call(s, Hook::Pause, InfoAt(s, next, dt));
      if (generation_ != generation) return;
    }
  // Clips reaching past the timeline's duration are still entered here and get their pause from
  // EndGraph.
  if (ending) EndGraph();
}

// An exception is logged and dropped, so a failing clip does not keep the others from their hooks.
void TimelinePlayer::Call(ClipState& state, Hook hook, const FrameInfo& info) {
  ClipBehaviour& b = *state.behaviour;
  try {
    switch (hook) {
      case Hook::GraphStart: b.OnGraphStart(); break;
      case Hook::GraphStop: b.OnGraphStop(); break;
      case Hook::Play: b.OnBehaviourPlay(info); break;
      case Hook::Pause: b.OnBehaviourPause(info); break;
      case Hook::Prepare: b.PrepareFrame(info); break;
      case Hook::Process: b.ProcessFrame(info, Resolve(state.track)); break;
    }
  } catch (const std::exception& e) {
    WriteLog(LogType::Exception, fmt::format("Exception in timeline clip \"{}\" on {}: {}", state.clip->kind->name,
                                             gameObject().Path(), e.what()));
  } catch (...) {
    WriteLog(LogType::Exception,
             fmt::format("Exception in timeline clip \"{}\" on {}", state.clip->kind->name, gameObject().Path()));
  }
}

}  // namespace engine::timeline
