/*
 * Builds a small playable scene from engine objects: a camera with a listener, a tiled floor with
 * a ledge, a player with an eye as its child, and a line of help text. The builder loads and
 * enables the input actions; the player component then finds the same asset by name on each
 * update, moves its object and plays a sound. Both sides look the input service up and carry on
 * without it, so the scene can also be built in a World that lacks one.
 */
#include "game/app/test_scene.h"

#include <algorithm>
#include <memory>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/main_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label.h"
#include "engine/render/tile_map_renderer.h"
#include "engine/tilemap/tilemap.h"

namespace game {

namespace {

// The builder loads by this path, while later lookups use the name below, so the two have to refer
// to the same asset.
constexpr const char* kActionsPath = "Settings/Input/PlayerInputControl.json";
constexpr const char* kActionsName = "PlayerInputControl";
constexpr float kSpeed = 5;  // world units a second

// Moves its object with "Move" and plays a blip on "Jump".
class TestScenePlayer : public engine::Component {
 public:
  // Loads the clip once and shares ownership of it for the component's life. Without an audio
  // service blip_ stays null, and Update checks for the service again before playing.
  void Start() override {
    if (auto* audio = world().FindService<engine::audio::AudioService>()) {
      blip_ = audio->LoadClip("Audio/UI/Blip.sfx.json");
    }
  }

  void Update() override {
    auto* input = world().FindService<engine::input::InputService>();
    engine::input::InputActionAsset* actions = input ? input->FindActions(kActionsName) : nullptr;
    if (!actions) return;
    const engine::Vec2 move = actions->FindAction("PlayerControl/Move")->ReadVector();
    engine::Vec3 p = gameObject().Position();
    // Scaling by deltaTime makes the speed independent of the frame rate: full right over a 0.02 s
    // frame moves 5 * 0.02 = 0.1 units.
    p.x = std::clamp(p.x + move.x * kSpeed * world().time().deltaTime, -10.5f, 10.5f);
    // The lower limit stands in for the ground, as there is no collision test here: the floor's
    // top is at y = -4, and a 0.9 wide circle centred at -3.5 reaches down to -3.95.
    p.y = std::clamp(p.y + move.y * kSpeed * world().time().deltaTime, -3.5f, 4.0f);
    gameObject().SetPosition(p);
    // Zero input leaves the scale alone, so the player keeps facing the way it last moved. A
    // negative x scale also mirrors the child eye, from 0.22 right of centre to 0.22 left.
    if (move.x != 0) {
      engine::Vec3 scale = gameObject().transform().localScale;
      scale.x = move.x < 0 ? -1.0f : 1.0f;
      gameObject().transform().localScale = scale;
    }
    if (actions->FindAction("PlayerControl/Jump")->WasPressedThisFrame()) {
      if (auto* audio = world().FindService<engine::audio::AudioService>()) {
        audio->PlayOneShot(blip_, p.xy());
      }
    }
  }

 private:
  std::shared_ptr<const engine::audio::AudioClip> blip_;
};

constexpr engine::tilemap::TileId kLightTile = 1;
constexpr engine::tilemap::TileId kDarkTile = 2;

engine::render::TileAppearance FloorTile(engine::tilemap::TileId id, engine::Color color) {
  engine::render::TileAppearance look;
  look.tile = id;
  look.sprite.shape = engine::render::SpriteShape::Box;
  look.sprite.color = color;
  look.sprite.borderWidth = 0.04f;
  look.sprite.borderColor = {0.2f, 0.13f, 0.08f, 1};
  look.sprite.size = {0.92f, 0.92f};
  return look;
}

}  // namespace

void BuildTestScene(engine::World& world) {
  if (auto* input = world.FindService<engine::input::InputService>()) {
    // An asset that is already loaded is reused, so building the scene again does not load it
    // twice.
    engine::input::InputActionAsset* actions = input->FindActions(kActionsName);
    if (!actions) actions = input->LoadActions(kActionsPath);
    if (actions) actions->Enable();
  }

  engine::GameObject& camera = world.CreateObject("Main Camera");
  // Half the visible height in world units; at 1280 x 720 the half width is 5 * 1280 / 720, about
  // 8.9.
  camera.AddComponent<engine::render::MainCamera>().orthographicSize = 5;
  camera.AddComponent<engine::audio::AudioListener>();

  // The window shows x in [-8.9, 8.9] and y in [-5, 5]; the floor is the bottom row of cells.
  engine::GameObject& level = world.CreateObject("Floor");
  auto& tilemap = level.AddComponent<engine::tilemap::Tilemap>();
  tilemap.map.AddLayer("Ground");
  for (int x = -12; x <= 12; ++x) tilemap.map.Set("Ground", {x, -5}, (x & 1) ? kDarkTile : kLightTile);
  // The parity is swapped against the floor, so x = 3 is light here and dark below. The ledge is
  // only drawn: the player's movement passes through it.
  for (int x = 3; x <= 6; ++x) tilemap.map.Set("Ground", {x, -2}, (x & 1) ? kLightTile : kDarkTile);
  level.AddComponent<engine::render::TileMapRenderer>().tiles = {
      FloorTile(kLightTile, {0.45f, 0.32f, 0.2f, 1}), FloorTile(kDarkTile, {0.36f, 0.25f, 0.16f, 1})};

  engine::GameObject& player = world.CreateObject("Player");
  player.SetPosition({0, -3.5f, 0});
  auto& body = player.AddComponent<engine::render::SpriteRenderer>();
  body.sprite.shape = engine::render::SpriteShape::Circle;
  body.sprite.size = {0.9f, 0.9f};
  body.sprite.color = {0.35f, 0.8f, 0.85f, 1};
  body.sortingLayer = 1;
  body.properties.SetFloat("_Outline", 1);
  body.properties.SetColor("_OutlineColor", {255, 255, 255, 255});
  engine::GameObject& eye = world.CreateObject("Eye", &player);
  eye.SetLocalPosition({0.22f, 0.12f, 0});
  auto& eyeSprite = eye.AddComponent<engine::render::SpriteRenderer>();
  eyeSprite.sprite.shape = engine::render::SpriteShape::Circle;
  eyeSprite.sprite.size = {0.18f, 0.18f};
  eyeSprite.sprite.color = {0.1f, 0.1f, 0.15f, 1};
  eyeSprite.sortingLayer = 1;
  // The eye shares the body's sorting layer, so this order is what ranks it against the body.
  eyeSprite.orderInLayer = 1;
  player.AddComponent<TestScenePlayer>();

  engine::GameObject& hint = world.CreateObject("Hint");
  // A screen-space label: x and y are pixels from the bottom-left corner.
  hint.SetPosition({static_cast<float>(kTestSceneTextLeft), 720.0f - kTestSceneTextTop, 0});
  auto& text = hint.AddComponent<engine::render::TextLabel>();
  text.screenSpace = true;
  text.fontSize = 30;
  // Says that the arrow keys, WASD or a stick move the player and that Space plays a sound; the
  // color tag wraps just the key's name.
  text.text = "方向键、WASD 或摇杆移动，按<color=#FFD166>空格键</color>播放声音";
}

}  // namespace game
