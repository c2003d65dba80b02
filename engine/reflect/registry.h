#pragma once
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/method_binding.h"
#include "engine/reflect/reflect_error.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/type_info.h"

namespace engine::reflect {

/// Longest text an authored field may hold; a longer one is a load error naming the field.
inline constexpr std::size_t kMaxTextFieldBytes = 64 * 1024;

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };
template <class T> struct IsArray : std::false_type {};
template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type { using Element = T; };
template <class T> struct IsMap : std::false_type {};
template <class K, class V, class C, class A> struct IsMap<std::map<K, V, C, A>> : std::true_type {
  using Key = K;
  using Element = V;
};
template <class K, class V, class H, class E, class A> struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {
  using Key = K;
  using Element = V;
};
template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type { using Target = T; };

class Registry;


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

  /// A static field (a variable outside any instance), listed with the type's members.
  template <class M>
  TypeBuilder& StaticField(std::string name, M* address, std::vector<Mark> marks = {});
  /// A property read and written through functions; either may be empty (read-only, write-only).
  template <class V>
  TypeBuilder& Property(std::string name, std::function<V(const T&)> get, std::function<void(T&, V)> set = {},
                        std::vector<Mark> marks = {});
  template <class V>
  TypeBuilder& StaticProperty(std::string name, std::function<V()> get, std::function<void(V)> set = {},
                              std::vector<Mark> marks = {});
  /// A method with one name per parameter and optional defaults for the trailing ones.
  template <class R, class... A>
  TypeBuilder& Method(std::string name, R (T::*method)(A...), std::vector<std::string> parameters = {},
                      std::vector<std::optional<std::any>> defaults = {}, std::vector<Mark> marks = {});
  template <class R, class... A>
  TypeBuilder& Method(std::string name, R (T::*method)(A...) const, std::vector<std::string> parameters = {},
                      std::vector<std::optional<std::any>> defaults = {}, std::vector<Mark> marks = {});
  /// A static method; give the signature explicitly: `StaticMethod<int, int, int>("add", fn, {"a", "b"})`.
  template <class R, class... A>
  TypeBuilder& StaticMethod(std::string name, std::type_identity_t<std::function<R(A...)>> function,
                            std::vector<std::string> parameters = {},
                            std::vector<std::optional<std::any>> defaults = {}, std::vector<Mark> marks = {});
  /// `object[key]`; the setter may be empty.
  template <class K, class V>
  TypeBuilder& Indexer(std::function<V(const T&, K)> get, std::function<void(T&, K, V)> set = {});
  /// The member added last is not public.
  TypeBuilder& Private();
  Type& type() { return type_; }

 private:
  template <class M>
  TypeBuilder& AddField(std::string name, std::function<void*(void*)> address, std::vector<Mark> marks, bool isStatic);
  template <class D>
  TypeBuilder& AddProperty(std::string name, std::function<std::any(void*)> get,
                           std::function<void(void*, const std::any&)> set, std::vector<Mark> marks, bool isStatic);
  template <class R, class... A>
  TypeBuilder& AddMethod(std::string name, std::function<R(T&, A...)> call, std::vector<std::string> parameters,
                         std::vector<std::optional<std::any>> defaults, std::vector<Mark> marks);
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

  /// The instance fields of a type and its bases, base fields first (static fields belong to no
  /// instance, so assets never read or copy them).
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

  /// Ensures the list, array, map and handle types used by members exist. Called by TypeBuilder.
  template <class M>
  void EnsureType();

  // ---- boxed values (std::any), as the console and other dynamic readers hold them ----

  /// The runtime type of a boxed value: for a live component handle the component's own type;
  /// null for an empty box or an unregistered type.
  const Type* TypeOf(const std::any& value) const;
  /// Where a boxed value's members live: the box's own storage, or the object a handle refers to
  /// (null once it is destroyed).
  void* AddressOf(std::any& value) const;
  /// Whether the box refers to an object (a handle) instead of holding a copy.
  bool IsReference(const std::any& value) const;
  /// Whether a value of `from` may be stored where `to` is expected: the same type, a base type,
  /// a handle to a base type, or `to` is std::any (Object). No number conversions.
  bool Accepts(std::type_index to, std::type_index from) const;
  /// The value as a box of exactly `to` (Accepts must hold; null only for nullable types).
  /// Throws ReflectError otherwise.
  std::any CoerceOrThrow(const std::any& value, std::type_index to) const;
  /// Unregistered types count as value types; std::any, text, handles and lists do not. Null
  /// stored as text is the empty text.
  bool IsValueType(std::type_index type) const;
  /// Short and full names for messages ("Int32", "System.Int32"); void is "Void"; a handle takes
  /// the names of the type it points at.
  std::string ShortName(std::type_index type) const;
  std::string FullName(std::type_index type) const;
  /// The text form of a boxed value; "null" for an empty box.
  std::string TextOf(const std::any& value) const;
  /// Boxes the value at `address` of the given type; stores a box into it (converted by CoerceOrThrow).
  std::any Box(std::type_index type, const void* address) const;
  void Assign(std::type_index type, void* address, const std::any& value) const;
  /// A box of the enum type holding the given member value.
  std::any MakeEnum(const Type& type, std::int64_t value) const;

 private:
  Type& Add(std::type_index id, std::string name, std::string fullName, Kind kind);
  template <class T>
  void AddBuiltin(std::string name, std::string fullName, Kind kind);
  const Type* NamedType(std::type_index type) const;
  template <class T>
  static void SetValueOps(Type& type);

  std::unordered_map<std::type_index, std::unique_ptr<Type>> byId_;
  std::unordered_map<std::string, const Type*> byName_;
  std::vector<const Type*> order_;
};

