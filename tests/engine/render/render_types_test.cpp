/*
 * Writes a JSON template to a temporary asset folder, instantiates it in a World and compares the
 * components with the text. JSON keys are matched to registered fields: enums are given by name,
 * vectors as arrays, rects as objects and colours as hex strings.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label.h"
#include "tests/engine/core/temp_assets.h"

namespace engine::render {
namespace {

// Templates describe sprites, labels and sounds by their registered fields.
TEST(RenderTypes, TemplatesFillSpritesLabelsAndSources) {
  // Declared before the world, so it is destroyed after it and the folder outlasts its user.
  testing_support::TempAssets assets;
  assets.Write("Entity/Marker.json", R"({
    "name": "Marker",
    "components": [
      {"type": "SpriteRenderer", "fields": {
        "sprite": {"shape": "Triangle", "size": [2, 1], "color": "#FF000080", "borderWidth": 0.1,
                   "image": "", "region": {"x": 1, "y": 2, "w": 3, "h": 4}, "pivot": [0.5, 0]},
        "sortingLayer": 2, "orderInLayer": -1, "flipX": true}},
      {"type": "TextLabel", "fields": {"text": "<color=#b4ee00>12</color>", "fontSize": 72,
                                       "align": "Center", "screenSpace": false}},
      {"type": "AudioSource", "fields": {"group": "BG", "loop": true, "volume": 0.5}}
    ]})");
  World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  // Both registrations must come before Instantiate, which looks up the component types named in
  // the template.
  RegisterRenderTypes(world.registry());
  audio::RegisterAudioTypes(world.registry());
  // The name is the file's path under the asset root without its .json ending.
  GameObject& marker = world.Instantiate("Entity/Marker");

  const auto& sprite = marker.Get<SpriteRenderer>();
  EXPECT_EQ(sprite.sprite.shape, SpriteShape::Triangle);
  EXPECT_EQ(sprite.sprite.size, (Vec2{2, 1}));
  // The alpha byte 80 is hexadecimal for 128, and 128 / 255 is about 0.502, hence the tolerance.
  EXPECT_NEAR(sprite.sprite.color.a, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(sprite.sprite.region.h, 4);
  EXPECT_EQ(sprite.sprite.pivot, (Vec2{0.5f, 0}));
  EXPECT_EQ(sprite.sortingLayer, 2);
  EXPECT_EQ(sprite.orderInLayer, -1);
  EXPECT_TRUE(sprite.flipX);

  const auto& label = marker.Get<TextLabel>();
  EXPECT_EQ(label.fontSize, 72);
  EXPECT_EQ(label.align, TextAlign::Center);

  const auto& source = marker.Get<audio::AudioSource>();
  EXPECT_EQ(source.group, "BG");
  EXPECT_TRUE(source.loop);
  EXPECT_FLOAT_EQ(source.volume, 0.5f);
}

}  // namespace
}  // namespace engine::render
