/*
 * Runs a sprite state machine and mirrors its parameters over the network. Update moves the time
 * in the current state, tries the controller's transitions, puts the resulting frame on the
 * renderer and then sends changed parameters. Two members, current_ and time_, say what plays; the
 * frame is derived from them whenever it is needed. The parameter list has the order of the
 * controller's own, so conditions, speed parameters and network messages address it by plain
 * index. Setters mark what they change, and a send clears the marks.
 */
#include "engine/anim/sprite_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator_controllers.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite_renderer.h"

namespace engine::anim {

namespace {

using Type = AnimatorParameterType;
using Mode = AnimatorConditionMode;

const char* KindName(Type type) {
  switch (type) {
    case Type::Bool: return "bool";
    case Type::Float: return "float";
    case Type::Int: return "int";
    case Type::Trigger: return "trigger";
  }
  return "?";
}

}  // namespace

// The string must stay equal to the one SendParameters passes to RPC, since the call is named by
// it on both sides.
void SpriteAnimator::RemoteCalls(net::RemoteCallTable<SpriteAnimator>& calls) {
  calls.Add("SyncAnimatorParameters", &SpriteAnimator::SyncAnimatorParameters);
}

// A controller that loads starts its own default state. If it fails to load, the object falls back
// to `defaultState`, looked up among the authored states.
void SpriteAnimator::Awake() {
  if (!controller.empty() && SetController(controller)) return;
  if (!defaultState.empty()) Play(defaultState);
}

void SpriteAnimator::Update() {
  const Time& time = world().time();
  // A timeline sampled this animator this frame: it shows what the track says.
  if (heldFrame_ != time.frameCount) Advance(time.deltaTime * speed);
  // Runs on held frames too, and on unscaled time, so slowed or paused game time does not delay
  // the sends.
  if (syncParameters) SendParameters(time.unscaledDeltaTime);
}

// A loaded controller hides the authored states entirely. current_ indexes whichever list this
// returns, so swapping the controller has to set current_ anew.
const std::vector<SpriteAnimation>& SpriteAnimator::States() const { return controller_ ? controller_->states : states; }

// With duplicate names the first one is found.
int SpriteAnimator::FindState(std::string_view name) const {
  const auto& all = States();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].name == name) return static_cast<int>(i);
  return -1;
}

// Playing the state that already runs restarts it. For 8 frames at 4 per second the length is 2 s,
// so a normalized time of 0.5 sets time_ to 1 s and shows frame 4.
bool SpriteAnimator::Play(std::string_view stateName, float normalizedTime) {
  const int index = FindState(stateName);
  if (index < 0) return false;
  current_ = index;
  const float length = States()[static_cast<std::size_t>(index)].Length();
  // Zero, negative, NaN and infinite starts become 0, so time_ begins as a usable number.
  time_ = normalizedTime > 0 && std::isfinite(normalizedTime) ? normalizedTime * length : 0;
  ShowFrame();
  return true;
}

// Unlike Advance, this takes `seconds` as the position itself: no speed is applied and no
// transition is tried.
bool SpriteAnimator::Sample(std::string_view stateName, float seconds) {
  const int index = FindState(stateName);
  if (index < 0) return false;
  current_ = index;
  time_ = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
  // Update compares this with the current frame count and skips Advance on a match; from the next
  // frame on, the state plays on from here.
  heldFrame_ = world().time().frameCount;
  ShowFrame();
  return true;
}

// Needs a current state, which Advance has checked. A state speed of 1.5 with a speed parameter of
// 2 gives 3.
float SpriteAnimator::StateSpeed() const {
  float s = States()[static_cast<std::size_t>(current_)].speed;
  if (controller_) {
    const int p = controller_->SpeedParameterOf(current_);
    if (p >= 0) s *= parameters_[static_cast<std::size_t>(p)].floatValue;
  }
  return s;
}

void SpriteAnimator::Advance(float seconds) {
  if (current_ < 0) return;
  const float step = seconds * StateSpeed();
  // A zero, negative or non-finite step leaves the time where it is, so states do not run
  // backwards. Transitions are still tried below, so a state stopped by its speed can be left.
  if (step > 0 && std::isfinite(step)) time_ += step;
  if (controller_) TryTransitions();
  ShowFrame(false);
}

