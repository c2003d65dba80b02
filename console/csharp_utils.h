#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "console/stack_callable.h"
#include "console/stack_property.h"

namespace engine::reflect {
class Registry;
struct Type;
struct Field;
}  // namespace engine::reflect

namespace console {

/// A member found by name: the type that declares it and exactly one of the three descriptions.
struct FoundMember {
  const engine::reflect::Type* owner = nullptr;
  engine::reflect::MemberKind kind = engine::reflect::MemberKind::Field;
  const engine::reflect::Field* field = nullptr;
  const engine::reflect::Property* property = nullptr;
  const engine::reflect::Method* method = nullptr;
};

/// Reflection questions the evaluator, the registration and the auto-complete share, and the
/// factories that wrap reflected members as stack objects.
class CSharpUtils {
 public:
  /// The first indexer (own, then inherited) whose key type accepts keyType and that can read, or
  /// write for the setter form; null when there is none.
  static const engine::reflect::Indexer* GetGetterMethod(const engine::reflect::Registry& registry,
                                                         const engine::reflect::Type& type, std::type_index keyType);
  static const engine::reflect::Indexer* GetSetterMethod(const engine::reflect::Registry& registry,
                                                         const engine::reflect::Type& type, std::type_index keyType);
  template <class K>
  static const engine::reflect::Indexer* GetGetterMethod(const engine::reflect::Registry& registry,
                                                         const engine::reflect::Type& type) {
    return GetGetterMethod(registry, type, typeid(K));
  }
  template <class K>
  static const engine::reflect::Indexer* GetSetterMethod(const engine::reflect::Registry& registry,
                                                         const engine::reflect::Type& type) {
    return GetSetterMethod(registry, type, typeid(K));
  }

  /// Whether a value of the type can be null (it is not a value type).
  static bool IsNullable(const engine::reflect::Registry& registry, std::type_index type);

  /// The first member of exactly that name, of any kind, public or not, static or instance; the
  /// type's own members in order first, then its base's. O(members).
  static std::optional<FoundMember> GetDefaultMember(const engine::reflect::Registry& registry,
                                                     const engine::reflect::Type& type, std::string_view memberName);

  /// The short type text shown beside a member: "Int32", or "(..) -> Int32" for a method.
  static std::string GetMemberTypeName(const engine::reflect::Registry& registry, const FoundMember& member);

  static bool IsStatic(const engine::reflect::Property& property) { return property.isStatic; }

  /// A registered variable over a static property: nothing for an instance property or one with
  /// neither accessor; otherwise the kind that matches its accessors.
  static std::shared_ptr<StackProperty> CreateStackProperty(const engine::reflect::Registry& registry,
                                                            const engine::reflect::Property& property,
                                                            std::string name, std::string description = {},
                                                            std::optional<std::string> tag = {});
  /// A variable over a property of a target; an empty target instance falls back to the static form.
  static std::shared_ptr<StackProperty> CreateStackProperty(const engine::reflect::Registry& registry,
                                                            const engine::reflect::Property& property,
                                                            MemberTarget target, std::string name,
                                                            std::string description = {},
                                                            std::optional<std::string> tag = {});
  /// A registered variable over a static field; nothing for an instance field.
  static std::shared_ptr<StackProperty> CreateStackProperty(const engine::reflect::Registry& registry,
                                                            const engine::reflect::Field& field, std::string name,
                                                            std::string description = {},
                                                            std::optional<std::string> tag = {});
  static std::shared_ptr<StackProperty> CreateStackProperty(const engine::reflect::Registry& registry,
                                                            const engine::reflect::Field& field, MemberTarget target,
                                                            std::string name, std::string description = {},
                                                            std::optional<std::string> tag = {});

  /// A callable over a static method; nothing for an instance method.
  static std::shared_ptr<StackCallable> CreateStackCallable(const engine::reflect::Registry& registry,
                                                            const engine::reflect::Method& method);
  /// A callable bound to a target; an empty target instance falls back to the static form.
  static std::shared_ptr<StackCallable> CreateStackCallable(const engine::reflect::Registry& registry,
                                                            const engine::reflect::Method& method,
                                                            MemberTarget target);
};

}  // namespace console
