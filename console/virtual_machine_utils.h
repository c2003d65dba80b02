#pragma once
#include <any>
#include <cstdint>
#include <optional>
#include <typeindex>

namespace engine::reflect {
class Registry;
}

namespace console {

/// Reads and writes one element of a std::array, std::vector, map or object with an indexer.
/// The container is the boxed value itself (a copy or a handle); stores change it in place, and the
/// caller writes a changed copy back to where it came from. Refusals throw CommandExecuteException.
class VirtualMachineUtils {
 public:
  using Registry = engine::reflect::Registry;

  static std::any GetElement(const Registry& registry, std::any& arrlike, std::int32_t index);
  /// A map gives null for an absent key; a list or array also takes an integer key.
  static std::any GetElement(const Registry& registry, std::any& dictlike, const std::any& key);
  static void SetElement(const Registry& registry, std::any& arrlike, std::int32_t index, const std::any& value);
  static void SetElement(const Registry& registry, std::any& dictlike, const std::any& key, const std::any& value);

  /// The element type an integer-indexed store accepts, or none.
  static std::optional<std::type_index> GetElementTypeOfArray(const Registry& registry, const std::any& instance);
  /// The element type a store under a key of indexType accepts, or none.
  static std::optional<std::type_index> GetElementTypeOfDict(const Registry& registry, const std::any& instance,
                                                             std::type_index indexType);
};

}  // namespace console