bool SpriteAnimator::Holds(const AnimatorController::ResolvedCondition& c) const {
  const Parameter& p = parameters_[static_cast<std::size_t>(c.parameter)];
  // Thresholds are floats, so an int is converted before it is compared. Bools and triggers use
  // boolValue instead and ignore this number.
  const float value = p.type == Type::Float ? p.floatValue : static_cast<float>(p.intValue);
  switch (c.mode) {
    case Mode::If: return p.boolValue;
    case Mode::IfNot: return !p.boolValue;
    case Mode::Greater: return value > c.threshold;
    case Mode::Less: return value < c.threshold;
    case Mode::Equals: return static_cast<float>(p.intValue) == c.threshold;
    case Mode::NotEqual: return static_cast<float>(p.intValue) != c.threshold;
  }
  return false;
}

// The index list already holds the transitions that can leave this state, in file order, so the
// first match wins.
void SpriteAnimator::TryTransitions() {
  const auto& transitions = controller_->resolvedTransitions();
  for (const int index : controller_->TransitionsFrom(current_)) {
    const auto& t = transitions[static_cast<std::size_t>(index)];
    // Without this, a transition from any state whose conditions stay true would restart its
    // target each frame.
    if (t.from < 0 && t.to == current_) continue;
    // In a state 0.5 s long, an exit time of 0.5 lets the transition pass from 0.25 s on.
    if (t.exitTime > 0 && normalizedTime() < t.exitTime) continue;
    // An empty condition list counts as holding, so such a transition fires on its exit time
    // alone.
    if (!std::all_of(t.conditions.begin(), t.conditions.end(), [this](const auto& c) { return Holds(c); })) continue;
    // Triggers are cleared after the whole list has held. One whose transition fails on another
    // condition stays set and can fire on a later frame.
    for (const auto& c : t.conditions) {
      Parameter& p = parameters_[static_cast<std::size_t>(c.parameter)];
      if (p.type == Type::Trigger) p.boolValue = false;
    }
    current_ = t.to;
    time_ = 0;
    // Stops here because the list being walked belongs to the state just left. Time beyond the
    // exit point is not carried over.
    return;
  }
}

bool SpriteAnimator::SetController(std::string_view path) {
  std::shared_ptr<const AnimatorController> next;
  try {
    // Loaded into a local before a member is touched, so a failure leaves states, parameters and
    // playback as they were.
    next = AnimatorControllers::Of(world()).Load(path);
  } catch (const std::exception& e) {
    LogError("[anim] {} keeps its controller: {}", gameObject().Path(), e.what());
    return false;
  }
  std::vector<Parameter> kept;
  kept.reserve(next->parameters.size());
  for (const AnimatorParameter& def : next->parameters) {
    // A trigger starts clear even if the asset gives it a true default.
    Parameter p{def.name, def.type, def.defaultBool && def.type != Type::Trigger, def.defaultFloat, def.defaultInt, true};
    const auto old = std::find_if(parameters_.begin(), parameters_.end(),
                                  [&](const Parameter& o) { return o.name == def.name && o.type == def.type; });
    // Both name and type must match: a float "Speed" does not carry over into an int "Speed". A
    // trigger still waiting to be consumed stays set.
    if (old != parameters_.end()) p = *old;
    // Taken from the new definition, because the line above may have copied the flag of the old
    // controller.
    p.local = def.local;
    // Everything goes to the copies at the next send, but a trigger only when it is set.
    p.changed = p.type != Type::Trigger || p.boolValue;
    kept.push_back(std::move(p));
  }
  parameters_ = std::move(kept);
  // Tells ParameterRef and other holders of an index that their index may now mean another
  // parameter.
  ++parameterLayout_;
  anyChanged_ = std::any_of(parameters_.begin(), parameters_.end(), [](const Parameter& p) { return p.changed; });
  controller_ = std::move(next);
  // Awake passes a view of this same string, so a separate copy is made before assigning.
  controller = std::string(path);
  current_ = controller_->defaultStateIndex();
  time_ = 0;
  // Forced, since the new state and frame numbers may equal those shown last and yet stand for
  // another sprite.
  ShowFrame();
  return true;
}

bool SpriteAnimator::IsInState(std::string_view stateName) const {
  const SpriteAnimation* s = currentState();
  return s != nullptr && s->name == stateName;
}

const SpriteAnimation* SpriteAnimator::currentState() const {
  return current_ < 0 ? nullptr : &States()[static_cast<std::size_t>(current_)];
}

