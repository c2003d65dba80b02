#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/protocol.h"

namespace engine::net {

/// The numbers calls name their methods by: 1 up, in the sorted order of the names that this
/// World's receivers registered. Two clients of the same build register the same names and so
/// agree on every number without telling each other; a name outside the table goes by name.
class MethodTable {
 public:
  /// Adds names (kept sorted and unique); names past kMaxMethodId entries go by name.
  void Add(const std::vector<std::string>& names) {
    for (const std::string& n : names)
      if (!n.empty() && n.size() <= kMaxNameBytes) names_.push_back(n);
    std::sort(names_.begin(), names_.end());
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    if (names_.size() > kMaxMethodId) names_.resize(kMaxMethodId);
  }
  /// The method's number, or 0 when it has none. O(log names).
  std::uint32_t Id(std::string_view name) const {
    auto it = std::lower_bound(names_.begin(), names_.end(), name);
    return it != names_.end() && *it == name ? static_cast<std::uint32_t>(it - names_.begin() + 1) : 0;
  }
  /// The name of number `id`, or null for a number outside the table.
  const std::string* Name(std::uint32_t id) const { return id >= 1 && id <= names_.size() ? &names_[id - 1] : nullptr; }
  std::size_t size() const { return names_.size(); }

 private:
  std::vector<std::string> names_;
};

}  // namespace engine::net
