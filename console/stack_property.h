#pragma once
#include <memory>
#include <optional>
#include <string>

#include "console/stack_object.h"
#include "engine/reflect/member_info.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace console {

class StackProperty;

/// Where a bound member lives. `instance` is empty for a static member; a handle reaches the live
/// object; any other value is a copy, and `owner` is the variable it was read from, so that a store
/// into the copy is written back through it (`@player.pos.x = 5` stores pos back into player).
struct MemberTarget {
  std::any instance;
  std::shared_ptr<StackProperty> owner;
};

/// A named variable: a registered console variable, a member reached with a dot, or a local.
class StackProperty : public StackObject, public IValueGetter, public IValueSetter {
 public:
  explicit StackProperty(std::string name, std::string description = {}, std::optional<std::string> tag = {})
      : StackObject(StackObjectType::ValueProperty),
        name(std::move(name)),
        description(std::move(description)),
        tag(std::move(tag)) {}

  std::string Name() const override { return name; }
  std::type_index ValueType() const override = 0;
  std::any GetValue() const override = 0;
  void SetValue(const std::any& value) override = 0;
  /// True for a variable without tag; otherwise only for an equal tag.
  bool CompareTag(const std::optional<std::string>& query) const { return !tag || tag == query; }

  const std::string name;
  const std::string description;
  const std::optional<std::string> tag;
};

/// Shared by the bound member kinds: resolves the target and writes copies back.
class StackPropertyMember : public StackProperty {
 protected:
  StackPropertyMember(std::string name, std::string description, std::optional<std::string> tag,
                      const engine::reflect::Registry& registry, MemberTarget target, bool isStatic);

  /// The storage of the target; null for a static member. Throws when the object is gone.
  void* Resolve() const;
  /// Throws when the target is a copy that no variable holds, since the store would be lost.
  void CheckWritable() const;
  /// After a store into a copy, hands the changed copy to the variable that holds it.
  void WriteBack();

  const engine::reflect::Registry& registry;
  mutable MemberTarget target;
  const bool isStatic;
};

/// A property with getter and setter.
class StackPropertyProperty : public StackPropertyMember {
 public:
  StackPropertyProperty(std::string name, const engine::reflect::Registry& registry, MemberTarget target,
                        const engine::reflect::Property& property)
      : StackPropertyProperty(std::move(name), {}, {}, registry, std::move(target), property) {}
  StackPropertyProperty(std::string name, std::string description, std::optional<std::string> tag,
                        const engine::reflect::Registry& registry, MemberTarget target,
                        const engine::reflect::Property& property);

  std::type_index ValueType() const override { return propertyInfo.type; }
  std::any GetValue() const override;
  void SetValue(const std::any& value) override;

  const engine::reflect::Property& propertyInfo;
};

/// A property without setter: SetValue fails.
class StackPropertyPropertyOnlyGetter : public StackPropertyProperty {
 public:
  using StackPropertyProperty::StackPropertyProperty;
  void SetValue(const std::any& value) override;
};

/// A property without getter: GetValue fails.
class StackPropertyPropertyOnlySetter : public StackPropertyProperty {
 public:
  using StackPropertyProperty::StackPropertyProperty;
  std::any GetValue() const override;
};

/// A field, read and written in place.
class StackPropertyField : public StackPropertyMember {
 public:
  StackPropertyField(std::string name, const engine::reflect::Registry& registry, MemberTarget target,
                     const engine::reflect::Field& field)
      : StackPropertyField(std::move(name), {}, {}, registry, std::move(target), field) {}
  StackPropertyField(std::string name, std::string description, std::optional<std::string> tag,
                     const engine::reflect::Registry& registry, MemberTarget target,
                     const engine::reflect::Field& field);

  std::type_index ValueType() const override;
  std::any GetValue() const override;
  void SetValue(const std::any& value) override;

  const engine::reflect::Field& fieldInfo;
};

/// A local console variable: holds any value, no type check.
class StackPropertyCustom : public StackProperty {
 public:
  explicit StackPropertyCustom(std::string name, std::any value = {})
      : StackProperty(std::move(name)), value(std::move(value)) {}

  std::type_index ValueType() const override { return value.has_value() ? std::type_index(value.type()) : typeid(void); }
  std::any GetValue() const override { return value; }
  void SetValue(const std::any& v) override { value = v; }

  std::any value;
};

}  // namespace console
