#pragma once
#include <string>
#include <string_view>

#include "console/input_behaviour_state_machine.h"

namespace console {

/// Follows the text before the caret to know what kind of name is being typed. Each request is
/// compared with the last one: added characters step forward, removed ones step back, any other
/// change replays the whole text from a fresh ready state. O(changed characters) per request.
class CharAutomaton {
 public:
  CharAutomaton(const engine::reflect::Registry& registry, InputBehaviourStateMachine::TypeLookup getVariableType,
                InputBehaviourStateMachine::TypeLookup getCallableType);

  SuggestionQuery Input(std::u16string_view newInput);
  std::string CurrentStatus() const { return stateMachine_.CurrentStatus(); }
  const InputBehaviourStateMachine& stateMachine() const { return stateMachine_; }

 private:
  InputBehaviourStateMachine stateMachine_;
  std::u16string lastInput_;
};

}  // namespace console
