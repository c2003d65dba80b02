/*
 * Decides, one character at a time, what kind of word the user is typing in a console line. A
 * state returns null while the character belongs to its own text and otherwise builds the state
 * that follows. The collected CurrentInput serves two ends: it fills the suggestion query, and at
 * a dot it goes to the machine, which looks up the type whose members come next.
 */
#include "console/input_behaviour_state.h"

#include "console/input_behaviour_state_machine.h"
#include "console/lexer.h"
#include "console/unicode.h"

namespace console {

namespace {

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }
bool IsIdStart(char16_t c) { return c == u'_' || IsUnicodeLetter(c); }
bool IsIdPart(char16_t c) { return IsIdStart(c) || IsUnicodeDecimalDigit(c); }

}  // namespace

std::unique_ptr<InputBehaviourState> InputBehaviourState::Wait() { return std::make_unique<IBS_Wait>(); }
std::unique_ptr<InputBehaviourState> InputBehaviourState::Unknown() { return std::make_unique<IBS_Unknown>(); }
std::unique_ptr<InputBehaviourState> InputBehaviourState::Variable() { return std::make_unique<IBS_Variable>(); }
std::unique_ptr<InputBehaviourState> InputBehaviourState::String(char16_t quote) {
  return std::make_unique<IBS_String>(quote);
}
std::unique_ptr<InputBehaviourState> InputBehaviourState::Callable(char16_t firstChar, bool shouldCollapse) {
  return std::make_unique<IBS_Command>(firstChar, shouldCollapse);
}

std::string InputBehaviourStateWithInput::ToString() const { return "<" + Label() + ": " + ToUtf8(CurrentInput) + ">"; }

// The emptiness test comes before the removal, so a sign that opened the state but is not stored
// costs one deletion of its own. For `@ab` two deletions empty the text and the third gives up.
bool InputBehaviourStateWithInput::StepBackward() {
  if (CurrentInput.empty()) return true;
  CurrentInput.pop_back();
  return false;
}

std::unique_ptr<InputBehaviourState> IBS_Ready::StepForward(char16_t c, InputBehaviourStateMachine&) {
  if (IsQuote(c)) return String(c);
  if (c == u'@') return Variable();
  if (Lexer::IsWhiteSpace(c)) return Wait();
  if (IsIdStart(c)) return Callable(c, false);
  return Unknown();
}

std::unique_ptr<InputBehaviourState> IBS_Wait::StepForward(char16_t c, InputBehaviourStateMachine&) {
  if (IsQuote(c)) return String(c);
  if (c == u'@') return Variable();
  // Another space returns a fresh Wait, not null: IBS_Wait gives up on every deletion, so each
  // blank needs its own stack entry.
  if (Lexer::IsWhiteSpace(c) || c == u'=') return Wait();
  // The collapse flag is true here and false from the ready state, because here a finished word
  // may lie below the Wait.
  if (IsIdStart(c)) return Callable(c, true);
  return Unknown();
}

std::unique_ptr<InputBehaviourState> IBS_Command::StepForward(char16_t c, InputBehaviourStateMachine& machine) {
  if (Lexer::IsWhiteSpace(c)) return Wait();
  // The name is complete at the dot, so the machine can resolve its type from CurrentInput.
  if (c == u'.') return machine.TryGetCallableMemberState(CurrentInput);
  if (IsIdPart(c)) {
    CurrentInput.push_back(c);
    return nullptr;
  }
  return Unknown();
}

std::unique_ptr<InputBehaviourState> IBS_Variable::StepForward(char16_t c, InputBehaviourStateMachine& machine) {
  // A digit is refused as the first character but taken later: `@a1` stays in this state, `@1`
  // leaves it.
  if (CurrentInput.empty() ? IsIdStart(c) : IsIdPart(c)) {
    CurrentInput.push_back(c);
    return nullptr;
  }
  // A dot needs a name before it: `@a.` asks for the members of `a`, while `@.` becomes unknown.
  if (!CurrentInput.empty() && c == u'.') return machine.TryGetVariableMemberState(CurrentInput);
  return Unknown();
}

std::unique_ptr<InputBehaviourState> IBS_String::StepForward(char16_t c, InputBehaviourStateMachine&) {
  // Only the quote that opened the string closes it, so `"it's"` is one string. A backslash is
  // collected like other text and does not protect a quote.
  if (c == quote) return Wait();
  CurrentInput.push_back(c);
  return nullptr;
}

std::unique_ptr<InputBehaviourState> IBS_Member::StepForward(char16_t c, InputBehaviourStateMachine& machine) {
  if (CurrentInput.empty() ? IsIdStart(c) : IsIdPart(c)) {
    CurrentInput.push_back(c);
    return nullptr;
  }
  if (CurrentInput.empty()) return Unknown();
  // Resolves one more link of a chain such as `@a.b.c`: queryType is the type that owns the name
  // just finished.
  if (c == u'.') return machine.Member(queryType, CurrentInput);
  // A space, a bracket or `=` ends the member name: the next word is a new one, so taking a
  // suggestion for it must not cut into the member name.
  return Wait();
}

}  // namespace console
