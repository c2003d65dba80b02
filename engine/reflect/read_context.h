#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::reflect {

/// A handle field read from an asset, resolved once the whole object tree exists.
struct PendingRef {
  std::string fieldPath;
  nlohmann::ordered_json ref;  ///< {"ref": "Child/Path"} with an optional "component": "TypeName"
  std::type_index target = typeid(void);
  std::function<void(std::uint32_t index, std::uint32_t generation)> assign;
};

/// State of one read: the file and field path for messages, and the handle fields met on the way.
struct ReadContext {
  std::string file;
  std::string path;
  bool allowRefs = false;
  std::vector<PendingRef> refs;

  /// Appends a member or index to the path for the duration of a scope.
  class Scope {
   public:
    Scope(ReadContext& ctx, const std::string& member) : ctx_(ctx), saved_(ctx.path.size()) {
      if (!member.empty() && member.front() != '[' && !ctx.path.empty()) ctx.path += '.';
      ctx.path += member;
    }
    ~Scope() { ctx_.path.resize(saved_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& ctx_;
    std::size_t saved_;
  };

  [[noreturn]] void Fail(const std::string& message) const;
};

/// Old handle (index, generation) to the handle of its copy, for objects and components.
struct HandleRemap {
  static std::uint64_t Key(std::uint32_t index, std::uint32_t generation) {
    return (std::uint64_t(generation) << 32) | index;
  }
  std::unordered_map<std::uint64_t, std::uint64_t> objects;
  std::unordered_map<std::uint64_t, std::uint64_t> components;
};

}  // namespace engine::reflect
