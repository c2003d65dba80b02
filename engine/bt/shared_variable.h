#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/layer_mask.h"

namespace engine {
class GameObject;
}

namespace engine::bt {

/// The value types a shared variable can hold, in the order of `SharedValue`'s alternatives.
enum class VariableType { Bool, Int, Float, Vec2, Vec3, String, GameObject, LayerMask };

using SharedValue =
    std::variant<bool, int, float, Vec2, Vec3, std::string, Handle<GameObject>, physics::LayerMask>;

/// The name written in tree files for a variable type ("Float").
const char* VariableTypeName(VariableType type);

/// One named value of a tree, shared by its tasks and reachable from other components.
struct SharedVariable {
  std::string name;
  SharedValue value;
  VariableType type() const { return static_cast<VariableType>(value.index()); }
};

/// The shared variables of one tree instance. The list is fixed once the tree is built, so
/// slots stay valid for the instance's life.
class SharedVariables {
 public:
  std::vector<SharedVariable>& all() { return variables_; }
  const std::vector<SharedVariable>& all() const { return variables_; }
  /// The slot of a name, or -1. O(n) over the variables: for building and lookups by name.
  int IndexOf(std::string_view name) const;

  /// The value of `name` if it exists and holds a T; null otherwise.
  template <class T>
  T* Find(std::string_view name) {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : std::get_if<T>(&variables_[i].value);
  }
  /// Writes `name` when it exists with the value's type; otherwise refuses with one log line.
  bool Set(std::string_view name, const SharedValue& value, std::string_view owner);

 private:
  std::vector<SharedVariable> variables_;
};

/// The part of a `Shared<T>` field that does not depend on T: the variable it names, bound to a
/// slot when the tree is built.
class SharedBinding {
 public:
  /// The variable name authored as `{"shared": "Target"}`; empty for a constant.
  const std::string& variableName() const { return name_; }
  bool isShared() const { return !name_.empty(); }
  void SetVariableName(std::string name) { name_ = std::move(name); }

  /// Binds to the named variable of `variables`: an error message when it is missing or holds
  /// another type than `type`, else empty. A constant binds to nothing and always succeeds.
  std::string Bind(VariableType type, SharedVariables& variables);
  /// Points a copy of a bound field at another instance's variables (the same slots).
  void Attach(SharedVariables& variables) { variables_ = &variables; }

 protected:
  std::string name_;
  int slot_ = -1;
  // The variables of the tree instance that owns both them and this field.
  SharedVariables* variables_ = nullptr;
};

/// A task field that is either a constant or one of the tree's shared variables. Authored as a
/// plain value or as `{"shared": "Name"}`; reads and writes go to the bound slot, O(1).
template <class T>
class Shared : public SharedBinding {
 public:
  Shared() = default;
  Shared(T constant) : constant_(std::move(constant)) {}  // NOLINT: a constant converts

  const T& Get() const { return variables_ && slot_ >= 0 ? std::get<T>(variables_->all()[slot_].value) : constant_; }
  void Set(T value) {
    if (variables_ && slot_ >= 0)
      std::get<T>(variables_->all()[slot_].value) = std::move(value);
    else
      constant_ = std::move(value);
  }
  T& constant() { return constant_; }

 private:
  T constant_{};
};

/// The `Shared<T>` at `address` when `type` is one, with its variable type; null otherwise.
SharedBinding* AsSharedField(std::type_index type, void* address, VariableType& variableType);
/// A value of the given type with its default (false, 0, empty, null).
SharedValue DefaultValue(VariableType type);

}  // namespace engine::bt
