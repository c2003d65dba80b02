// The game executable: parses the command line and runs one World until asked to quit.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "engine/audio/audio_service.h"
#include "engine/core/app_info.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/frame_pacer.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/render_service.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/ui/text_input_service.h"
#include "engine/ui/ui_service.h"
#include "engine/ui/ui_types.h"
#include "game/core/core_managers.h"
#include "game/core/network_manager.h"

namespace {

// The defaults describe a windowed run with no frame limit; ParseArgs overwrites only what the
// command line names.
struct Options {
  bool headless = false;
  long frames = -1;  // -1: until quit
  std::string dataDir;
  std::string screenshot;  // empty: none
};

void PrintUsage() {
  std::puts("usage: game [--headless] [--frames N] [--data-dir DIR] [--screenshot FILE]\n"
            "  --headless        no window, no audio\n"
            "  --frames N        quit after N frames\n"
            "  --data-dir DIR    per-user data folder (profile and settings)\n"
            "  --screenshot FILE write the last rendered frame as PNG on quitting\n"
            "  The font comes from $GAME_FONT, else fontconfig's sans-serif:lang=zh-cn.");
}

// Walks the arguments once, left to right, so a repeated option keeps its last value. False means
// a message has already gone to stderr, and main then only has to return 2.
bool ParseArgs(int argc, char** argv, Options& out) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Captures i by reference, so taking a value also moves the loop past it. With "game --frames
    // 10", i is 1 on entry, argv[2] is returned, and the loop's own ++i goes on to 3.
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
      // strtol leaves end at the first character it could not use, so "12x" stops at 'x' and is
      // refused. Negative numbers are refused too, which keeps -1 free to mean "until quit"; 0 is
      // accepted and runs no frames.
      if (*end != '\0' || out.frames < 0) {
        std::fprintf(stderr, "game: --frames needs a whole number, not '%s'\n", v);
        return false;
      }
    } else if (a == "--data-dir") {
      const char* v = value("--data-dir");
      if (!v) return false;
      out.dataDir = v;
    } else if (a == "--screenshot") {
      const char* v = value("--screenshot");
      if (!v) return false;
      out.screenshot = v;
    } else if (a == "--help" || a == "-h") {
      PrintUsage();
      // Ends the process here, before a World exists, so asking for help counts as success and not
      // as the false return that gives exit code 2.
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
  // Checked before any service is built, so the contradiction ends the run with the command-line
  // exit code 2; runtime failures return 1.
  if (options.headless && !options.screenshot.empty()) {
    std::fprintf(stderr, "game: --screenshot needs a window; a headless run draws nothing\n");
    return 2;
  }
  try {
    engine::WorldOptions wo;
    wo.dataDir = options.dataDir;
    // Each launch draws its own fresh seeds; tests seed their Worlds themselves.
    wo.randomSeed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    engine::World world(wo);
    engine::LogInfo("game {} starting{}", engine::kAppVersion, options.headless ? " (headless)" : "");

    // Services run in the order added: input at the frame's start, audio after Update,
    // rendering after LateUpdate.
    world.AddService<engine::input::InputService>(!options.headless);
    world.AddService<engine::ui::TextInputService>(!options.headless);
    world.AddService<engine::audio::AudioService>(!options.headless);
    world.AddService<engine::ui::UIService>(world);
    std::unique_ptr<engine::render::RenderBackend> backend;
    if (options.headless) {
      backend = std::make_unique<engine::render::HeadlessRenderBackend>();
    } else {
      // Create reports failure through a null result and this text. Rethrowing it as an exception
      // sends it to the one handler below, which prints it and returns 1.
      std::string error;
      engine::render::WindowOptions window;
      window.title = "Wrenfield";
      backend = engine::render::SdlRenderBackend::Create(window, error);
      if (!backend) throw std::runtime_error("no window: " + error);
    }
    // The backend is moved into the service, so the local pointer is empty from here on. The
    // reference is kept because the frame loop and the screenshot both use the service.
    auto& render = world.AddService<engine::render::RenderService>(std::move(backend), world.assets().root(),
                                                                    options.headless);
    engine::render::RegisterRenderTypes(world.registry());
    engine::ui::RegisterUiTypes(world.registry());
    engine::audio::RegisterAudioTypes(world.registry());
    game::AddCoreManagers(world);
    game::AddGameManagers(world);
    const char* font = std::getenv("GAME_FONT");
    // getenv returns null for an unset variable; the conditional passes an empty string in its
    // place.
    render.OpenFont(font ? font : "");
    if (!options.headless) {
      // Switched on before the first frame and only on request, since WriteScreenshot runs after
      // the loop has ended.
      if (!options.screenshot.empty()) render.CaptureFrames();
    }

    // Straight into the hub, until the title screen makes this choice.
    game::NetworkManager::StartOfflineMode();

    // Remembers the rate the pacer was last given, so the loop can tell when the render service's
    // target changes.
    int paced = render.targetFrameRate();
    engine::render::FramePacer pacer(paced);
    using Clock = std::chrono::steady_clock;
    // Taken after all the setup, so loading time does not count as part of the first frame's
    // delta.
    auto last = Clock::now();
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
      auto now = Clock::now();
      // The delta runs from one frame's start to the next, so it includes the previous frame's
      // work and its wait in the pacer. Two starts 20 ms apart give 0.02.
      world.Frame(std::chrono::duration<float>(now - last).count());
      last = now;
      // Tested after the frame, so the frame that asks to quit still runs to its end, and the
      // pacer does not delay the exit.
      if (world.quitRequested()) break;
      if (render.targetFrameRate() != paced) pacer.SetRate(paced = render.targetFrameRate());
      pacer.Wait();
    }
    engine::LogInfo("game quitting after {} frames", world.time().frameCount);
    // Must stay inside the try block, where the World and its render service are still alive. A
    // failed write turns an otherwise good run into exit code 1.
    if (!options.screenshot.empty() && !render.WriteScreenshot(options.screenshot)) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game: %s\n", e.what());
    return 1;
  }
  return 0;
}
