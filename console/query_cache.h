#pragma once
#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace console {

/// A first-in-first-out cache of query answers: the oldest key goes when a new key arrives in a
/// full cache; a hit does not make a key newer. Lookup O(log n).
template <class Key, class T>
class QueryCache {
 public:
  /// `capacity` below 1 counts as 1.
  explicit QueryCache(int capacity) : capacity_(std::max(capacity, 1)) {}

  /// Stores an answer; a key that is already cached keeps its first answer.
  void Cache(const Key& query, std::vector<T> result) {
    if (buffer_.count(query)) return;
    if (static_cast<int>(queryHistory_.size()) >= capacity_) {
      buffer_.erase(queryHistory_.front());
      queryHistory_.pop_front();
    }
    buffer_.emplace(query, std::move(result));
    queryHistory_.push_back(query);
  }

  /// The cached answer for the key, or null. The pointer stays valid until the next Cache or Clear.
  const std::vector<T>* GetCache(const Key& query) const {
    auto it = buffer_.find(query);
    return it == buffer_.end() ? nullptr : &it->second;
  }

  /// Forgets every answer (the candidates they were scored from changed).
  void Clear() {
    buffer_.clear();
    queryHistory_.clear();
  }

  int capacity() const { return capacity_; }
  std::size_t size() const { return queryHistory_.size(); }

 private:
  std::map<Key, std::vector<T>> buffer_;
  std::deque<Key> queryHistory_;
  const int capacity_;
};

}  // namespace console
