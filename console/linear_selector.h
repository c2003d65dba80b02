#pragma once
#include <functional>
#include <string>
#include <vector>

namespace console {

/// The cursor over the options of the suggestion panel: none (-1) after every load, then moved
/// forward or back with wrap-around.
class LinearSelector {
 public:
  using SelectionListener = std::function<void(int index)>;

  /// Replaces the options with a copy; selection none; no event.
  void LoadOptions(const std::vector<std::string>& options);
  /// The selected option ("" for none) and whether one is selected.
  bool GetCurrentSelection(std::string& selection) const;
  int SelectionIndex() const { return currentIndex_; }
  /// Forward (none selects the first); nothing without options.
  void MoveNext();
  /// Back (none selects the last); nothing without options.
  void MoveLast();

  /// Called with the new index after each move; returns an id for RemoveSelectionListener.
  int AddSelectionListener(SelectionListener listener);
  void RemoveSelectionListener(int id);

 private:
  int TotalCount() const { return static_cast<int>(optionsBuffer_.size()); }
  void RaiseSelectionChanged();

  struct Listener {
    int id;
    SelectionListener fn;
  };
  std::vector<std::string> optionsBuffer_;
  int currentIndex_ = -1;
  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace console