// ---- implementation of the templates ----

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::AddField(std::string name, std::function<void*(void*)> address,
                                         std::vector<Mark> marks, bool isStatic) {
  registry_.template EnsureType<M>();
  reflect::Field f;
  f.name = std::move(name);
  f.type = typeid(M);
  f.address = std::move(address);
  f.marks = std::move(marks);
  f.isStatic = isStatic;
  type_.members.push_back({MemberKind::Field, type_.fields.size()});
  type_.fields.push_back(std::move(f));
  return *this;
}

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M T::*member, std::vector<Mark> marks) {
  return AddField<M>(
      std::move(name), [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); },
      std::move(marks), false);
}

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::StaticField(std::string name, M* address, std::vector<Mark> marks) {
  return AddField<M>(std::move(name), [address](void*) -> void* { return address; }, std::move(marks), true);
}

template <class T>
template <class D>
TypeBuilder<T>& TypeBuilder<T>::AddProperty(std::string name, std::function<std::any(void*)> get,
                                            std::function<void(void*, const std::any&)> set,
                                            std::vector<Mark> marks, bool isStatic) {
  registry_.template EnsureType<D>();
  reflect::Property p;
  p.name = std::move(name);
  p.type = typeid(D);
  p.get = std::move(get);
  p.set = std::move(set);
  p.isStatic = isStatic;
  p.marks = std::move(marks);
  type_.members.push_back({MemberKind::Property, type_.properties.size()});
  type_.properties.push_back(std::move(p));
  return *this;
}

template <class T>
template <class V>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string name, std::function<V(const T&)> get,
                                         std::function<void(T&, V)> set, std::vector<Mark> marks) {
  using D = std::decay_t<V>;
  std::function<std::any(void*)> getAny;
  std::function<void(void*, const std::any&)> setAny;
  if (get) getAny = [get](void* object) -> std::any { return std::any(D(get(*static_cast<const T*>(object)))); };
  if (set) setAny = [set](void* object, const std::any& value) { set(*static_cast<T*>(object), std::any_cast<D>(value)); };
  return AddProperty<D>(std::move(name), std::move(getAny), std::move(setAny), std::move(marks), false);
}

