#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/value_convert.h"

namespace engine::net {

/// What a receiver learns besides the arguments: who sent the call (stamped by the server), on
/// which view, and what the sender may decide. A receiver acts on a request about its object
/// only when `senderControlsView`, and on a room decision only when `senderIsMaster`.
struct RemoteCallInfo {
  std::int32_t sender = 0;
  std::int32_t viewId = 0;
  /// The sender owns the view's object, or is the master and the object is the room's.
  bool senderControlsView = false;
  bool senderIsMaster = false;
};

/// The remote-callable methods of one component type, by name. A type declares them once:
///   static void RemoteCalls(RemoteCallTable<Entity>& calls) {
///     calls.Add("SyncSubmitDamage", &Entity::SyncSubmitDamage);
///   }
/// A method takes typed parameters, optionally preceded by a RemoteCallInfo.
class RemoteCallTableBase {
 public:
  /// Calls the method on `target`; false with `error` set when the arguments do not fit.
  using Invoker = std::function<bool(Component& target, const ValueArray& args, const RemoteCallInfo& info,
                                     std::string& error)>;

  /// The invoker of a method, or null.
  const Invoker* Find(const std::string& method) const {
    auto it = methods_.find(method);
    return it == methods_.end() ? nullptr : &it->second;
  }
  /// The names of every method, in no particular order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, invoker] : methods_) names.push_back(name);
    return names;
  }

 protected:
  std::unordered_map<std::string, Invoker> methods_;
};

template <class T>
class RemoteCallTable : public RemoteCallTableBase {
 public:
  template <class... A>
  RemoteCallTable& Add(const std::string& name, void (T::*method)(A...)) {
    methods_[name] = [method](Component& target, const ValueArray& args, const RemoteCallInfo&, std::string& error) {
      return Invoke<A...>(static_cast<T&>(target), args, error, [&](auto&&... values) {
        (static_cast<T&>(target).*method)(std::forward<decltype(values)>(values)...);
      });
    };
    return *this;
  }
  template <class... A>
  RemoteCallTable& Add(const std::string& name, void (T::*method)(const RemoteCallInfo&, A...)) {
    methods_[name] = [method](Component& target, const ValueArray& args, const RemoteCallInfo& info,
                              std::string& error) {
      return Invoke<A...>(static_cast<T&>(target), args, error, [&](auto&&... values) {
        (static_cast<T&>(target).*method)(info, std::forward<decltype(values)>(values)...);
      });
    };
    return *this;
  }

 private:
  template <class... A, class Call>
  static bool Invoke(T&, const ValueArray& args, std::string& error, Call&& call) {
    if (args.size() != sizeof...(A)) {
      error = "expects " + std::to_string(sizeof...(A)) + " arguments, got " + std::to_string(args.size());
      return false;
    }
    return InvokeAt<A...>(args, error, std::forward<Call>(call), std::index_sequence_for<A...>{});
  }

  template <class... A, class Call, std::size_t... I>
  static bool InvokeAt(const ValueArray& args, std::string& error, Call&& call, std::index_sequence<I...>) {
    std::tuple<std::remove_cvref_t<A>...> values;
    bool ok = true;
    ((ok = ok && Convert(args[I], std::get<I>(values), I, error)), ...);
    if (!ok) return false;
    call(std::move(std::get<I>(values))...);
    return true;
  }

  template <class P>
  static bool Convert(const Value& v, P& out, std::size_t index, std::string& error) {
    if (FromValue(v, out)) return true;
    error = "argument " + std::to_string(index) + " should be " + ExpectedTypeName<P>() + ", got " + v.TypeName();
    return false;
  }
};

}  // namespace engine::net
