#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine::net {

// The wire's 2- and 3-component float vectors are the engine's own.
using engine::Vec2;
using engine::Vec3;

class Value;
using ValueArray = std::vector<Value>;
using ValueMap = std::map<std::string, Value, std::less<>>;

/// One value of a room property, a remote-call argument or an event payload: null, bool,
/// 32-bit int, float, double, UTF-8 text, 2D/3D vector, array, or map from text to value.
class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int32_t, float, double, std::string, Vec2,
                               Vec3, ValueArray, ValueMap>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : storage_(v) {}
  Value(std::int32_t v) : storage_(v) {}
  Value(float v) : storage_(v) {}
  Value(double v) : storage_(v) {}
  Value(std::string v) : storage_(std::move(v)) {}
  Value(const char* v) : storage_(std::string(v)) {}
  Value(Vec2 v) : storage_(v) {}
  Value(Vec3 v) : storage_(v) {}
  Value(ValueArray v) : storage_(std::move(v)) {}
  Value(ValueMap v) : storage_(std::move(v)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(storage_); }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(storage_);
  }
  /// The held T, or null when the value holds another type.
  template <class T>
  const T* TryGet() const {
    return std::get_if<T>(&storage_);
  }
  template <class T>
  T* TryGet() {
    return std::get_if<T>(&storage_);
  }

  const Storage& storage() const { return storage_; }
  bool operator==(const Value& other) const { return storage_ == other.storage_; }

  /// The type's name for log lines ("null", "int", "map", ...).
  const char* TypeName() const;

 private:
  Storage storage_;
};

}  // namespace engine::net
