/*
 * Checks an authored animator controller and turns its names into indices. Resolve works in
 * dependency order: parameters first, then the states that may name a parameter, then the default
 * state and the transitions, which name both. The first broken rule throws an AssetError carrying
 * the path of the offending field, so the derived tables are complete only once Resolve returns.
 * The registration function describes the authored members to the reflection registry.
 */
#include "engine/anim/animator_controller.h"

#include <cmath>

#include "engine/reflect/asset_error.h"
#include "engine/reflect/registry.h"

namespace engine::anim {

namespace {

using Type = AnimatorParameterType;
using Mode = AnimatorConditionMode;

// Bool takes If and IfNot, Trigger only If, Float only the two ordering tests, and Int those plus
// equality.
bool ModeFits(Mode mode, Type type) {
  switch (mode) {
    case Mode::If: return type == Type::Bool || type == Type::Trigger;
    case Mode::IfNot: return type == Type::Bool;
    case Mode::Greater:
    case Mode::Less: return type == Type::Float || type == Type::Int;
    case Mode::Equals:
    case Mode::NotEqual: return type == Type::Int;
  }
  // Reached only when mode holds a number outside the enumerators; such a condition fits no type.
  return false;
}

// Builds one step of an error path: Indexed("conditions", 0) gives "conditions[0]", which Resolve
// joins into "transitions[2].conditions[0].mode".
std::string Indexed(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

}  // namespace

// Gives the first exact match or -1. Resolve relies on "first" to find duplicates.
int AnimatorController::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::ParameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

void AnimatorController::Resolve(const std::string& file) {
  // Throws on every call, so the code after a failed check may assume that the check held.
  auto fail = [&](const std::string& field, const std::string& message) { throw AssetError(file, field, message); };

  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const AnimatorParameter& p = parameters[i];
    if (p.name.empty()) fail(Indexed("parameters", i) + ".name", "a parameter needs a name");
    // The lookup returns the first holder of a name, so the later duplicate is blamed: for "a",
    // "b", "a" the entry at 2 finds 0 and fails.
    if (ParameterIndex(p.name) != static_cast<int>(i)) fail(Indexed("parameters", i) + ".name", "\"" + p.name + "\" is named twice");
    if (!std::isfinite(p.defaultFloat)) fail(Indexed("parameters", i) + ".defaultFloat", "not a finite number");
  }

  // FNV-1a over each name and type, folded to 13 bits.
  std::uint32_t hash = 2166136261u;
  // The multiplication is meant to wrap; unsigned 32-bit arithmetic makes that well defined.
  const auto mix = [&](unsigned char byte) { hash = (hash ^ byte) * 16777619u; };
  for (const AnimatorParameter& p : parameters) {
    for (const char c : p.name) mix(static_cast<unsigned char>(c));
    // The zero byte marks where a name ends, so its last characters and the type byte cannot run
    // together.
    mix(0);
    mix(static_cast<unsigned char>(p.type));
  }
  // Xors bits 0-12, 13-25 and 26-31, giving 0 to 8191; an empty list gives 5377. The id depends on
  // names, types and their order, not on defaults, and different lists can share one.
  parameterListId_ = static_cast<std::int32_t>((hash ^ (hash >> 13) ^ (hash >> 26)) & 0x1FFF);

  // Starts every state at -1, meaning no speed parameter, and drops the results of an earlier
  // Resolve.
  speedParameter_.assign(states.size(), -1);
  for (std::size_t i = 0; i < states.size(); ++i) {
    const SpriteAnimation& s = states[i];
    const std::string at = Indexed("states", i);
    if (s.name.empty()) fail(at + ".name", "a state needs a name");
    if (StateIndex(s.name) != static_cast<int>(i)) fail(at + ".name", "\"" + s.name + "\" is named twice");
    // Written as a negated comparison so that NaN fails too; isfinite then refuses infinity, which
    // does pass "above 0".
    if (!(s.frameRate > 0) || !std::isfinite(s.frameRate)) fail(at + ".frameRate", "must be above 0");
    if (!(s.speed >= 0) || !std::isfinite(s.speed)) fail(at + ".speed", "must be 0 or more");
    // Skips the rest of the loop body, so a check meant for every state has to stand above this
    // line.
    if (s.speedParameter.empty()) continue;
    const int p = ParameterIndex(s.speedParameter);
    // A missing parameter gives -1, and the short circuit keeps that from being used as an index.
    if (p < 0 || parameters[static_cast<std::size_t>(p)].type != Type::Float)
      fail(at + ".speedParameter", "\"" + s.speedParameter + "\" is no float parameter");
    speedParameter_[i] = p;
  }

