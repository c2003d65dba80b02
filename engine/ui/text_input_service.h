#pragma once
#include <memory>

#include "engine/core/service.h"
#include "engine/ui/clipboard.h"

namespace engine {
class World;
}

namespace engine::ui {

/// The World's text entry: its clipboard and whether typed text is being taken. With the
/// system on it uses SDL's clipboard and SDL_StartTextInput / SDL_StopTextInput; headless
/// Worlds keep a clipboard in memory and only record the state.
class TextInputService final : public Service {
 public:
  explicit TextInputService(bool system);

  Clipboard& clipboard() { return *clipboard_; }
  /// Text fields call these as editing starts and ends; nested calls count.
  void Start();
  void Stop();
  bool active() const { return users_ > 0; }

  /// The World's service, added on first use (in memory) when start-up added none.
  static TextInputService& Of(World& world);

 private:
  bool system_;
  std::unique_ptr<Clipboard> clipboard_;
  int users_ = 0;
};

}  // namespace engine::ui
