/*
 * Passes text to and from SDL, copying what SDL returns before freeing SDL's own buffer.
 */
#include "engine/ui/clipboard.h"

#include <SDL.h>

namespace engine::ui {

std::string SdlClipboard::GetText() {
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  std::string out(text);
  SDL_free(text);
  return out;
}

void SdlClipboard::SetText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

}  // namespace engine::ui