  // Comes before the default state lookup, which would otherwise report an unknown name when there
  // are no states at all.
  if (states.empty()) fail("states", "a controller needs a state");
  defaultStateIndex_ = StateIndex(defaultState);
  if (defaultStateIndex_ < 0) fail("defaultState", "\"" + defaultState + "\" is no state");

  resolved_.clear();
  byState_.assign(states.size(), {});
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const AnimatorTransition& t = transitions[i];
    const std::string at = Indexed("transitions", i);
    ResolvedTransition r;
    // An empty from means "from any state" and is stored as -1. A failed lookup gives -1 as well,
    // so the next check must look at the authored name to tell them apart.
    r.from = t.from.empty() ? -1 : StateIndex(t.from);
    if (!t.from.empty() && r.from < 0) fail(at + ".from", "\"" + t.from + "\" is no state");
    r.to = StateIndex(t.to);
    r.exitTime = t.exitTime;
    if (r.to < 0) fail(at + ".to", "\"" + t.to + "\" is no state");
    if (!(t.exitTime >= 0) || !std::isfinite(t.exitTime)) fail(at + ".exitTime", "must be 0 or more");
    // Neither a condition nor a time to wait for would fire on every frame.
    if (t.conditions.empty() && t.exitTime == 0) fail(at, "needs a condition or an exit time");
    for (std::size_t c = 0; c < t.conditions.size(); ++c) {
      const AnimatorCondition& cond = t.conditions[c];
      const std::string cat = at + "." + Indexed("conditions", c);
      const int p = ParameterIndex(cond.parameter);
      if (p < 0) fail(cat + ".parameter", "\"" + cond.parameter + "\" is no parameter");
      if (!ModeFits(cond.mode, parameters[static_cast<std::size_t>(p)].type))
        fail(cat + ".mode", "does not fit the type of \"" + cond.parameter + "\"");
      if (!std::isfinite(cond.threshold)) fail(cat + ".threshold", "not a finite number");
      // The condition keeps the parameter's index, so reordering parameters calls for another
      // Resolve.
      r.conditions.push_back({p, cond.mode, cond.threshold});
    }
    // Taken before the push, so it is the position the new entry will have. r is moved from just
    // after, which is why the loop below reads resolved_.back().
    const int index = static_cast<int>(resolved_.size());
    resolved_.push_back(std::move(r));
    // Lists each transition under the states it can leave, in authored order. With states A, B, C,
    // transition 0 from any state and transition 1 from A, A gets 0 and 1 while B and C get only
    // 0.
    for (std::size_t s = 0; s < states.size(); ++s)
      if (resolved_.back().from < 0 || resolved_.back().from == static_cast<int>(s)) byState_[s].push_back(index);
  }
}

void RegisterAnimatorControllerTypes(reflect::Registry& registry) {
  // The controller is registered last, so finding it means the types before it are already in and
  // a repeated call does nothing.
  if (registry.Get<AnimatorController>()) return;
  registry.Enum<AnimatorParameterType>("AnimatorParameterType", {{"Bool", Type::Bool},
                                                                {"Float", Type::Float},
                                                                {"Int", Type::Int},
                                                                {"Trigger", Type::Trigger}});
  registry.Enum<AnimatorConditionMode>("AnimatorConditionMode", {{"If", Mode::If},
                                                                {"IfNot", Mode::IfNot},
                                                                {"Greater", Mode::Greater},
                                                                {"Less", Mode::Less},
                                                                {"Equals", Mode::Equals},
                                                                {"NotEqual", Mode::NotEqual}});
  registry.Record<AnimatorParameter>("AnimatorParameter")
      .Field("name", &AnimatorParameter::name)
      .Field("type", &AnimatorParameter::type)
      .Field("defaultBool", &AnimatorParameter::defaultBool)
      .Field("defaultFloat", &AnimatorParameter::defaultFloat)
      .Field("defaultInt", &AnimatorParameter::defaultInt)
      .Field("local", &AnimatorParameter::local);
  registry.Record<AnimatorCondition>("AnimatorCondition")
      .Field("parameter", &AnimatorCondition::parameter)
      .Field("mode", &AnimatorCondition::mode)
      .Field("threshold", &AnimatorCondition::threshold);
  registry.Record<AnimatorTransition>("AnimatorTransition")
      .Field("from", &AnimatorTransition::from)
      .Field("to", &AnimatorTransition::to)
      .Field("conditions", &AnimatorTransition::conditions)
      .Field("exitTime", &AnimatorTransition::exitTime);
  // Lists only authored members; the resolved indices and the parameter list id are left out
  // because Resolve derives them.
  registry.Record<AnimatorController>("AnimatorController")
      .Field("parameters", &AnimatorController::parameters)
      .Field("states", &AnimatorController::states)
      .Field("defaultState", &AnimatorController::defaultState)
      .Field("transitions", &AnimatorController::transitions);
}

}  // namespace engine::anim
