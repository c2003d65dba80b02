#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace console {

/// A table from name to value that keeps insertion order; replacing a name keeps its place.
/// Names compare exactly. Lookup O(1), iteration in order.
template <class V>
class OrderedTable {
 public:
  /// Adds or replaces; returns false (and changes nothing) for an existing name without overwrite.
  bool Put(const std::string& name, V value, bool overwrite) {
    auto it = index_.find(name);
    if (it != index_.end()) {
      if (!overwrite) return false;
      entries_[it->second].second = std::move(value);
      return true;
    }
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, std::move(value));
    return true;
  }

  const V* Find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }

  const std::vector<std::pair<std::string, V>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, V>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace console
