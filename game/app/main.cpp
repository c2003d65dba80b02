// The game executable: parses the command line and runs one World until asked to quit.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/app_info.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

struct Options {
  bool headless = false;
  long frames = -1;  // -1: until quit
  std::string dataDir;
};

void PrintUsage() {
  std::puts("usage: game [--headless] [--frames N] [--data-dir DIR]\n"
            "  --headless     no window, no audio\n"
            "  --frames N     quit after N frames\n"
            "  --data-dir DIR per-user data folder (profile and settings)");
}

bool ParseArgs(int argc, char** argv, Options& out) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "game: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--frames") {
      const char* v = value("--frames");
      if (!v) return false;
      char* end = nullptr;
      out.frames = std::strtol(v, &end, 10);
      if (*end != '\0' || out.frames < 0) {
        std::fprintf(stderr, "game: --frames needs a whole number, not '%s'\n", v);
        return false;
      }
    } else if (a == "--data-dir") {
      const char* v = value("--data-dir");
      if (!v) return false;
      out.dataDir = v;
    } else if (a == "--help" || a == "-h") {
      PrintUsage();
      std::exit(0);
    } else {
      std::fprintf(stderr, "game: unknown option '%s'\n", argv[i]);
      PrintUsage();
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, options)) return 2;
  try {
    engine::WorldOptions wo;
    wo.dataDir = options.dataDir;
    engine::World world(wo);
    engine::LogInfo("game {} starting{}", engine::kAppVersion, options.headless ? " (headless)" : "");

    SDL_Window* window = nullptr;
    if (!options.headless) {
      if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
      window = SDL_CreateWindow("Wrenfield", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
      if (!window) throw std::runtime_error(std::string("SDL_CreateWindow: ") + SDL_GetError());
    }

    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::microseconds(16667);
    auto last = Clock::now();
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
      if (window) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
          if (e.type == SDL_QUIT) world.Quit();
      }
      auto now = Clock::now();
      world.Frame(std::chrono::duration<float>(now - last).count());
      last = now;
      if (world.quitRequested()) break;
      std::this_thread::sleep_until(now + kFrame);
    }
    engine::LogInfo("game quitting after {} frames", world.time().frameCount);
    if (window) {
      SDL_DestroyWindow(window);
      SDL_Quit();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game: %s\n", e.what());
    return 1;
  }
  return 0;
}
