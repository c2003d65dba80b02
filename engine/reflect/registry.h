#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/type_info.h"

namespace engine::reflect {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };
template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type { using Target = T; };

class Registry;

/// Parses "#RRGGBB" or "#RRGGBBAA" into a colour; false on anything else.
bool ParseHexColor(std::string_view text, Color& out);

/// Adds fields and marks to a type being registered: `reg.Record<Foo>("Foo").Field("a", &Foo::a);`
template <class T>
class TypeBuilder {
 public:
  TypeBuilder(Registry& registry, Type& type) : registry_(registry), type_(type) {}

  /// A data member, in declaration order. Its type must be registered before it is read.
  template <class M>
  TypeBuilder& Field(std::string name, M T::*member, std::vector<Mark> marks = {});
  /// The one base type; its fields come before this type's own.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    type_.base = std::type_index(typeid(B));
    return *this;
  }
  TypeBuilder& Marks(std::vector<Mark> marks) {
    type_.marks = std::move(marks);
    return *this;
  }
  Type& type() { return type_; }

 private:
  Registry& registry_;
  Type& type_;
};

/// The type registry of one World: built-in value types, then every type that registers itself.
/// Registration is explicit and ordered; lookups are by C++ type or by short name.
class Registry {
 public:
  Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  /// A plain record (value type): copied whole, read from a JSON object field by field.
  template <class T>
  TypeBuilder<T> Record(std::string name, std::string fullName = {});
  /// A component type: made by the template loader, cloned field by field.
  template <class T>
  TypeBuilder<T> Component(std::string name, std::string fullName = {});
  /// An enum, written by member name in assets.
  template <class E>
  Type& Enum(std::string name, std::vector<std::pair<std::string, E>> members, std::string fullName = {});

  const Type* Find(std::type_index id) const;
  const Type* FindByName(std::string_view name) const;
  template <class T>
  const Type* Get() const { return Find(typeid(T)); }
  /// Every registered type in registration order.
  const std::vector<const Type*>& types() const { return order_; }

  /// The fields of a type and its bases, base fields first.
  std::vector<const Field*> AllFields(const Type& type) const;
  /// Whether `type` is `ancestor` or derives from it.
  bool IsA(const Type& type, const Type& ancestor) const;

  /// Reads `json` into the value at `dst` of the given type.
  void Read(std::type_index type, void* dst, const nlohmann::ordered_json& json, ReadContext& ctx) const;
  /// Reads the fields named in a JSON object into an instance; unknown names are errors.
  void ReadFields(const Type& type, void* object, const nlohmann::ordered_json& json, ReadContext& ctx) const;
  /// Copies every registered field (bases included) from src to dst.
  void CopyFields(const Type& type, void* dst, const void* src) const;
  void RemapFields(const Type& type, void* object, const HandleRemap& remap) const;

  /// Ensures the list and handle types used by fields exist. Called by TypeBuilder::Field.
  template <class M>
  void EnsureType();

 private:
  Type& Add(std::type_index id, std::string name, std::string fullName, Kind kind);
  template <class T>
  void AddBuiltin(std::string name, std::string fullName, Kind kind);
  template <class T>
  static void SetValueOps(Type& type);

  std::unordered_map<std::type_index, std::unique_ptr<Type>> byId_;
  std::unordered_map<std::string, const Type*> byName_;
  std::vector<const Type*> order_;
};

// ---- implementation of the templates ----

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M T::*member, std::vector<Mark> marks) {
  registry_.template EnsureType<M>();
  reflect::Field f;
  f.name = std::move(name);
  f.type = typeid(M);
  f.address = [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); };
  f.marks = std::move(marks);
  type_.fields.push_back(std::move(f));
  return *this;
}

template <class T>
void Registry::SetValueOps(Type& type) {
  if constexpr (std::is_copy_assignable_v<T>) {
    type.copy = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
    type.box = [](const void* src) { return std::any(*static_cast<const T*>(src)); };
  }
}

template <class T>
TypeBuilder<T> Registry::Record(std::string name, std::string fullName) {
  Type& t = Add(typeid(T), std::move(name), std::move(fullName), Kind::Record);
  SetValueOps<T>(t);
  t.readJson = [](const Registry& r, void* dst, const nlohmann::ordered_json& j, ReadContext& ctx) {
    r.ReadFields(*r.Find(typeid(T)), dst, j, ctx);
  };
  t.remapHandles = [](const Registry& r, void* v, const HandleRemap& m) { r.RemapFields(*r.Find(typeid(T)), v, m); };
  return TypeBuilder<T>(*this, t);
}

