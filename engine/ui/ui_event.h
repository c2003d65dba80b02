#pragma once
#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/file_listener.h"

namespace engine::ui {

/// A control's event. The listeners read from the control's panel file run first, in file order;
/// then those added from code, in the order added. A listener may add or remove code listeners (a
/// removed one that has not run yet does not run; an added one waits for the next Invoke) or
/// destroy the control (destroying is deferred, so the run completes). A copy of the control (a
/// clone) takes the file listeners, pointed into the copy, but none of the code listeners.
template <class... A>
class UiEvent {
  static_assert(sizeof...(A) <= 1, "an event carries at most one value");

 public:
  using Listener = std::function<void(A...)>;

  /// Gives an id for RemoveListener.
  std::uint32_t AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::make_shared<Listener>(std::move(listener))});
    return lastId_;
  }
  void RemoveListener(std::uint32_t id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  /// Read from the panel file; fixed once the control is made.
  std::vector<FileListener> fileListeners;

  void Invoke(A... args) {
    if (!fileListeners.empty()) {
      if constexpr (sizeof...(A) == 0) {
        detail::RunFileListeners(fileListeners, std::any());
      } else {
        detail::RunFileListeners(fileListeners, std::any(args...));
      }
    }
    // A copy: the list may change under the listeners.
    const std::vector<Entry> run = listeners_;
    for (const Entry& e : run) {
      const bool present =
          std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& x) { return x.id == e.id; });
      if (present) (*e.call)(args...);
    }
  }

 private:
  struct Entry {
    std::uint32_t id;
    std::shared_ptr<Listener> call;
  };
  std::vector<Entry> listeners_;
  std::uint32_t lastId_ = 0;
};

}  // namespace engine::ui
