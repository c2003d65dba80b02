/*
 * Drives the auto-complete states and answers their questions about types. Each character goes to
 * the current state; a returned state replaces it and the old one is moved onto the stack, from
 * which deletions bring it back with its text intact. At a dot the state calls back into the
 * machine, which finds a type through the lookups or the registry and builds the next state. The
 * registry is held by reference and must outlive the machine.
 */
#include "console/input_behaviour_state_machine.h"

#include "console/csharp_utils.h"
#include "console/unicode.h"
#include "engine/reflect/registry.h"

namespace console {

using engine::reflect::Kind;
using engine::reflect::MemberKind;

// Starts with a ready state because both step methods use currentState_ without a null check.
InputBehaviourStateMachine::InputBehaviourStateMachine(const engine::reflect::Registry& registry,
                                                       TypeLookup getVariableType, TypeLookup getCallableType)
    : registry_(registry),
      getVariableType_(std::move(getVariableType)),
      getCallableType_(std::move(getCallableType)),
      currentState_(std::make_unique<IBS_Ready>()) {}

void InputBehaviourStateMachine::StepForward(char16_t c) {
  std::unique_ptr<InputBehaviourState> next = currentState_->StepForward(c, *this);
  if (!next) return;
  // After collapses the stack may already be empty; then there is nothing to drop.
  if (next->ShouldCollapse && !stateStack_.empty()) stateStack_.pop_back();
  // The drop above must come before this push, or it would remove the state just left. For `ad x`
  // the stack is Ready, Command when `x` arrives; Command is dropped and Wait pushed, leaving
  // Ready, Wait.
  stateStack_.push_back(std::move(currentState_));
  currentState_ = std::move(next);
}

// A false answer means the state absorbed the deletion and stays current. The stack can run out:
// in ` x` the leading space puts Ready on the stack, and `x` drops it, leaving just Wait.
void InputBehaviourStateMachine::StepBackward() {
  if (!currentState_->StepBackward()) return;
  if (stateStack_.empty()) {
    // Collapses dropped the state that lay below; start over from a fresh ready state.
    currentState_ = std::make_unique<IBS_Ready>();
    return;
  }
  currentState_ = std::move(stateStack_.back());
  stateStack_.pop_back();
}

void InputBehaviourStateMachine::Reset() {
  stateStack_.clear();
  currentState_ = std::make_unique<IBS_Ready>();
}

// Replays the line, so the type lookups run again at each dot that reaches them. Empty input
// leaves the ready state.
void InputBehaviourStateMachine::Reset(std::u16string_view input) {
  Reset();
  for (char16_t c : input) StepForward(c);
}

std::unique_ptr<InputBehaviourState> InputBehaviourStateMachine::MemberOf(std::optional<std::type_index> type) const {
  if (!type) return std::make_unique<IBS_Unknown>();
  // Members of a handle are those of the object it refers to.
  const engine::reflect::Type* t = registry_.Find(*type);
  if (t && t->kind == Kind::Handle && t->element) return std::make_unique<IBS_Member>(*t->element);
  // A type the registry does not know still gets a member state; a further dot then fails in
  // Member and gives an unknown state.
  return std::make_unique<IBS_Member>(*type);
}

std::unique_ptr<InputBehaviourState> InputBehaviourStateMachine::TryGetVariableMemberState(
    const std::u16string& variableName) const {
  // An empty lookup function counts as "no type" and is not called.
  return MemberOf(getVariableType_ ? getVariableType_(ToUtf8(variableName)) : std::nullopt);
}

std::unique_ptr<InputBehaviourState> InputBehaviourStateMachine::TryGetCallableMemberState(
    const std::u16string& callableName) const {
  return MemberOf(getCallableType_ ? getCallableType_(ToUtf8(callableName)) : std::nullopt);
}

std::unique_ptr<InputBehaviourState> InputBehaviourStateMachine::Member(std::type_index type,
                                                                        const std::u16string& memberName) const {
  const engine::reflect::Type* t = registry_.Find(type);
  if (t == nullptr) return std::make_unique<IBS_Unknown>();
  const auto found = CSharpUtils::GetDefaultMember(registry_, *t, ToUtf8(memberName));
  if (!found) return std::make_unique<IBS_Unknown>();
  // MemberOf is applied at each link, so a handle in the middle of a chain is also replaced by its
  // element type.
  if (found->kind == MemberKind::Field) return MemberOf(found->field->type);
  if (found->kind == MemberKind::Property) return MemberOf(found->property->type);
  // Other member kinds end the chain.
  return std::make_unique<IBS_Unknown>();
}

}  // namespace console
