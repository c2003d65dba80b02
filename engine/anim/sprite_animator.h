#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/sprite_animation.h"
#include "engine/core/component.h"
#include "engine/net/remote_call_table.h"

namespace engine::reflect {
class Registry;
}
namespace engine::render {
class SpriteRenderer;
}

namespace engine::anim {

/// Plays named frame states on the sprite renderer of its own object, advanced by game time
/// each frame. Normalized time counts passes through the current state: 0 at its start, 1 at
/// the end of its last frame, and on beyond 1 (a looping state wraps its frames, not the time).
///
/// The states are the authored `states`, or those of a controller (`controller`, an asset path
/// such as "Animation/Enemy"), which adds typed parameters and transitions between the states.
/// With a controller, each frame the current state advances, then the transitions that leave
/// it are tried in the controller's order and the first that holds fires (one a frame); the
/// triggers its conditions read are consumed then. Setting an unknown parameter, or one of
/// another type, changes nothing and is logged once per name; getters then read false or 0.
///
/// With `syncParameters`, on an object with a NetworkView, the view's owner sends the
/// parameters that changed at most 10 times a second, and all of them every 5 s, to the other
/// clients as "SyncAnimatorParameters": its controller's `parameterListId` and a list of
/// parameter places in the controller's list, each followed by its value; those the controller
/// marks `local` stay out. A copy applies one only from the view's owner, only for a controller
/// with the same list, and only whole.
class SpriteAnimator : public Component {
 public:
  /// Seconds of real time between two sends of changed parameters, at least.
  static constexpr float kSyncInterval = 0.1f;
  /// Seconds of real time between two sends of every parameter.
  static constexpr float kFullSyncInterval = 5;

  std::vector<SpriteAnimation> states;
  /// The state played when the object wakes without a controller; empty shows nothing until `Play`.
  std::string defaultState;
  /// Multiplies the game time the animator advances by.
  float speed = 1;
  /// Asset path of the controller loaded when the object wakes; empty for none.
  std::string controller;
  /// Send the parameters from the owner to the copies (needs a NetworkView on this object).
  bool syncParameters = false;

  static void RemoteCalls(net::RemoteCallTable<SpriteAnimator>& calls);

  void Awake() override;
  void Update() override;

  /// Starts the named state at `normalizedTime` (0 its first frame); false (and nothing
  /// changes) when no state has that name.
  bool Play(std::string_view stateName, float normalizedTime = 0);
  /// Moves the current state on by `seconds` times its speed (and speed parameter), then,
  /// with a controller, tries the transitions, and shows the frame.
  void Advance(float seconds);
  /// Shows `stateName` at `seconds` into it, and holds the state machine for this frame (a
  /// timeline track drives the animator). False when no state has that name.
  bool Sample(std::string_view stateName, float seconds);
  /// Swaps in the controller at `path`: parameters of the same name and type keep their values,
  /// the others start at their defaults, and the new default state plays. On a load failure
  /// (logged with the file and field) the animator stays as it was and this returns false.
  bool SetController(std::string_view path);

  bool IsInState(std::string_view stateName) const;
  /// The playing state, or null before any state was played.
  const SpriteAnimation* currentState() const;
  float normalizedTime() const;
  /// Index of the frame shown now, -1 with no state or no frames.
  int frameIndex() const;

  /// Whether the parameter named `name` is one each client sets itself (`local` in the
  /// controller); false for none. O(parameters).
  bool IsLocal(std::string_view name) const;
  /// Index of the parameter named `name`, -1 for none; the index setters skip the lookup.
  int ParameterIndex(std::string_view name) const;
  /// Changes whenever the parameters are laid out anew (a controller is set): an index from
  /// ParameterIndex stays good while this stays the same.
  std::uint32_t parameterLayout() const { return parameterLayout_; }
  void SetBool(std::string_view name, bool value);
  void SetFloat(std::string_view name, float value);
  void SetInt(std::string_view name, std::int32_t value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(int index, bool value);
  void SetFloat(int index, float value);
  void SetInt(int index, std::int32_t value);
  /// A bool parameter, or whether a trigger is set.
  bool GetBool(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  std::int32_t GetInt(std::string_view name) const;

  /// Receiver of the owner's parameters; see the class comment.
  void SyncAnimatorParameters(const net::RemoteCallInfo& info, std::int32_t parameterList, net::ValueArray values);

 private:
  struct Parameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool boolValue = false;
    float floatValue = 0;
    std::int32_t intValue = 0;
    /// Changed since the last send (for a trigger: set since then).
    bool changed = false;
    /// Never sent: see AnimatorParameter::local.
    bool local = false;
  };

  const std::vector<SpriteAnimation>& States() const;
  int FindState(std::string_view name) const;
  /// Puts the current frame on the renderer; unless `always`, only when another frame was shown
  /// or the renderer is new.
  void ShowFrame(bool always = true);
  void TryTransitions();
  bool Holds(const AnimatorController::ResolvedCondition& condition) const;
  float StateSpeed() const;
  /// The parameter at `index` when it has `type`; else null, with one log line per name.
  Parameter* Writable(int index, AnimatorParameterType type);
  const Parameter* Readable(std::string_view name, AnimatorParameterType type) const;
  void WarnOnce(std::string_view name, AnimatorParameterType type) const;
  void SendParameters(float realSeconds);
  /// The reason a received list cannot be applied, or empty when it can.
  std::string CheckReceived(std::int32_t parameterList, const net::ValueArray& values) const;

  int current_ = -1;
  float time_ = 0;
  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Parameter> parameters_;
  std::uint32_t parameterLayout_ = 0;
  bool anyChanged_ = false;
  float sinceSync_ = kSyncInterval;
  float sinceFullSync_ = 0;
  std::uint64_t heldFrame_ = std::numeric_limits<std::uint64_t>::max();
  // The renderer, and the state and frame last put on it.
  Handle<render::SpriteRenderer> renderer_;
  int shownState_ = -1;
  int shownFrame_ = -1;
  mutable std::vector<std::string> warned_;
  bool warnedNoView_ = false;
};

/// Registers the animator, its state record, the controller records (and the sprite
/// descriptor they use) once.
void RegisterAnimTypes(reflect::Registry& registry);

}  // namespace engine::anim