template <class T>
template <class V>
TypeBuilder<T>& TypeBuilder<T>::StaticProperty(std::string name, std::function<V()> get, std::function<void(V)> set,
                                               std::vector<Mark> marks) {
  using D = std::decay_t<V>;
  std::function<std::any(void*)> getAny;
  std::function<void(void*, const std::any&)> setAny;
  if (get) getAny = [get](void*) -> std::any { return std::any(D(get())); };
  if (set) setAny = [set](void*, const std::any& value) { set(std::any_cast<D>(value)); };
  return AddProperty<D>(std::move(name), std::move(getAny), std::move(setAny), std::move(marks), true);
}

template <class T>
template <class R, class... A>
TypeBuilder<T>& TypeBuilder<T>::AddMethod(std::string name, std::function<R(T&, A...)> call,
                                          std::vector<std::string> parameters,
                                          std::vector<std::optional<std::any>> defaults, std::vector<Mark> marks) {
  (registry_.template EnsureType<std::decay_t<A>>(), ...);
  if constexpr (!std::is_void_v<R>) registry_.template EnsureType<std::decay_t<R>>();
  reflect::Method m;
  m.name = std::move(name);
  m.returnType = typeid(std::decay_t<R>);
  m.parameters = detail::ParametersOf<A...>(std::move(parameters), std::move(defaults));
  m.invoke = detail::BindMember<T, R, A...>(std::move(call));
  m.marks = std::move(marks);
  type_.members.push_back({MemberKind::Method, type_.methods.size()});
  type_.methods.push_back(std::move(m));
  return *this;
}

template <class T>
template <class R, class... A>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, R (T::*method)(A...), std::vector<std::string> parameters,
                                       std::vector<std::optional<std::any>> defaults, std::vector<Mark> marks) {
  std::function<R(T&, A...)> call = [method](T& self, A... args) -> R { return (self.*method)(args...); };
  return AddMethod<R, A...>(std::move(name), std::move(call), std::move(parameters), std::move(defaults),
                            std::move(marks));
}

template <class T>
template <class R, class... A>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, R (T::*method)(A...) const,
                                       std::vector<std::string> parameters,
                                       std::vector<std::optional<std::any>> defaults, std::vector<Mark> marks) {
  std::function<R(T&, A...)> call = [method](T& self, A... args) -> R { return (self.*method)(args...); };
  return AddMethod<R, A...>(std::move(name), std::move(call), std::move(parameters), std::move(defaults),
                            std::move(marks));
}

template <class T>
template <class R, class... A>
TypeBuilder<T>& TypeBuilder<T>::StaticMethod(std::string name, std::type_identity_t<std::function<R(A...)>> function,
                                             std::vector<std::string> parameters,
                                             std::vector<std::optional<std::any>> defaults, std::vector<Mark> marks) {
  (registry_.template EnsureType<std::decay_t<A>>(), ...);
  if constexpr (!std::is_void_v<R>) registry_.template EnsureType<std::decay_t<R>>();
  reflect::Method m;
  m.name = std::move(name);
  m.returnType = typeid(std::decay_t<R>);
  m.parameters = detail::ParametersOf<A...>(std::move(parameters), std::move(defaults));
  m.invoke = detail::BindStatic<R, A...>(std::move(function));
  m.isStatic = true;
  m.marks = std::move(marks);
  type_.members.push_back({MemberKind::Method, type_.methods.size()});
  type_.methods.push_back(std::move(m));
  return *this;
}

