/*
 * Turns one frame of keyboard state into TextEdit calls. Apply inserts the typed text, performs
 * the edit keys that went down this frame through Perform, then repeats the held one by time.
 * repeating_ and nextRepeat_ carry the held key from frame to frame, so Apply expects a call each
 * frame while editing, and a Reset between sessions.
 */
#include "engine/ui/text_edit_keys.h"

#include <array>

#include "engine/input/input_devices.h"
#include "engine/ui/clipboard.h"

namespace engine::ui {

namespace {

// When several go down in one frame this order decides: Backspace and Left together delete first,
// and Left, the later one, is left repeating.
constexpr std::array kEditKeys{SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_DELETE, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                               SDL_SCANCODE_HOME,      SDL_SCANCODE_END,    SDL_SCANCODE_A,    SDL_SCANCODE_C,
                               SDL_SCANCODE_X,         SDL_SCANCODE_V};

bool IsLetterShortcut(SDL_Scancode key) {
  return key == SDL_SCANCODE_A || key == SDL_SCANCODE_C || key == SDL_SCANCODE_X || key == SDL_SCANCODE_V;
}

}  // namespace

// Returns false for caret moves, selecting and copying, so a caller that cares about those must
// compare caret and anchor itself.
bool TextEditKeys::Perform(SDL_Scancode key, bool shift, bool ctrl, TextEdit& edit, Clipboard& clipboard) {
  switch (key) {
    case SDL_SCANCODE_BACKSPACE: return edit.Backspace();
    case SDL_SCANCODE_DELETE: return edit.Delete();
    case SDL_SCANCODE_LEFT: edit.Left(shift); return false;
    case SDL_SCANCODE_RIGHT: edit.Right(shift); return false;
    case SDL_SCANCODE_HOME: edit.Home(shift); return false;
    case SDL_SCANCODE_END: edit.End(shift); return false;
    default: break;
  }
  if (!ctrl) return false;
  switch (key) {
    case SDL_SCANCODE_A: edit.SelectAll(); return false;
    case SDL_SCANCODE_C:
      if (edit.hasSelection()) clipboard.SetText(edit.SelectedText());
      return false;
    case SDL_SCANCODE_X:
      if (!edit.hasSelection()) return false;
      clipboard.SetText(edit.SelectedText());
      // With a selection present, Backspace removes just that.
      return edit.Backspace();
    case SDL_SCANCODE_V: return edit.Insert(clipboard.GetText());
    default: return false;
  }
}

EditResult TextEditKeys::Apply(const input::InputDevices& devices, float now, TextEdit& edit, Clipboard& clipboard) {
  EditResult result;
  const bool shift = devices.IsKeyHeld(SDL_SCANCODE_LSHIFT) || devices.IsKeyHeld(SDL_SCANCODE_RSHIFT);
  const bool ctrl = devices.IsKeyHeld(SDL_SCANCODE_LCTRL) || devices.IsKeyHeld(SDL_SCANCODE_RCTRL);
  // Typed text first: it arrived before the keys of this frame that SDL reports with it. SDL
  // types nothing for Ctrl+letter, but AltGr (Ctrl+Alt on some systems) does type.
  if (!devices.textThisFrame().empty()) result.changed |= edit.Insert(devices.textThisFrame());

  for (const SDL_Scancode key : kEditKeys) {
    if (!devices.WasKeyPressedThisFrame(key)) continue;
    // Without Ctrl a letter must neither act as a shortcut nor become the repeating key.
    if (IsLetterShortcut(key) && !ctrl) continue;
    result.changed |= Perform(key, shift, ctrl, edit, clipboard);
    repeating_ = key;
    nextRepeat_ = now + kRepeatDelay;
  }
  if (repeating_ != SDL_SCANCODE_UNKNOWN) {
    // Letting go of Ctrl ends a repeating shortcut even while its letter stays down.
    const bool held = devices.IsKeyHeld(repeating_) && (!IsLetterShortcut(repeating_) || ctrl);
    if (!held) {
      repeating_ = SDL_SCANCODE_UNKNOWN;
    } else {
      // Catches up after a slow frame, but a stall does not unleash a burst.
      for (int burst = 0; burst < 8 && now >= nextRepeat_; ++burst) {
        result.changed |= Perform(repeating_, shift, ctrl, edit, clipboard);
        // Steps from the due time, not from now: pressed at 10.0 and next seen at 10.62, the key
        // repeats for 10.5, 10.55 and 10.6, leaving 10.65 as the next.
        nextRepeat_ += kRepeatInterval;
      }
    }
  }
  result.submit = devices.WasKeyPressedThisFrame(SDL_SCANCODE_RETURN) ||
                  devices.WasKeyPressedThisFrame(SDL_SCANCODE_KP_ENTER);
  result.cancel = devices.WasKeyPressedThisFrame(SDL_SCANCODE_ESCAPE);
  return result;
}

}  // namespace engine::ui