template <class T>
TypeBuilder<T> Registry::Component(std::string name, std::string fullName) {
  static_assert(std::is_base_of_v<engine::Component, T>, "Component<T> needs a component type");
  Type& t = Add(typeid(T), std::move(name), std::move(fullName), Kind::Component);
  t.isValueType = false;
  if constexpr (std::is_default_constructible_v<T>) {
    t.createComponent = [] { return std::unique_ptr<engine::Component>(std::make_unique<T>()); };
  }
  t.isInstance = [](const engine::Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  return TypeBuilder<T>(*this, t);
}

template <class E>
Type& Registry::Enum(std::string name, std::vector<std::pair<std::string, E>> members, std::string fullName) {
  static_assert(std::is_enum_v<E>);
  Type& t = Add(typeid(E), std::move(name), std::move(fullName), Kind::Enum);
  for (auto& [n, v] : members) t.enumMembers.push_back({n, static_cast<std::int64_t>(v)});
  SetValueOps<E>(t);
  t.enumGet = [](const void* v) { return static_cast<std::int64_t>(*static_cast<const E*>(v)); };
  t.enumSet = [](void* v, std::int64_t x) { *static_cast<E*>(v) = static_cast<E>(x); };
  t.readJson = [](const Registry& r, void* dst, const nlohmann::ordered_json& j, ReadContext& ctx) {
    const Type& self = *r.Find(typeid(E));
    if (!j.is_string()) ctx.Fail("expected a member name of " + self.name);
    const EnumMember* m = self.FindEnumMember(j.get<std::string>());
    if (!m) ctx.Fail("'" + j.get<std::string>() + "' is not a member of " + self.name);
    self.enumSet(dst, m->value);
  };
  return t;
}

template <class M>
void Registry::EnsureType() {
  if (byId_.count(typeid(M))) return;
  if constexpr (IsVector<M>::value) {
    using E = typename IsVector<M>::Element;
    EnsureType<E>();
    Type& t = Add(typeid(M), "List", "System.Collections.Generic.List", Kind::List);
    t.isValueType = false;
    t.element = std::type_index(typeid(E));
    SetValueOps<M>(t);
    t.readJson = [](const Registry& r, void* dst, const nlohmann::ordered_json& j, ReadContext& ctx) {
      if (!j.is_array()) ctx.Fail("expected an array");
      auto& v = *static_cast<M*>(dst);
      v.clear();
      v.resize(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
        r.Read(typeid(E), &v[i], j[i], ctx);
      }
    };
    t.remapHandles = [](const Registry& r, void* value, const HandleRemap& m) {
      const Type* et = r.Find(typeid(E));
      if (!et || !et->remapHandles) return;
      for (auto& e : *static_cast<M*>(value)) et->remapHandles(r, &e, m);
    };
  } else if constexpr (IsHandle<M>::value) {
    using U = typename IsHandle<M>::Target;
    Type& t = Add(typeid(M), "Handle", "engine.Handle", Kind::Handle);
    t.element = std::type_index(typeid(U));
    SetValueOps<M>(t);
    t.readJson = [](const Registry&, void* dst, const nlohmann::ordered_json& j, ReadContext& ctx) {
      auto& h = *static_cast<M*>(dst);
      h = M();
      if (j.is_null()) return;
      if (!ctx.allowRefs) ctx.Fail("object references are only allowed in templates and scenes");
      if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) ctx.Fail("expected null or {\"ref\": \"path\"}");
      ctx.refs.push_back({ctx.path, j, typeid(U), [&h](std::uint32_t i, std::uint32_t g) { h = M(i, g); }});
    };
    t.remapHandles = [](const Registry&, void* value, const HandleRemap& m) {
      auto& h = *static_cast<M*>(value);
      const auto& table = std::is_same_v<U, GameObject> ? m.objects : m.components;
      auto it = table.find(HandleRemap::Key(h.index(), h.generation()));
      if (it != table.end()) h = M(std::uint32_t(it->second), std::uint32_t(it->second >> 32));
    };
  }
  // Other types (records, components, enums) register themselves; a field of an unregistered type
  // is reported when it is first read.
}

}  // namespace engine::reflect
