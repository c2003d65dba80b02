#pragma once
#include <any>
#include <cassert>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/member_info.h"

namespace engine::reflect::detail {

// Turns typed C++ callables into the type-erased `invoke` of a Method. Arguments arrive holding
// exactly the decayed parameter types (the caller converts them first).

template <class R>
std::any ReturnOf(auto&& call) {
  if constexpr (std::is_void_v<R>) {
    call();
    return {};
  } else {
    return std::any(std::decay_t<R>(call()));
  }
}

template <class... Args, std::size_t... I>
std::tuple<std::decay_t<Args>...> UnpackArgs(std::vector<std::any>& args, std::index_sequence<I...>) {
  return {std::any_cast<std::decay_t<Args>>(args[I])...};
}

template <class R, class... Args>
std::function<std::any(void*, std::vector<std::any>&)> BindStatic(std::function<R(Args...)> fn) {
  return [fn = std::move(fn)](void*, std::vector<std::any>& args) -> std::any {
    assert(args.size() == sizeof...(Args));
    auto unpacked = UnpackArgs<Args...>(args, std::index_sequence_for<Args...>{});
    return ReturnOf<R>([&]() -> decltype(auto) { return std::apply(fn, unpacked); });
  };
}

template <class T, class R, class... Args>
std::function<std::any(void*, std::vector<std::any>&)> BindMember(std::function<R(T&, Args...)> fn) {
  return [fn = std::move(fn)](void* object, std::vector<std::any>& args) -> std::any {
    assert(args.size() == sizeof...(Args));
    auto unpacked = UnpackArgs<Args...>(args, std::index_sequence_for<Args...>{});
    T& self = *static_cast<T*>(object);
    return ReturnOf<R>([&]() -> decltype(auto) {
      return std::apply([&](auto&... a) -> decltype(auto) { return fn(self, a...); }, unpacked);
    });
  };
}

template <class... Args>
std::vector<Parameter> ParametersOf(std::vector<std::string> names, std::vector<std::optional<std::any>> defaults) {
  assert(names.size() == sizeof...(Args) && "one name per parameter");
  assert(defaults.size() <= sizeof...(Args));
  const std::type_index types[] = {std::type_index(typeid(std::decay_t<Args>))..., typeid(void)};
  std::vector<Parameter> out;
  for (std::size_t i = 0; i < sizeof...(Args); ++i) {
    Parameter p;
    p.name = names[i];
    p.type = types[i];
    if (i < defaults.size()) p.defaultValue = defaults[i];
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace engine::reflect::detail
