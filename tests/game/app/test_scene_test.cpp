#include "game/app/test_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/render/image.h"

namespace {

using engine::render::Color;

// Runs `game` in a window on SDL's dummy video driver with the software renderer, and reads
// the screenshot it writes.
class TestSceneScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("scene-shot-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  int RunGame(const std::string& arguments) {
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '" +
                                std::string(GAME_EXE) + "' --data-dir '" + (dir_ / "data").string() + "' " +
                                arguments + " > '" + (dir_ / "out.txt").string() + "' 2>&1";
    return std::system(command.c_str());
  }

  std::filesystem::path dir_;
};

bool IsFloor(Color c) { return c.r > 40 && c.r > c.g && c.g > c.b; }
bool IsTextWhite(Color c) { return c.r > 180 && c.g > 180 && c.b > 180; }
bool IsTextYellow(Color c) { return c.r > 200 && c.g > 150 && c.b < 140; }

TEST_F(TestSceneScreenshot, ShowsTheFloorAndTheText) {
  const auto shot = dir_ / "shot.png";
  ASSERT_EQ(RunGame("--frames 4 --screenshot '" + shot.string() + "'"), 0);
  std::string error;
  const auto image = engine::render::LoadImageFile(shot, error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->width, 1280);
  ASSERT_EQ(image->height, 720);

  // The floor row fills the bottom 72 pixels, tile after tile.
  for (int x = 10; x < 1280; x += 97) {
    EXPECT_TRUE(IsFloor(image->At(x, 684))) << "no floor at x " << x;
  }
  // The text line: white glyphs and the yellow of its colour tag, right of and below its corner.
  int white = 0;
  int yellow = 0;
  for (int y = game::kTestSceneTextTop; y < game::kTestSceneTextTop + 44; ++y) {
    for (int x = game::kTestSceneTextLeft; x < game::kTestSceneTextLeft + 900; ++x) {
      white += IsTextWhite(image->At(x, y)) ? 1 : 0;
      yellow += IsTextYellow(image->At(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GT(white, 300);
  EXPECT_GT(yellow, 50);
  // Open sky between them.
  const Color sky = image->At(640, 300);
  EXPECT_FALSE(IsFloor(sky) || IsTextWhite(sky));
}

TEST_F(TestSceneScreenshot, HeadlessRunRefusesAScreenshot) {
  EXPECT_NE(RunGame("--headless --frames 1 --screenshot '" + (dir_ / "x.png").string() + "'"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.png"));
}

}  // namespace
