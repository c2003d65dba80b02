#pragma once
#include <memory>
#include <string>
#include <typeindex>

#include "console/suggestion_query.h"

namespace console {

class InputBehaviourStateMachine;

/// One state of the auto-complete machine. StepForward consumes one character and gives the next
/// state, or null to stay; StepBackward undoes one character and answers true when the state gives
/// up (the machine returns to the state below it). The character that causes a transition belongs
/// to the new state, so a state gives up exactly when that character is deleted.
class InputBehaviourState {
 public:
  explicit InputBehaviourState(bool shouldCollapse = false) : ShouldCollapse(shouldCollapse) {}
  virtual ~InputBehaviourState() = default;
  InputBehaviourState(const InputBehaviourState&) = delete;
  InputBehaviourState& operator=(const InputBehaviourState&) = delete;

  /// UTF-8, for diagnostics: "<Command: ad>".
  virtual std::string ToString() const { return "<State>"; }
  virtual std::unique_ptr<InputBehaviourState> StepForward(char16_t c, InputBehaviourStateMachine& machine) = 0;
  virtual bool StepBackward() = 0;
  virtual SuggestionQuery GetSuggestion() const { return SuggestionQuery::None(); }

  /// Set on a word started after a space: the state before that space is dropped from the stack.
  const bool ShouldCollapse;

 protected:
  static std::unique_ptr<InputBehaviourState> Wait();
  static std::unique_ptr<InputBehaviourState> Unknown();
  static std::unique_ptr<InputBehaviourState> Variable();
  static std::unique_ptr<InputBehaviourState> String(char16_t quote);
  static std::unique_ptr<InputBehaviourState> Callable(char16_t firstChar, bool shouldCollapse);
};

/// A state that collects the text typed in it.
class InputBehaviourStateWithInput : public InputBehaviourState {
 public:
  using InputBehaviourState::InputBehaviourState;
  std::string ToString() const override;
  /// Drops the last character; gives up when there is none left.
  bool StepBackward() override;

  std::u16string CurrentInput;

 protected:
  virtual std::string Label() const { return "State"; }
};

/// Nothing typed yet.
class IBS_Ready : public InputBehaviourStateWithInput {
 public:
  std::string ToString() const override { return "<Ready>"; }
  std::unique_ptr<InputBehaviourState> StepForward(char16_t c, InputBehaviourStateMachine& machine) override;
  bool StepBackward() override { return false; }
};

/// Between words: after a space, an `=`, a closed string or a member name.
class IBS_Wait : public InputBehaviourStateWithInput {
 public:
  std::string ToString() const override { return "<Wait>"; }
  std::unique_ptr<InputBehaviourState> StepForward(char16_t c, InputBehaviourStateMachine& machine) override;
  bool StepBackward() override { return true; }
};

/// A command name; its text starts with its first character.
class IBS_Command : public InputBehaviourStateWithInput {
 public:
  IBS_Command(char16_t firstChar, bool shouldCollapse) : InputBehaviourStateWithInput(shouldCollapse) {
    CurrentInput.push_back(firstChar);
  }
  std::unique_ptr<InputBehaviourState> StepForward(char16_t c, InputBehaviourStateMachine& machine) override;
  SuggestionQuery GetSuggestion() const override { return {SuggestionType::Command, CurrentInput, std::nullopt}; }

 protected:
  std::string Label() const override { return "Command"; }
};

/// A `@variable` name, without the `@`.
class IBS_Variable : public InputBehaviourStateWithInput {
 public:
  std::unique_ptr<InputBehaviourState> StepForward(char16_t c, InputBehaviourStateMachine& machine) override;
  SuggestionQuery GetSuggestion() const override { return {SuggestionType::Variable, CurrentInput, std::nullopt}; }

 protected:
  std::string Label() const override { return "Variable"; }
};

/// Inside a quoted string.
class IBS_String : public InputBehaviourStateWithInput {
 public:
  explicit IBS_String(char16_t quote) : quote(quote) {}
  std::unique_ptr<InputBehaviourState> StepForward(char16_t c, InputBehaviourStateMachine& machine) override;

  const char16_t quote;

 protected:
  std::string Label() const override { return "String"; }
};

/// A member name after a dot, of `queryType`.
class IBS_Member : public InputBehaviourStateWithInput {
 public:
  explicit IBS_Member(std::type_index queryType) : queryType(queryType) {}
  std::unique_ptr<InputBehaviourState> StepForward(char16_t c, InputBehaviourStateMachine& machine) override;
  SuggestionQuery GetSuggestion() const override { return {SuggestionType::Member, CurrentInput, queryType}; }

  const std::type_index queryType;

 protected:
  std::string Label() const override { return "Member"; }
};

/// Something the machine does not follow; counts its characters to know when it is deleted.
class IBS_Unknown : public InputBehaviourState {
 public:
  std::string ToString() const override { return "<Unknown>"; }
  std::unique_ptr<InputBehaviourState> StepForward(char16_t, InputBehaviourStateMachine&) override {
    ++count;
    return nullptr;
  }
  bool StepBackward() override { return --count < 0; }

  int count = 0;
};

}  // namespace console
