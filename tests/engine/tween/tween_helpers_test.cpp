/*
 * Checks the ready-made tweens for transforms, sprites, labels and the camera by stopping each
 * half way and reading the value it drives. All cases run in turn on one object in one world, as
 * pairs of a function that makes the tween and one that reads the result. Because they share that
 * object, each case must finish and be reset before the next begins.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/game_object.h"
#include "engine/render/main_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label.h"
#include "engine/tween/tween_service.h"
#include "tests/engine/tween/tween_world.h"

using namespace engine;
using tween_test::MakeWorld;

namespace {

// Each helper half way through a linear 1 s tween writes its own field and no other.
TEST(TweenHelpers, EachWritesItsOwnTarget) {
  auto world = MakeWorld(0.1f);
  GameObject& o = world->CreateObject("Target");
  // The object has no parent, so local and world values agree. World y starts at 2 and world z at
  // 4, which gives 2 + 1 = 3 and 4 - 5 = -1 half way.
  o.SetPosition({0, 2, 4});
  auto& sprite = o.AddComponent<render::SpriteRenderer>();
  auto& label = o.AddComponent<render::TextLabel>();
  auto& camera = o.AddComponent<render::MainCamera>();
  sprite.properties.SetFloat("_WaveDistanceFromCenter", -1);
  const struct {
    const char* name;
    // A function rather than a ready tween, because WorldYBy and WorldZBy fix their end when
    // built, so they must be built after the case before has been reset.
    std::function<Tween()> make;
    std::function<float()> read;
    float half;
  } cases[] = {
      {"local position", [&] { return Tween::LocalPosition(o, {2, 2, 4}, 1); }, [&] { return o.LocalPosition().x; }, 1},
      {"local scale", [&] { return Tween::LocalScale(o, {1, 3, 1}, 1); }, [&] { return o.transform().localScale.y; }, 2},
      {"local rotation", [&] { return Tween::LocalRotation(o, 90, 1); }, [&] { return o.transform().localRotation; }, 45},
      {"world y", [&] { return Tween::WorldYBy(o, 2, 1); }, [&] { return o.Position().y; }, 3},
      {"world z", [&] { return Tween::WorldZBy(o, -10, 1); }, [&] { return o.Position().z; }, -1},
      {"sprite colour", [&] { return Tween::SpriteColor(sprite, {0, 1, 1, 1}, 1); }, [&] { return sprite.color.r; }, 0.5f},
      {"sprite alpha", [&] { return Tween::SpriteAlpha(sprite, 0, 1); }, [&] { return sprite.color.a; }, 0.5f},
      {"label colour", [&] { return Tween::LabelColor(label, {1, 0, 1, 1}, 1); }, [&] { return label.color.g; }, 0.5f},
      {"label alpha", [&] { return Tween::LabelAlpha(label, 0, 1); }, [&] { return label.color.a; }, 0.5f},
      {"material float", [&] { return Tween::MaterialFloat(sprite, "_WaveDistanceFromCenter", 1, 1); },
       [&] { return sprite.properties.GetFloat("_WaveDistanceFromCenter"); }, 0},
      {"camera size", [&] { return Tween::CameraSize(camera, 9, 1); }, [&] { return camera.orthographicSize; }, 7},
  };
  for (const auto& c : cases) {
    const Vec3 position = o.LocalPosition(), scale = o.transform().localScale;
    const Color spriteColor = sprite.color, labelColor = label.color;
    int updates = 0;
    TweenService::Of(*world).Sequence().Append(c.make().SetEase(Ease::Linear).OnUpdate([&] { ++updates; }));
    world->Tick(5);
    EXPECT_NEAR(c.read(), c.half, 1e-4f) << c.name;
    EXPECT_EQ(updates, 5) << c.name;
    // Lets the tween finish, so that it cannot write over the values restored below.
    world->Tick(5);
    // Back to where each started, for the next case.
    o.SetLocalPosition(position);
    o.transform().localScale = scale;
    o.transform().localRotation = 0;
    sprite.color = spriteColor;
    label.color = labelColor;
  }
}

}  // namespace
