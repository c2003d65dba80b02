#pragma once
#include <utility>
#include <vector>

namespace game {

/// A list lent from a pool of spare lists for the length of one scope, and handed back empty
/// (its capacity kept) when the scope ends. A run that nests inside another takes its own list,
/// so once the pool holds as many lists as runs ever nest, borrowing allocates nothing.
/// The pool must outlive the loan.
template <class T>
class LentList {
 public:
  using Pool = std::vector<std::vector<T>>;

  explicit LentList(Pool& pool) : pool_(pool) {
    if (!pool.empty()) {
      list_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~LentList() {
    list_.clear();
    pool_.push_back(std::move(list_));
  }
  LentList(const LentList&) = delete;
  LentList& operator=(const LentList&) = delete;

  std::vector<T>& operator*() { return list_; }
  std::vector<T>* operator->() { return &list_; }

 private:
  Pool& pool_;
  std::vector<T> list_;
};

}  // namespace game
