/*
 * Stores submitted lines in a bounded deque, with one cursor shared by Last and Next. Record
 * evicts before it appends, so the size never passes the capacity.
 */
#include "console/input_history.h"

#include <algorithm>

namespace console {

InputHistory::InputHistory(int capacity) : capacity_(std::max(capacity, 1)) {}

void InputHistory::Record(std::string input) {
  if (static_cast<int>(history_.size()) >= capacity_) history_.pop_front();
  history_.push_back(std::move(input));
  lastIndex_ = static_cast<int>(history_.size()) - 1;
}

// After three records, repeated calls read indices 2, 1, 0; the cursor is then -1, so the next
// call reads 2 again.
std::string InputHistory::Last() {
  if (history_.empty()) return "";
  const int index = CursorInside() ? lastIndex_ : static_cast<int>(history_.size()) - 1;
  lastIndex_ = index - 1;
  return history_[static_cast<std::size_t>(index)];
}

std::string InputHistory::Next() {
  if (history_.empty()) return "";
  if (CursorInside()) {
    const int index = lastIndex_++;
    return history_[static_cast<std::size_t>(index)];
  }
  // The front entry is returned now, so the cursor moves on to 1. With a single entry that is
  // already outside, and the next call wraps again.
  lastIndex_ = 1;
  return history_.front();
}

}  // namespace console
