#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/core/archive_manager.h"
#include "tests/engine/core/temp_assets.h"

namespace testing_support {

/// A World whose data folder is a fresh temporary folder, with an ArchiveManager that has
/// started, and the log lines it wrote.
struct ArchiveFixture : ::testing::Test {
  TempAssets data;
  std::unique_ptr<engine::World> world;
  std::vector<std::string> lines;
  game::ArchiveManager* archive = nullptr;

  void SetUp() override { Start(); }

  /// Adds the manager to a new World on the same data folder; `before` runs before it starts.
  template <class F = void (*)(game::ArchiveManager&)>
  void Start(F before = [](game::ArchiveManager&) {}) {
    world.reset();
    lines.clear();
    world = std::make_unique<engine::World>(engine::WorldOptions{.dataDir = data.root(), .logToStderr = false});
    world->log().AddListener([this](std::string_view m, engine::LogType, std::string_view) { lines.emplace_back(m); });
    archive = &world->CreateObject("ArchiveManager").AddComponent<game::ArchiveManager>();
    before(*archive);
    world->Tick();
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(data.root() / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace testing_support
