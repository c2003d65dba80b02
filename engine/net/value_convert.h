/*
 * Converts C++ values to Value with ToValue and back with FromValue, which returns false rather
 * than coerce when the held type differs. Lists and string-keyed maps go element by element
 * through the same overloads. RemoteCallTable runs FromValue on the arguments of a call and, when
 * one is refused, names the wanted type with ExpectedTypeName.
 */
#pragma once
#include <cmath>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/net/value.h"

namespace engine::net {

// Typed remote-call arguments to and from Values. A receiver's parameter types are checked
// exactly: a float parameter takes a float, never an int or a text.

inline Value ToValue(const Value& v) { return v; }
inline Value ToValue(bool v) { return Value(v); }
inline Value ToValue(std::int32_t v) { return Value(v); }
inline Value ToValue(float v) { return Value(v); }
inline Value ToValue(double v) { return Value(v); }
inline Value ToValue(const std::string& v) { return Value(v); }
// Needed for literals: without it a pointer would convert to bool, which overload resolution
// prefers to building a std::string.
inline Value ToValue(const char* v) { return Value(v); }
inline Value ToValue(Vec2 v) { return Value(v); }
inline Value ToValue(Vec3 v) { return Value(v); }
// ValueArray is itself a std::vector, but a non-template overload wins over the list template
// below, so it is copied whole. The same goes for ValueMap.
inline Value ToValue(const ValueArray& v) { return Value(v); }
inline Value ToValue(const ValueMap& v) { return Value(v); }
template <class T>
Value ToValue(const std::vector<T>& list) {
  ValueArray out;
  out.reserve(list.size());
  for (const T& e : list) out.push_back(ToValue(e));
  return Value(std::move(out));
}
template <class T>
Value ToValue(const std::map<std::string, T>& map) {
  ValueMap out;
  for (const auto& [k, e] : map) out.emplace(k, ToValue(e));
  return Value(std::move(out));
}

// A Value parameter takes whatever was sent, null included, so the receiver tests the type itself.
inline bool FromValue(const Value& v, Value& out) {
  out = v;
  return true;
}
template <class T>
  requires(std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ||
           std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> ||
           std::is_same_v<T, Vec3> || std::is_same_v<T, ValueArray> || std::is_same_v<T, ValueMap>)
bool FromValue(const Value& v, T& out) {
  // T comes from the output parameter, and TryGet matches that alternative alone: an int held for
  // a float parameter gives null.
  const T* held = v.TryGet<T>();
  if (held == nullptr) return false;
  // A NaN or infinity from a peer is never a meaningful argument and breaks what it reaches.
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (!std::isfinite(*held)) return false;
  } else if constexpr (std::is_same_v<T, Vec2>) {
    if (!std::isfinite(held->x) || !std::isfinite(held->y)) return false;
  } else if constexpr (std::is_same_v<T, Vec3>) {
    if (!std::isfinite(held->x) || !std::isfinite(held->y) || !std::isfinite(held->z)) return false;
  }
  out = *held;
  return true;
}
template <class T>
bool FromValue(const Value& v, std::vector<T>& out) {
  const ValueArray* a = v.TryGet<ValueArray>();
  if (a == nullptr) return false;
  // Sized first so that out[i] exists to convert into. For a list of ints, the array [1, 2.0f]
  // fails at index 1 and leaves {1, 0} in `out`.
  out.assign(a->size(), T{});
  for (std::size_t i = 0; i < a->size(); ++i) {
    if (!FromValue((*a)[i], out[i])) return false;
  }
  return true;
}
template <class T>
bool FromValue(const Value& v, std::map<std::string, T>& out) {
  const ValueMap* m = v.TryGet<ValueMap>();
  if (m == nullptr) return false;
  out.clear();
  for (const auto& [k, e] : *m) {
    // out[k] inserts a default T to convert into, so a refused entry leaves its key behind and
    // `out` incomplete.
    if (!FromValue(e, out[k])) return false;
  }
  return true;
}

// Lets ExpectedTypeName tell a std::vector of any element type from a std::map.
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

/// The wire type name a parameter type expects, for log lines.
template <class T>
const char* ExpectedTypeName() {
  // The names have to match Value::TypeName, since both appear in one error message; "value" is
  // the extra one. What reaches the last branch, such as a std::map of floats, is reported as a
  // map.
  if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "int";
  else if constexpr (std::is_same_v<T, float>) return "float";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, std::string>) return "text";
  else if constexpr (std::is_same_v<T, Vec2>) return "vec2";
  else if constexpr (std::is_same_v<T, Vec3>) return "vec3";
  else if constexpr (std::is_same_v<T, ValueMap>) return "map";
  else if constexpr (std::is_same_v<T, Value>) return "value";
  else if constexpr (std::is_same_v<T, ValueArray> || IsList<T>::value) return "array";
  else return "map";
}

}  // namespace engine::net
