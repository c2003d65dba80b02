#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "console/input_behaviour_state.h"

namespace engine::reflect {
class Registry;
}

namespace console {

/// The pushdown machine behind the auto-complete: the current state takes each character, and
/// the states left behind wait on a stack for the characters to be deleted again.
class InputBehaviourStateMachine {
 public:
  /// From a variable or callable name (UTF-8) to the type of its value, or none.
  using TypeLookup = std::function<std::optional<std::type_index>(const std::string& name)>;

  InputBehaviourStateMachine(const engine::reflect::Registry& registry, TypeLookup getVariableType,
                             TypeLookup getCallableType);

  void StepForward(char16_t c);
  void StepBackward();
  /// An empty stack under a new ready state.
  void Reset();
  /// Reset, then every character forward.
  void Reset(std::u16string_view input);

  /// A member state over the variable's value type, or an unknown state.
  std::unique_ptr<InputBehaviourState> TryGetVariableMemberState(const std::u16string& variableName) const;
  /// A member state over the callable's type, or an unknown state.
  std::unique_ptr<InputBehaviourState> TryGetCallableMemberState(const std::u16string& callableName) const;
  /// A member state over the type of the named field or property of `type`, or an unknown state.
  std::unique_ptr<InputBehaviourState> Member(std::type_index type, const std::u16string& memberName) const;

  std::string CurrentStatus() const { return currentState_ ? currentState_->ToString() : "<No State>"; }
  SuggestionQuery CurrentSuggestionQuery() const { return currentState_->GetSuggestion(); }
  std::size_t StackDepth() const { return stateStack_.size(); }

 private:
  std::unique_ptr<InputBehaviourState> MemberOf(std::optional<std::type_index> type) const;

  const engine::reflect::Registry& registry_;
  std::vector<std::unique_ptr<InputBehaviourState>> stateStack_;
  TypeLookup getVariableType_;
  TypeLookup getCallableType_;
  std::unique_ptr<InputBehaviourState> currentState_;
};

}  // namespace console
