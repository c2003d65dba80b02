#pragma once

namespace engine {
class World;
}

namespace game {

/// Screen pixels (from the top-left) that the test scene's text line covers, for the
/// screenshot check; the floor fills the bottom 72 pixels of a 1280 x 720 window.
constexpr int kTestSceneTextLeft = 24;
constexpr int kTestSceneTextTop = 24;

/// The scene the window shows until the title screen exists: a tile floor, a sprite moved by
/// the arrow keys, WASD or a stick, one line of Chinese text, and a synthesized sound on Space.
void BuildTestScene(engine::World& world);

}  // namespace game