template <class T>
template <class K, class V>
TypeBuilder<T>& TypeBuilder<T>::Indexer(std::function<V(const T&, K)> get, std::function<void(T&, K, V)> set) {
  using DK = std::decay_t<K>;
  using DV = std::decay_t<V>;
  registry_.template EnsureType<DK>();
  registry_.template EnsureType<DV>();
  reflect::Indexer ix;
  ix.key = typeid(DK);
  ix.element = typeid(DV);
  if (get) {
    ix.get = [get](void* object, const std::any& key) -> std::any {
      return std::any(DV(get(*static_cast<const T*>(object), std::any_cast<DK>(key))));
    };
  }
  if (set) {
    ix.set = [set](void* object, const std::any& key, const std::any& value) {
      set(*static_cast<T*>(object), std::any_cast<DK>(key), std::any_cast<DV>(value));
    };
  }
  type_.indexers.push_back(std::move(ix));
  return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Private() {
  if (type_.members.empty()) return *this;
  const MemberRef last = type_.members.back();
  switch (last.kind) {
    case MemberKind::Field: type_.fields[last.index].access = Access::Private; break;
    case MemberKind::Property: type_.properties[last.index].access = Access::Private; break;
    case MemberKind::Method: type_.methods[last.index].access = Access::Private; break;
  }
  return *this;
}

template <class T>
void Registry::SetValueOps(Type& type) {
  if constexpr (std::is_copy_assignable_v<T>) {
    type.copy = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
    type.box = [](const void* src) { return std::any(*static_cast<const T*>(src)); };
    type.unbox = [](std::any& boxed) -> void* { return std::any_cast<T>(&boxed); };
    type.assign = [](void* dst, const std::any& value) { *static_cast<T*>(dst) = std::any_cast<const T&>(value); };
  }
  if constexpr (std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>) {
    type.makeDefault = [] { return std::any(T{}); };
  }
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>) {
    type.toText = [](const void* v) { return fmt::format("{}", *static_cast<const T*>(v)); };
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
    t.createComponent = [] { return std::unique_ptr<engine::Component>(engine::MakeComponent<T>()); };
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
  t.toText = [members = t.enumMembers](const void* v) {
    const auto x = static_cast<std::int64_t>(*static_cast<const E*>(v));
    for (const auto& m : members)
      if (m.value == x) return m.name;
    return std::to_string(x);
  };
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
    t.size = [](const void* v) { return static_cast<const M*>(v)->size(); };
    t.getAt = [](const void* v, std::size_t i) { return std::any(E((*static_cast<const M*>(v))[i])); };
    t.setAt = [](void* v, std::size_t i, const std::any& e) { (*static_cast<M*>(v))[i] = std::any_cast<E>(e); };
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
    t.isValueType = false;
    SetValueOps<M>(t);
    t.handleParts = [](const std::any& v) {
      const M& h = std::any_cast<const M&>(v);
      return std::pair<std::uint32_t, std::uint32_t>(h.index(), h.generation());
    };
    t.makeHandle = [](std::uint32_t index, std::uint32_t generation) { return std::any(M(index, generation)); };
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
  else if constexpr (IsArray<M>::value) {
    using E = typename IsArray<M>::Element;
    EnsureType<E>();
    Type& t = Add(typeid(M), "Array", "System.Array", Kind::Array);
    t.element = std::type_index(typeid(E));
    SetValueOps<M>(t);
    t.size = [](const void* v) { return static_cast<const M*>(v)->size(); };
    t.getAt = [](const void* v, std::size_t i) { return std::any(E((*static_cast<const M*>(v))[i])); };
    t.setAt = [](void* v, std::size_t i, const std::any& e) { (*static_cast<M*>(v))[i] = std::any_cast<E>(e); };
  } else if constexpr (IsMap<M>::value) {
    using K = typename IsMap<M>::Key;
    using E = typename IsMap<M>::Element;
    EnsureType<K>();
    EnsureType<E>();
    Type& t = Add(typeid(M), "Dictionary", "System.Collections.Generic.Dictionary", Kind::Map);
    t.isValueType = false;
    t.key = std::type_index(typeid(K));
    t.element = std::type_index(typeid(E));
    SetValueOps<M>(t);
    t.find = [](const void* v, const std::any& key) -> std::optional<std::any> {
      const M& m = *static_cast<const M*>(v);
      auto it = m.find(std::any_cast<const K&>(key));
      if (it == m.end()) return std::nullopt;
      return std::any(it->second);
    };
    t.put = [](void* v, const std::any& key, const std::any& e) {
      (*static_cast<M*>(v))[std::any_cast<const K&>(key)] = std::any_cast<const E&>(e);
    };
  }
  // Other types (records, components, enums) register themselves; a member of an unregistered type
  // is reported when it is first used.
}

}  // namespace engine::reflect
