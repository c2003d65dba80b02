/*
 * Turns a kind tag into the name used in messages; a number outside the enum leaves the switch and
 * gives "Any".
 */
#include "console/stack_object.h"

namespace console {

std::string_view StackObjectTypeName(StackObjectType type) {
  switch (type) {
    case StackObjectType::ValueGetter: return "ValueGetter";
    case StackObjectType::ValueSetter: return "ValueSetter";
    case StackObjectType::ValueProperty: return "ValueProperty";
    case StackObjectType::Callable: return "Callable";
    case StackObjectType::Any: return "Any";
  }
  return "Any";
}

}  // namespace console
