/*
 * Holds a copy of the options and a cursor that the move methods change. Each move stores the new
 * index first and then tells the listeners, so a listener can already read the new selection.
 */
#include "console/linear_selector.h"

#include <algorithm>

namespace console {

void LinearSelector::LoadOptions(const std::vector<std::string>& options) {
  optionsBuffer_.assign(options.begin(), options.end());
  currentIndex_ = -1;
}

bool LinearSelector::GetCurrentSelection(std::string& selection) const {
  if (currentIndex_ < 0 || currentIndex_ >= TotalCount()) {
    selection.clear();
    return false;
  }
  selection = optionsBuffer_[static_cast<std::size_t>(currentIndex_)];
  return true;
}

void LinearSelector::MoveNext() {
  if (TotalCount() == 0) return;
  // With three options the index goes -1, 0, 1, 2, 0.
  currentIndex_ = (currentIndex_ < 0 || currentIndex_ >= TotalCount() - 1) ? 0 : currentIndex_ + 1;
  RaiseSelectionChanged();
}

void LinearSelector::MoveLast() {
  if (TotalCount() == 0) return;
  currentIndex_ = currentIndex_ <= 0 ? TotalCount() - 1 : currentIndex_ - 1;
  RaiseSelectionChanged();
}

// Ids only count up, so a removed listener's id is not handed out again.
int LinearSelector::AddSelectionListener(SelectionListener listener) {
  listeners_.push_back({nextListenerId_, std::move(listener)});
  return nextListenerId_++;
}

void LinearSelector::RemoveSelectionListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void LinearSelector::RaiseSelectionChanged() {
  const auto copy = listeners_;  // a listener may unsubscribe itself
  // The index is read anew for each call, so a listener that moves the cursor changes what later
  // ones receive. One removed during the round is still called.
  for (const auto& l : copy) l.fn(currentIndex_);
}

}  // namespace console
