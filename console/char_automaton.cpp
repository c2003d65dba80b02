/*
 * Steps the state machine by just the difference between the new text and lastInput_, then asks it
 * for the query. The two must describe the same text, so a branch that changes one also changes
 * the other.
 */
#include "console/char_automaton.h"

namespace console {

CharAutomaton::CharAutomaton(const engine::reflect::Registry& registry,
                             InputBehaviourStateMachine::TypeLookup getVariableType,
                             InputBehaviourStateMachine::TypeLookup getCallableType)
    : stateMachine_(registry, std::move(getVariableType), std::move(getCallableType)) {}

SuggestionQuery CharAutomaton::Input(std::u16string_view newInput) {
  if (newInput.empty()) {
    stateMachine_.Reset();
    lastInput_.clear();
    return SuggestionQuery::None();
  }
  const std::u16string_view last = lastInput_;
  if (newInput.size() > last.size() && newInput.starts_with(last)) {
    // Going from "@a" to "@abc" steps through 'b' and 'c'. lastInput_ is assigned only afterwards,
    // because last is a view into it.
    for (char16_t c : newInput.substr(last.size())) stateMachine_.StepForward(c);
    lastInput_.assign(newInput);
  } else if (newInput.size() < last.size() && last.starts_with(newInput)) {
    for (std::size_t i = newInput.size(); i < last.size(); ++i) stateMachine_.StepBackward();
    lastInput_.resize(newInput.size());
  } else if (newInput != last) {
    lastInput_.assign(newInput);
    stateMachine_.Reset(lastInput_);
  }
  // Unchanged text gets here without a step.
  return stateMachine_.CurrentSuggestionQuery();
}

}  // namespace console
