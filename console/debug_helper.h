#pragma once
#include <any>
#include <optional>
#include <string>
#include <vector>

namespace engine::reflect {
class Registry;
struct Type;
}  // namespace engine::reflect

namespace console {

/// One line of a debug dump and its rich-text colour.
struct DebugRow {
  std::string text;
  std::string color;
  bool operator==(const DebugRow&) const = default;
};

/// Turns a value into the rows of a debug dump: a header row per type of its chain, root first,
/// and a row per member marked with DebugInfoAttribute; members of a type marked with
/// DebugObjectAttribute are dumped recursively. Nothing is cached: every call reflects anew.
class DebugHelper {
 public:
  /// The base types of `type` from the root "Object" down to the direct base; not `type` itself.
  static std::vector<const engine::reflect::Type*> GetParentTypes(const engine::reflect::Registry& registry,
                                                                  const engine::reflect::Type& type);
  /// No rows at or beyond the depth limit, for an empty value, a destroyed object or an
  /// unregistered type. With a namespace filter, only the chain's base types whose namespace starts
  /// with it get rows (the value's own type always does).
  static std::vector<DebugRow> GetDebugInfos(const engine::reflect::Registry& registry, const std::any& instance,
                                             int depth, int depthLimit,
                                             const std::optional<std::string>& constraintNamespace = {});
};

}  // namespace console
