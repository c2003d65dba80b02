/*
 * Maps the alternative a Value holds to its log name.
 */
#include "engine/net/value.h"

namespace engine::net {

const char* Value::TypeName() const {
  // Same order as the alternatives of Value::Storage: index 3 is float.
  static constexpr const char* kNames[] = {"null",  "bool", "int",  "float", "double",
                                           "text", "vec2", "vec3", "array", "map"};
  return kNames[storage_.index()];
}

}  // namespace engine::net