// Not wrapped for loops: 3 s into a 2 s state is 1.5. A frame rate of 0 or less has length 0 and
// therefore reads as 1, like a state without frames.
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
  // At 12 frames per second, 0.3 s gives 3.6, so 3 frames have passed.
  const double passed = std::floor(static_cast<double>(time_) * static_cast<double>(s->frameRate));
  // Written as a negated comparison so that NaN lands here too and shows the first frame.
  if (!(passed > 0)) return 0;
  // With 6 frames and 14 passed, a loop shows frame 2, and a state that does not loop stays on
  // frame 5. An infinite count shows frame 0 in a loop and the last frame otherwise.
  if (s->loop) return static_cast<int>(std::isfinite(passed) ? std::fmod(passed, count) : 0);
  return static_cast<int>(std::min(passed, count - 1));
}

void SpriteAnimator::ShowFrame(bool always) {
  const int index = frameIndex();
  // A state without frames leaves the sprite shown before it in place.
  if (index < 0) return;
  render::SpriteRenderer* renderer = renderer_.Get();
  if (renderer == nullptr) {
    // Searched again while the handle gives nothing, so a renderer added or replaced later is
    // picked up.
    renderer = gameObject().TryGet<render::SpriteRenderer>();
    if (renderer == nullptr) return;
    renderer_ = renderer->HandleAs<render::SpriteRenderer>();
    // A renderer just found has not received the sprite, even if the state and frame match those
    // shown last.
    always = true;
  }
  // Most frames of a state last several game frames: the sprite is copied when it changes.
  if (!always && current_ == shownState_ && index == shownFrame_) return;
  renderer->sprite = currentState()->frames[static_cast<std::size_t>(index)];
  shownState_ = current_;
  shownFrame_ = index;
}

// ---- parameters ----

bool SpriteAnimator::IsLocal(std::string_view name) const {
  return std::any_of(parameters_.begin(), parameters_.end(), [&](const Parameter& p) { return p.local && p.name == name; });
}

int SpriteAnimator::ParameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Names alone are remembered, so a second complaint about the same name is dropped even if it
// concerns another type.
void SpriteAnimator::WarnOnce(std::string_view name, Type type) const {
  if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
  warned_.emplace_back(name);
  LogWarning("[anim] {} has no {} parameter \"{}\"", gameObject().Path(), KindName(type), name);
}

// The type must match exactly, so SetBool cannot set a trigger. An index outside the list is
// logged as its number, such as "#7".
SpriteAnimator::Parameter* SpriteAnimator::Writable(int index, Type type) {
  const bool known = index >= 0 && static_cast<std::size_t>(index) < parameters_.size();
  if (known && parameters_[static_cast<std::size_t>(index)].type == type) return &parameters_[static_cast<std::size_t>(index)];
  WarnOnce(known ? parameters_[static_cast<std::size_t>(index)].name : "#" + std::to_string(index), type);
  return nullptr;
}

const SpriteAnimator::Parameter* SpriteAnimator::Readable(std::string_view name, Type type) const {
  const int index = ParameterIndex(name);
  if (index >= 0) {
    const Parameter& p = parameters_[static_cast<std::size_t>(index)];
    // Reading is looser than writing: a trigger can be read as a bool.
    if (p.type == type || (type == Type::Bool && p.type == Type::Trigger)) return &p;
  }
  WarnOnce(name, type);
  return nullptr;
}

void SpriteAnimator::SetBool(int index, bool value) {
  Parameter* p = Writable(index, Type::Bool);
  // An equal value is not marked, so setting the same value each frame causes no sends.
  if (!p || p->boolValue == value) return;
  p->boolValue = value;
  p->changed = anyChanged_ = true;
}

void SpriteAnimator::SetFloat(int index, float value) {
  Parameter* p = Writable(index, Type::Float);
  // A speed or threshold of NaN would freeze or break the state machine.
  if (!p || p->floatValue == value || !std::isfinite(value)) return;
  p->floatValue = value;
  p->changed = anyChanged_ = true;
}

void SpriteAnimator::SetInt(int index, std::int32_t value) {
  Parameter* p = Writable(index, Type::Int);
  if (!p || p->intValue == value) return;
  p->intValue = value;
  p->changed = anyChanged_ = true;
}

void SpriteAnimator::SetBool(std::string_view name, bool value) {
  const int index = ParameterIndex(name);
  // Reported here because the index setter would know the parameter just as "#-1".
  if (index < 0) return WarnOnce(name, Type::Bool);
  SetBool(index, value);
}

