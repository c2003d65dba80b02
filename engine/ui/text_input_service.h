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

  /// SDL turns text input on as its video starts; the first frame turns it off again unless a
  /// field is editing, so that no input method pops up over the game.
  void BeginFrame() override;

 private:
  bool system_;
  bool synced_ = false;
  std::unique_ptr<Clipboard> clipboard_;
  int users_ = 0;
};

}  // namespace engine::ui
