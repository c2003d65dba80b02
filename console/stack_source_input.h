#pragma once
#include <string>

#include "console/stack_object.h"

namespace console {

/// A bare word whose meaning the evaluator decides from the context (a text, a parsed value, a
/// callable's name). Not a value getter.
class StackSourceInput : public StackObject {
 public:
  explicit StackSourceInput(std::string inputStr) : StackObject(StackObjectType::Any), inputStr(std::move(inputStr)) {}
  const std::string& GetValue() const { return inputStr; }
  const std::string inputStr;
};

}  // namespace console
