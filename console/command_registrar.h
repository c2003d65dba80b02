#pragma once
#include <any>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/command_attribute.h"
#include "console/command_catalog.h"
#include "console/command_property_attribute.h"
#include "console/command_value_parser_attribute.h"
#include "engine/reflect/registry.h"

namespace console {

/// The signature of a plain or static member function pointer; `isStatic` is false for anything
/// else (a pointer to an instance method, a functor).
template <class F>
struct FunctionTraits {
  static constexpr bool isStatic = false;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
  static constexpr bool isStatic = true;
  static constexpr std::size_t arity = sizeof...(A);
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

/// A command, a static property accessor: a function that needs no instance.
template <auto F>
concept StaticFunction = FunctionTraits<decltype(F)>::isStatic;

/// Exactly the ValueParser contract: bool(const std::string& input, std::any& data).
template <auto F>
concept ValueParserFunction = std::is_same_v<decltype(F), bool (*)(const std::string&, std::any&)> ||
                              std::is_same_v<decltype(F), bool (*)(const std::string&, std::any&) noexcept>;

/// A static getter: no parameters, a result.
template <auto F>
concept StaticGetter = StaticFunction<F> && FunctionTraits<decltype(F)>::arity == 0 &&
                       !std::is_void_v<typename FunctionTraits<decltype(F)>::Result>;

/// A static setter: one parameter, no result.
template <auto F>
concept StaticSetter = StaticFunction<F> && FunctionTraits<decltype(F)>::arity == 1 &&
                       std::is_void_v<typename FunctionTraits<decltype(F)>::Result>;

/// The parameter names of a command, one per parameter, checked while compiling: the count must
/// match the function and each name must be a distinct identifier.
template <std::size_t N>
class ParameterNames {
 public:
  consteval ParameterNames()
    requires(N == 0)
  {}
  template <class... S>
    requires(N > 0 && sizeof...(S) == N && (std::is_convertible_v<S, std::string_view> && ...))
  consteval ParameterNames(S... names) : names_{std::string_view(names)...} {
    for (std::size_t i = 0; i < N; ++i) {
      if (!IsIdentifier(names_[i])) throw "a parameter name must be an identifier";
      for (std::size_t j = 0; j < i; ++j)
        if (names_[i] == names_[j]) throw "parameter names must differ";
    }
  }

  std::vector<std::string> ToVector() const { return std::vector<std::string>(names_.begin(), names_.end()); }

 private:
  static constexpr bool IsIdentifier(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
      const bool digit = c >= '0' && c <= '9';
      if (!letter && !(digit && i > 0)) return false;
    }
    return true;
  }

  std::array<std::string_view, N> names_{};
};

/// Registers the console members of one type: each goes into the reflected type (so the
/// evaluator and the suggestions see it) and is listed in the catalog with its attribute. Only
/// static functions, fields and accessors are accepted, and the signatures are checked here, while
/// compiling.
template <class T>
class CommandTypeBuilder {
 public:
  CommandTypeBuilder(engine::reflect::TypeBuilder<T> type, engine::reflect::Registry& registry,
                     CommandCatalog& catalog)
      : type_(type), registry_(registry), catalog_(catalog) {}

  /// A command over the static function F, reflected as `methodName`. Defaults, when given, are
  /// for the last parameters, in order; each must convert to its parameter's type, and must
  /// restate the C++ default of that parameter (a test compares them).
  template <auto F, class... D>
    requires StaticFunction<F>
  CommandTypeBuilder& Command(std::string methodName, CommandAttribute attribute,
                              ParameterNames<FunctionTraits<decltype(F)>::arity> names, D&&... trailingDefaults) {
    using Traits = FunctionTraits<decltype(F)>;
    using Args = typename Traits::Args;
    constexpr std::size_t arity = Traits::arity;
    static_assert(sizeof...(D) <= arity, "more defaults than parameters");
    constexpr std::size_t first = arity - sizeof...(D);
    std::vector<std::optional<std::any>> defaults(arity);
    [&]<std::size_t... I>(std::index_sequence<I...>, auto&& values) {
      static_assert((std::is_convertible_v<D, std::decay_t<std::tuple_element_t<first + I, Args>>> && ...),
                    "a default must convert to its parameter's type");
      ((defaults[first + I] =
            std::any(std::decay_t<std::tuple_element_t<first + I, Args>>(std::get<I>(std::move(values))))),
       ...);
    }(std::index_sequence_for<D...>{}, std::forward_as_tuple(std::forward<D>(trailingDefaults)...));
    AddStaticMethod(F, std::move(methodName), names.ToVector(), std::move(defaults));
    catalog_.AddCommand({typeid(T), type_.type().methods.size() - 1, std::move(attribute)});
    return *this;
  }

  /// A value parser over the static function F.
  template <auto F>
    requires ValueParserFunction<F>
  CommandTypeBuilder& Parser(CommandValueParserAttribute attribute) {
    catalog_.AddParser({ValueParser(F), attribute.type, std::move(attribute.Alias)});
    return *this;
  }

