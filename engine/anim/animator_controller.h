#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/sprite_animation.h"

namespace engine::reflect {
class Registry;
}

namespace engine::anim {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

/// A named parameter of a controller with its starting value; only the default of its own type
/// is read.
struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultBool = false;
  float defaultFloat = 0;
  std::int32_t defaultInt = 0;
  /// Set by each client from what it shows (a copy from its pose stream), never sent.
  bool local = false;
};

/// How a condition reads its parameter: `If`/`IfNot` a bool is set or clear (`If` also a
/// trigger is set); `Greater`/`Less` a float or int against `threshold`; `Equals`/`NotEqual`
/// an int against `threshold`.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

/// A move from the state `from` (empty: from any state) to the state `to` when every condition
/// holds and the current state's normalized time has reached `exitTime` (0: at any time). A
/// transition from any state never restarts the state it leads to.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float exitTime = 0;
};

/// The authored state machine of assets/Animation/<name>.json: parameters, states, the state
/// played first, and transitions tried in file order each frame (the first that holds fires).
/// Read through the registry, then checked and resolved by `Resolve`, which names the file and
/// field of the first fault. Shared read-only by every animator that uses it.
struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<SpriteAnimation> states;
  std::string defaultState;
  std::vector<AnimatorTransition> transitions;

  /// A condition with its parameter's index.
  struct ResolvedCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
  };
  struct ResolvedTransition {
    int from = -1;  ///< -1: any state
    int to = -1;
    float exitTime = 0;
    std::vector<ResolvedCondition> conditions;
  };

  /// Checks names, kinds and numbers and fills the resolved tables; throws AssetError naming
  /// `file` and the field at fault.
  void Resolve(const std::string& file);

  int StateIndex(std::string_view name) const;
  int ParameterIndex(std::string_view name) const;
  int defaultStateIndex() const { return defaultStateIndex_; }
  const std::vector<ResolvedTransition>& resolvedTransitions() const { return resolved_; }
  /// Indices into resolvedTransitions() that can leave each state, in file order.
  const std::vector<int>& TransitionsFrom(int state) const { return byState_[static_cast<std::size_t>(state)]; }
  /// Index of each state's speed parameter, -1 for none.
  int SpeedParameterOf(int state) const { return speedParameter_[static_cast<std::size_t>(state)]; }
  /// A number from the parameters' names and types, alike on every client for one asset, 0 to
  /// 8191 (two bytes on the wire): peers name parameters by their place in the list, which
  /// holds only between animators whose lists give the same number.
  std::int32_t parameterListId() const { return parameterListId_; }

 private:
  int defaultStateIndex_ = -1;
  std::int32_t parameterListId_ = 0;
  std::vector<ResolvedTransition> resolved_;
  std::vector<std::vector<int>> byState_;
  std::vector<int> speedParameter_;
};

/// Registers the controller records and their enums once.
void RegisterAnimatorControllerTypes(reflect::Registry& registry);

}  // namespace engine::anim
