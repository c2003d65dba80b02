#pragma once
#include <deque>
#include <string>

namespace console {

/// The recall list of submitted lines behind the Up and Down keys, oldest first. Reading Last or
/// Next moves the recall cursor; each wraps once the cursor has left the list.
class InputHistory {
 public:
  /// `capacity` below 1 counts as 1.
  explicit InputHistory(int capacity);

  /// Appends a line (drops the oldest when full) and puts the cursor on it.
  void Record(std::string input);
  /// The entry for one step back; "" for an empty history.
  std::string Last();
  /// The entry for one step forward; "" for an empty history.
  std::string Next();

  int lastIndex() const { return lastIndex_; }
  const std::deque<std::string>& history() const { return history_; }

 private:
  bool CursorInside() const { return lastIndex_ >= 0 && lastIndex_ < static_cast<int>(history_.size()); }

  std::deque<std::string> history_;
  const int capacity_;
  int lastIndex_ = 0;
};

}  // namespace console