  /// A variable over a static field at a fixed address.
  template <class M>
  CommandTypeBuilder& Variable(std::string fieldName, CommandPropertyAttribute attribute, M* address) {
    type_.StaticField(std::move(fieldName), address);
    AddFieldEntry(std::move(attribute));
    return *this;
  }

  /// A variable over a static field whose storage is found at each use (state that lives in the
  /// World rather than in a global).
  template <auto Storage>
    requires StaticGetter<Storage> && std::is_pointer_v<typename FunctionTraits<decltype(Storage)>::Result>
  CommandTypeBuilder& Variable(std::string fieldName, CommandPropertyAttribute attribute) {
    using M = std::remove_pointer_t<typename FunctionTraits<decltype(Storage)>::Result>;
    registry_.template EnsureType<M>();
    engine::reflect::Field field;
    field.name = std::move(fieldName);
    field.type = typeid(M);
    field.address = [](void*) -> void* { return Storage(); };
    field.isStatic = true;
    auto& type = type_.type();
    type.members.push_back({engine::reflect::MemberKind::Field, type.fields.size()});
    type.fields.push_back(std::move(field));
    AddFieldEntry(std::move(attribute));
    return *this;
  }

  /// A variable over a static property with a getter and a setter of the same value type.
  template <auto Get, auto Set>
    requires StaticGetter<Get> && StaticSetter<Set> &&
             std::is_same_v<std::decay_t<typename FunctionTraits<decltype(Get)>::Result>,
                            std::decay_t<std::tuple_element_t<0, typename FunctionTraits<decltype(Set)>::Args>>>
  CommandTypeBuilder& Property(std::string propertyName, CommandPropertyAttribute attribute) {
    using V = std::decay_t<typename FunctionTraits<decltype(Get)>::Result>;
    type_.template StaticProperty<V>(std::move(propertyName), [] { return V(Get()); }, [](V v) { Set(std::move(v)); });
    AddPropertyEntry(std::move(attribute));
    return *this;
  }

  /// A read-only variable over a static property.
  template <auto Get>
    requires StaticGetter<Get>
  CommandTypeBuilder& ReadOnlyProperty(std::string propertyName, CommandPropertyAttribute attribute) {
    using V = std::decay_t<typename FunctionTraits<decltype(Get)>::Result>;
    type_.template StaticProperty<V>(std::move(propertyName), [] { return V(Get()); }, {});
    AddPropertyEntry(std::move(attribute));
    return *this;
  }

  /// A write-only variable over a static property.
  template <auto Set>
    requires StaticSetter<Set>
  CommandTypeBuilder& WriteOnlyProperty(std::string propertyName, CommandPropertyAttribute attribute) {
    using V = std::decay_t<std::tuple_element_t<0, typename FunctionTraits<decltype(Set)>::Args>>;
    type_.template StaticProperty<V>(std::move(propertyName), {}, [](V v) { Set(std::move(v)); });
    AddPropertyEntry(std::move(attribute));
    return *this;
  }

  /// The member added last is not public.
  CommandTypeBuilder& Private() {
    type_.Private();
    return *this;
  }

  engine::reflect::TypeBuilder<T>& type() { return type_; }

 private:
  template <class R, class... A>
  void AddStaticMethod(R (*function)(A...), std::string name, std::vector<std::string> names,
                       std::vector<std::optional<std::any>> defaults) {
    type_.template StaticMethod<R, A...>(std::move(name), std::function<R(A...)>(function), std::move(names),
                                         std::move(defaults));
  }
  template <class R, class... A>
  void AddStaticMethod(R (*function)(A...) noexcept, std::string name, std::vector<std::string> names,
                       std::vector<std::optional<std::any>> defaults) {
    type_.template StaticMethod<R, A...>(std::move(name), std::function<R(A...)>(function), std::move(names),
                                         std::move(defaults));
  }
  void AddFieldEntry(CommandPropertyAttribute attribute) {
    catalog_.AddVariable({typeid(T), engine::reflect::MemberKind::Field, type_.type().fields.size() - 1,
                          std::move(attribute)});
  }
  void AddPropertyEntry(CommandPropertyAttribute attribute) {
    catalog_.AddVariable({typeid(T), engine::reflect::MemberKind::Property, type_.type().properties.size() - 1,
                          std::move(attribute)});
  }

  engine::reflect::TypeBuilder<T> type_;
  engine::reflect::Registry& registry_;
  CommandCatalog& catalog_;
};

/// What a command module registers through: the registry for plain types and the builders for
/// types that hold console members.
class CommandRegistrar {
 public:
  CommandRegistrar(engine::reflect::Registry& registry, CommandCatalog& catalog)
      : registry_(registry), catalog_(catalog) {}

  engine::reflect::Registry& registry() { return registry_; }
  /// Console members of a type just registered: `r.Commands(r.registry().Record<X>("X", "game.X"))`.
  template <class T>
  CommandTypeBuilder<T> Commands(engine::reflect::TypeBuilder<T> type) {
    return CommandTypeBuilder<T>(type, registry_, catalog_);
  }

 private:
  engine::reflect::Registry& registry_;
  CommandCatalog& catalog_;
};

}  // namespace console
