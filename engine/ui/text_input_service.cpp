/*
 * Counts the fields taking typed text and switches SDL's text input on at the first Start and off
 * at the last Stop; without the system it just counts.
 */
#include "engine/ui/text_input_service.h"

#include <SDL.h>

#include "engine/core/world.h"

namespace engine::ui {

TextInputService::TextInputService(bool system) : system_(system) {
  if (system) {
    clipboard_ = std::make_unique<SdlClipboard>();
  } else {
    clipboard_ = std::make_unique<MemoryClipboard>();
  }
}

void TextInputService::Start() {
  if (users_++ == 0 && system_) SDL_StartTextInput();
}

void TextInputService::Stop() {
  // A surplus Stop must not drive the count negative, or the next Start would not see 0.
  if (users_ == 0) return;
  if (--users_ == 0 && system_) SDL_StopTextInput();
}

void TextInputService::BeginFrame() {
  if (synced_ || !system_) return;
  synced_ = true;
  if (users_ == 0) SDL_StopTextInput();
}

TextInputService& TextInputService::Of(World& world) {
  if (auto* service = world.FindService<TextInputService>()) return *service;
  return world.AddService<TextInputService>(false);
}

}  // namespace engine::ui