void SpriteAnimator::SetFloat(std::string_view name, float value) {
  const int index = ParameterIndex(name);
  if (index < 0) return WarnOnce(name, Type::Float);
  SetFloat(index, value);
}

void SpriteAnimator::SetInt(std::string_view name, std::int32_t value) {
  const int index = ParameterIndex(name);
  if (index < 0) return WarnOnce(name, Type::Int);
  SetInt(index, value);
}

void SpriteAnimator::SetTrigger(std::string_view name) {
  const int index = ParameterIndex(name);
  if (index < 0) return WarnOnce(name, Type::Trigger);
  Parameter* p = Writable(index, Type::Trigger);
  if (!p) return;
  // No test for an equal value: setting a trigger that is still waiting marks it again, so it is
  // sent once more if the earlier set has already gone out.
  p->boolValue = true;
  p->changed = anyChanged_ = true;
}

void SpriteAnimator::ResetTrigger(std::string_view name) {
  const int index = ParameterIndex(name);
  // anyChanged_ may stay true after a reset; the next send then finds nothing to list and makes no
  // call.
  if (index < 0) return WarnOnce(name, Type::Trigger);
  // Reset before it was sent, it never reaches the copies.
  if (Parameter* p = Writable(index, Type::Trigger)) p->boolValue = p->changed = false;
}

bool SpriteAnimator::GetBool(std::string_view name) const {
  const Parameter* p = Readable(name, Type::Bool);
  return p && p->boolValue;
}

float SpriteAnimator::GetFloat(std::string_view name) const {
  const Parameter* p = Readable(name, Type::Float);
  return p ? p->floatValue : 0;
}

std::int32_t SpriteAnimator::GetInt(std::string_view name) const {
  const Parameter* p = Readable(name, Type::Int);
  return p ? p->intValue : 0;
}

// ---- sync ----

void SpriteAnimator::SendParameters(float realSeconds) {
  if (!syncParameters || parameters_.empty()) return;
  auto* view = gameObject().TryGet<net::NetworkView>();
  if (view == nullptr) {
    if (!warnedNoView_) LogWarning("[anim] {} syncs its parameters but has no network view", gameObject().Path());
    warnedNoView_ = true;
    return;
  }
  // Returning below keeps the change marks and halts both timers, so waiting changes go out once
  // this client is in a room and owns the view.
  auto* service = world().FindService<net::NetworkService>();
  // Offline there is no other client to hear them.
  if (service == nullptr || !service->client().InRoom() || service->client().IsOfflineMode() || view->viewId() == 0 ||
      !view->isMine())
    return;
  // The slack keeps float sums of frame times (5 x 0.02 falls just short of 0.1) on schedule.
  constexpr float kSlack = 1e-4f;
  // Capped, so quiet time is not saved up: after 3 s without changes the next one goes out at
  // once, and the one after it waits about 0.1 s.
  sinceSync_ = std::min(sinceSync_ + realSeconds, kSyncInterval);
  sinceFullSync_ += realSeconds;
  const bool full = sinceFullSync_ + kSlack >= kFullSyncInterval;
  // A full send is due by time alone; a partial one needs both a change and the shorter interval.
  if (!full && !(anyChanged_ && sinceSync_ + kSlack >= kSyncInterval)) return;

  net::ValueArray values;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    Parameter& p = parameters_[i];
    // A trigger goes only when it was set: resending it would fire it again on the copy.
    if (!p.local && (p.changed || (full && p.type != Type::Trigger))) {
      // Entries are index and value pairs, such as 0, 1.5, 2, true. CheckReceived expects the
      // index as a 32-bit int and the value in its parameter's own type.
      values.emplace_back(static_cast<std::int32_t>(i));
      switch (p.type) {
        case Type::Bool: values.emplace_back(p.boolValue); break;
        case Type::Float: values.emplace_back(p.floatValue); break;
        case Type::Int: values.emplace_back(p.intValue); break;
        case Type::Trigger: values.emplace_back(true); break;
      }
    }
    // Cleared for local parameters as well, which are left out of the list but may have been
    // marked by a setter.
    p.changed = false;
  }
  anyChanged_ = false;
  sinceSync_ = 0;
  if (full) sinceFullSync_ = 0;
  // The list is empty when, for example, just local parameters changed.
  if (!values.empty())
    view->RPC("SyncAnimatorParameters", net::CallTarget::Others, controller_->parameterListId(), values);
}

