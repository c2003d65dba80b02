#pragma once
#include <SDL.h>

#include "engine/ui/text_edit.h"

namespace engine::input {
class InputDevices;
}

namespace engine::ui {

class Clipboard;

/// What one frame of editing did.
struct EditResult {
  bool changed = false;  // the text is different
  bool submit = false;   // Enter or keypad Enter
  bool cancel = false;   // Escape
};

/// Feeds a frame's typed text and edit keys into a TextEdit: Backspace, Delete, Left, Right,
/// Home, End (Shift extends the selection), Ctrl+A, C, X, V through `clipboard`. The last edit
/// key pressed repeats while held: after kRepeatDelay, then every kRepeatInterval.
class TextEditKeys {
 public:
  static constexpr float kRepeatDelay = 0.5f;     // seconds
  static constexpr float kRepeatInterval = 0.05f;  // seconds

  /// `now` is unscaled seconds, so a paused game still types.
  EditResult Apply(const input::InputDevices& devices, float now, TextEdit& edit, Clipboard& clipboard);
  /// Forgets a held key, as editing ends.
  void Reset() { repeating_ = SDL_SCANCODE_UNKNOWN; }

 private:
  /// Performs one edit key; true when the text changed.
  static bool Perform(SDL_Scancode key, bool shift, bool ctrl, TextEdit& edit, Clipboard& clipboard);

  SDL_Scancode repeating_ = SDL_SCANCODE_UNKNOWN;
  float nextRepeat_ = 0;
};

}  // namespace engine::ui
