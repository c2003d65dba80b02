#include "game/combat/bullet_show.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::BulletShow;
using game::EffectType;
using game::FactionsType;

bool Near(float a, float b, float step) { return std::abs(a - b) <= step / 2 + 1e-6f; }

// Every form a show takes comes back as it went, to within its fixed-point step, and two
// shows packed one after the other read back in turn.
TEST(BulletShow, EachFormReadsBackAsItWent) {
  BulletShow withCourse;
  withCourse.isShow = true;
  withCourse.factionsType = FactionsType::Hostile;
  withCourse.position = {123.4567f, -7.25f, 0};
  withCourse.course = BulletShow::Course{.record = 3, .rotation = -135.3f, .direction = {-0.7071f, -0.7071f},
                                         .speed = 18.3f, .charge = 0.6f, .flown = 1.37f, .target = 100007, .creator = 200001};
  withCourse.outline = BulletShow::Outline{false, {0.1f, 0.2f, 0.3f, 0.4f}};
  BulletShow lifted;
  lifted.isShow = true;
  lifted.position = {1, 2, -3.5f};
  BulletShow hide;
  BulletShow hideWithEffect;
  hideWithEffect.position = {40.5f, 3.25f, 0};
  hideWithEffect.removalEffect = EffectType::EntityChestEffect2;

  for (const BulletShow& sent : {withCourse, lifted, hide, hideWithEffect}) {
    engine::net::ValueArray packed;
    sent.Write(packed);
    sent.Write(packed);
    std::size_t at = 0;
    for (int copy = 0; copy < 2; ++copy) {
      BulletShow got;
      const char* error = "";
      ASSERT_TRUE(got.Read(packed, at, error)) << error;
      EXPECT_EQ(got.isShow, sent.isShow);
      EXPECT_EQ(got.factionsType, sent.factionsType);
      EXPECT_EQ(got.removalEffect, sent.removalEffect);
      EXPECT_EQ(got.outline, sent.outline);
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near((&got.position.x)[i], (&sent.position.x)[i], 1.0f / 1024));
      ASSERT_EQ(got.course.has_value(), sent.course.has_value());
      if (sent.course) {
        const auto &g = *got.course, &s = *sent.course;
        EXPECT_EQ(g.record, s.record);
        EXPECT_TRUE(Near(g.rotation, s.rotation, 1.0f / 256));
        EXPECT_TRUE(Near(g.direction.x, s.direction.x, 1.0f / 4096));
        EXPECT_TRUE(Near(g.direction.y, s.direction.y, 1.0f / 4096));
        EXPECT_TRUE(Near(g.speed, s.speed, 1.0f / 256));
        EXPECT_TRUE(Near(g.charge, s.charge, 1.0f / 256));
        EXPECT_TRUE(Near(g.flown, s.flown, 1.0f / 1024));
        EXPECT_EQ(g.target, s.target);
        EXPECT_EQ(g.creator, s.creator);
      }
    }
    EXPECT_EQ(at, packed.size());
  }
}

// What no reader could take goes bounded: a place far off or no number at all is written as
// the bound or zero, never as a number the reader refuses.
TEST(BulletShow, OutOfBoundsValuesAreWrittenWithinBounds) {
  BulletShow show;
  show.isShow = true;
  show.position = {1e9f, -1e9f, std::nanf("")};
  engine::net::ValueArray packed;
  show.Write(packed);
  BulletShow got;
  std::size_t at = 0;
  const char* error = "";
  ASSERT_TRUE(got.Read(packed, at, error)) << error;
  EXPECT_EQ(got.position.x, 100000);
  EXPECT_EQ(got.position.y, -100000);
  EXPECT_EQ(got.position.z, 0);
}

}  // namespace
