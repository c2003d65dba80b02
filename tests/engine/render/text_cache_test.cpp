/*
 * Checks which style fields separate one cache entry from another, and when entries and their
 * textures are released. Insert may exceed the capacity, Find marks an entry as used, and Trim
 * cuts the cache back to its capacity. The headless backend counts live textures, which makes a
 * leak visible as a number. It is declared before the cache and so is destroyed after it.
 */
#include "engine/render/text_cache.h"

#include <gtest/gtest.h>

#include "engine/render/headless_render_backend.h"

namespace engine::render {
namespace {

// Makes one new texture per call, so the live texture count should equal the number of entries.
RenderedText OneLine(RenderBackend& backend) {
  RenderedText r;
  r.lines.push_back({backend.CreateTexture(Image(2, 2)), 2, 2});
  return r;
}

TEST(TextCache, KeysOnTextStyleAndSize) {
  HeadlessRenderBackend backend;
  TextCache cache(backend, 8);
  TextStyle style;
  cache.Insert("伤害", style, OneLine(backend));
  EXPECT_NE(cache.Find("伤害", style), nullptr);
  TextStyle bigger = style;
  bigger.fontSize = 48;
  TextStyle red = style;
  red.color = {255, 0, 0, 255};
  TextStyle wrapped = style;
  wrapped.wrapWidth = 100;
  EXPECT_EQ(cache.Find("伤害", bigger), nullptr);
  EXPECT_EQ(cache.Find("伤害", red), nullptr);
  EXPECT_EQ(cache.Find("伤害", wrapped), nullptr);
  TextStyle outlined = style;
  outlined.outlineWidth = 2;
  EXPECT_EQ(cache.Find("伤害", outlined), nullptr);
  cache.Insert("伤害", outlined, OneLine(backend));
  // The width still matches the entry just inserted, so only the colour can cause the miss.
  outlined.outlineColor = {255, 0, 0, 255};
  EXPECT_EQ(cache.Find("伤害", outlined), nullptr) << "the outline's colour is part of the key";
  EXPECT_EQ(cache.Find("伤", style), nullptr);
  TextStyle centred = style;
  centred.align = TextAlign::Center;
  EXPECT_NE(cache.Find("伤害", centred), nullptr) << "alignment moves lines, not pixels";
}

TEST(TextCache, DropsTheLeastRecentlyUsedAndItsTextures) {
  HeadlessRenderBackend backend;
  TextCache cache(backend, 2);
  TextStyle style;
  cache.Insert("a", style, OneLine(backend));
  cache.Insert("b", style, OneLine(backend));
  cache.Insert("c", style, OneLine(backend));
  EXPECT_EQ(cache.size(), 3u) << "nothing goes during a frame";
  // The oldest entry is looked up, which leaves "b" as the least recently used.
  EXPECT_NE(cache.Find("a", style), nullptr);
  cache.Trim();
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(backend.liveTextures(), 2);
  EXPECT_NE(cache.Find("a", style), nullptr) << "used last, so kept";
  EXPECT_EQ(cache.Find("b", style), nullptr);
  // The new texture exists before the old one goes, so the count passes through 3 and must return
  // to 2.
  cache.Insert("a", style, OneLine(backend));
  EXPECT_EQ(backend.liveTextures(), 2) << "a replaced entry gives its textures back";
  cache.Clear();
  EXPECT_EQ(backend.liveTextures(), 0);
}

}  // namespace
}  // namespace engine::render
