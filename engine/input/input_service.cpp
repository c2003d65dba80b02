/*
 * Runs the input step of a frame: queued SDL events go into the devices, NewFrame publishes them,
 * and then each asset samples the result. That order lets an event polled now reach the actions in
 * the same frame. The service owns its assets.
 */
#include "engine/input/input_service.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::input {

InputService::InputService(bool pollSdlEvents) : poll_(pollSdlEvents) {
  // A failure is only logged; keyboard, mouse and touch events are still polled.
  if (poll_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    LogWarning("input: no game controllers ({})", SDL_GetError());
  }
}

InputService::~InputService() {
  // Controllers close while their subsystem still runs.
  devices_.CloseGamepads();
  if (poll_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

InputActionAsset* InputService::LoadActions(std::string_view relativePath) {
  World* world = World::Current();
  // Without a current World, the path is taken from the working directory.
  const auto root = world ? world->assets().root() : std::filesystem::path(".");
  std::string error;
  auto asset = InputActionAsset::Load(root / relativePath, error);
  if (!asset) {
    LogError("input: {}", error);
    return nullptr;
  }
  return &AddActions(std::move(*asset));
}

InputActionAsset& InputService::AddActions(InputActionAsset asset) {
  // Each asset has its own allocation, so pointers handed out earlier stay good when the vector
  // grows.
  assets_.push_back(std::make_unique<InputActionAsset>(std::move(asset)));
  return *assets_.back();
}

InputActionAsset* InputService::FindActions(std::string_view name) {
  for (auto& asset : assets_) {
    // With duplicate names, the asset added first is found.
    if (asset->name() == name) return asset.get();
  }
  return nullptr;
}

void InputService::BeginFrame() {
  if (poll_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        if (World* world = World::Current()) world->Quit();
        continue;
      }
      Uint32 windowId = 0;
      if (e.type == SDL_MOUSEMOTION) windowId = e.motion.windowID;
      if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) {
        windowId = e.tfinger.windowID;
      }
      // The size must be current before HandleEvent, which uses it to flip y and scale touches.
      if (SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        devices_.SetScreenSize(w, h);
      }
      devices_.HandleEvent(e);
    }
  }
  devices_.NewFrame();
  for (auto& asset : assets_) {
    try {
      asset->Update(devices_);
    } catch (const std::exception& ex) {
      // A start listener threw: the other assets still get their frame.
      LogError("input: an action listener of {} failed: {}", asset->name(), ex.what());
    }
  }
}

}  // namespace engine::input
