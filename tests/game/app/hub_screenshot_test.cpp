// The game as a player first sees it: run in a window on SDL's dummy video driver with the
// software renderer, read back from the screenshot it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/render/image.h"

namespace {

using engine::render::Color;

// Each test works in its own randomly named temporary directory, which holds the game's data, its
// captured output and the screenshot, so runs do not share files.
class HubScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("hub-shot-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code passed in, a failed delete is ignored rather than thrown out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Returns the shell's raw status: 0 means the game exited with 0, anything else is a failure.
  int RunGame(const std::string& arguments) {
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '" +
                                std::string(GAME_EXE) + "' --data-dir '" + (dir_ / "data").string() + "' " +
                                arguments + " > '" + (dir_ / "out.txt").string() + "' 2>&1";
    return std::system(command.c_str());
  }

  std::filesystem::path dir_;
};

// The hub's floor green, the character's blue and the sight's near-white ring.
bool IsFloor(Color c) { return c.g > 110 && c.g > c.r + 20 && c.g > c.b + 40; }
bool IsHero(Color c) { return c.b > 180 && c.b > c.r + 80 && c.g > 110; }
// No pixel counts as both hero and sight: with red above 200, blue can lead it by at most 54, not
// 80.
bool IsSight(Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST_F(HubScreenshot, ShowsTheFloorTheCharacterNearTheCentreAndTheSight) {
  const auto shot = dir_ / "shot.png";
  ASSERT_EQ(RunGame("--frames 150 --screenshot '" + shot.string() + "'"), 0);
  std::string error;
  const auto image = engine::render::LoadImageFile(shot, error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->width, 1280);
  ASSERT_EQ(image->height, 720);

  int floor = 0, hero = 0, sight = 0, heroX = 0, heroY = 0;
  // Every second row and column is read, so the thresholds count samples: 2000 of them stand for
  // about 8000 pixels.
  for (int y = 0; y < 720; y += 2) {
    for (int x = 0; x < 1280; x += 2) {
      const Color c = image->At(x, y);
      floor += IsFloor(c) && y > 360 ? 1 : 0;
      sight += IsSight(c) ? 1 : 0;
      if (IsHero(c)) {
        ++hero;
        heroX += x;
        heroY += y;
      }
    }
  }
  EXPECT_GT(floor, 2000) << "the floor below the middle";
  // Asserted, not expected, because the averages below divide by this count.
  ASSERT_GT(hero, 100) << "the character";
  // The mean x of the hero's samples must lie within 480 to 800.
  EXPECT_NEAR(heroX / hero, 640, 160) << "near the centre";
  EXPECT_NEAR(heroY / hero, 360, 160);
  EXPECT_GT(sight, 20) << "the sight's ring";
  EXPECT_LT(sight, 2000) << "no test-scene text: the only white is the sight";
}

TEST_F(HubScreenshot, HeadlessRunRefusesAScreenshot) {
  EXPECT_NE(RunGame("--headless --frames 1 --screenshot '" + (dir_ / "x.png").string() + "'"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.png"));
}

}  // namespace