// Tests run from the list as a whole to the single entry, and the first fault is returned as text
// for the log.
std::string SpriteAnimator::CheckReceived(std::int32_t parameterList, const net::ValueArray& values) const {
  if (!controller_ || parameterList != controller_->parameterListId())
    return "parameter list " + std::to_string(parameterList) + " is not this controller's";
  // Values come in pairs, at most one pair per parameter: with 3 parameters, 6 values pass while 5
  // or 8 do not.
  if (values.size() % 2 != 0 || values.size() > 2 * parameters_.size())
    return std::to_string(values.size()) + " values for " + std::to_string(parameters_.size()) + " parameters";
  for (std::size_t i = 0; i < values.size(); i += 2) {
    const std::int32_t* index = values[i].TryGet<std::int32_t>();
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= parameters_.size())
      return "entry " + std::to_string(i / 2) + " names no parameter";
    const Parameter& p = parameters_[static_cast<std::size_t>(*index)];
    if (p.local) return "\"" + p.name + "\" is set by each client";
    const net::Value& value = values[i + 1];
    bool fits = false;
    switch (p.type) {
      case Type::Bool: fits = value.Is<bool>(); break;
      // A false is refused, since applying it would clear a trigger the copy has yet to consume.
      case Type::Trigger: fits = value.Is<bool>() && *value.TryGet<bool>(); break;
      case Type::Int: fits = value.Is<std::int32_t>(); break;
      case Type::Float:
        if (value.Is<float>() && !std::isfinite(*value.TryGet<float>())) return "\"" + p.name + "\" is not a finite number";
        fits = value.Is<float>();
        break;
    }
    if (!fits) return "\"" + p.name + "\" should be a " + KindName(p.type) + ", got " + value.TypeName();
  }
  return {};
}

void SpriteAnimator::SyncAnimatorParameters(const net::RemoteCallInfo& info, std::int32_t parameterList,
                                            net::ValueArray values) {
  if (!info.senderControlsView) {
    LogWarning("[anim] parameters of {} from actor {}, who does not own it: dropped", gameObject().Path(), info.sender);
    return;
  }
  // Checked whole before any is applied: a bad list changes nothing.
  if (const std::string fault = CheckReceived(parameterList, values); !fault.empty()) {
    LogWarning("[anim] dropped parameters of {} from actor {}: {}", gameObject().Path(), info.sender, fault);
    return;
  }
  // Written straight into the parameters, not through the setters, so received values are not
  // marked for sending. The index and value reads go unchecked here because CheckReceived has
  // tested each pair.
  for (std::size_t i = 0; i < values.size(); i += 2) {
    Parameter& p = parameters_[static_cast<std::size_t>(*values[i].TryGet<std::int32_t>())];
    const net::Value& value = values[i + 1];
    switch (p.type) {
      case Type::Bool:
      case Type::Trigger: p.boolValue = *value.TryGet<bool>(); break;
      case Type::Int: p.intValue = *value.TryGet<std::int32_t>(); break;
      case Type::Float: p.floatValue = *value.TryGet<float>(); break;
    }
  }
}

void RegisterAnimTypes(reflect::Registry& registry) {
  // The animator is registered last below, so finding it means the records it needs are there.
  if (registry.Get<SpriteAnimator>()) return;
  // Comes first because a state's frames are sprite descriptors.
  if (!registry.Get<render::SpriteRenderer>()) render::RegisterRenderTypes(registry);
  registry.Record<SpriteAnimation>("SpriteAnimation")
      .Field("name", &SpriteAnimation::name)
      .Field("frames", &SpriteAnimation::frames)
      .Field("frameRate", &SpriteAnimation::frameRate)
      .Field("loop", &SpriteAnimation::loop)
      .Field("speed", &SpriteAnimation::speed)
      .Field("speedParameter", &SpriteAnimation::speedParameter);
  RegisterAnimatorControllerTypes(registry);
  registry.Component<SpriteAnimator>("SpriteAnimator")
      .Field("states", &SpriteAnimator::states)
      .Field("defaultState", &SpriteAnimator::defaultState)
      .Field("speed", &SpriteAnimator::speed)
      .Field("controller", &SpriteAnimator::controller)
      .Field("syncParameters", &SpriteAnimator::syncParameters);
}

}  // namespace engine::anim
