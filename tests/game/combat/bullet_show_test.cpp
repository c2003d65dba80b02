#include "game/combat/bullet_show.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using game::BulletShow;
using game::EffectType;
using game::FactionsType;

bool Near(float a, float b, float step) { return std::abs(a - b) <= step / 2 + 1e-5f; }

// Every form a show takes comes back as it went, to within its fixed-point step, packed one
// after the other in one call as the batch sends them: what an entry leaves out because the
// one before said it (the place it steps from, the target, the creator) reads back too.
TEST(BulletShow, EachFormReadsBackAsItWentInACallOfMany) {
  BulletShow withCourse;
  withCourse.isShow = true;
  withCourse.factionsType = FactionsType::Hostile;
  withCourse.position = {123.4567f, -7.25f, 0};
  withCourse.course = BulletShow::Course{.record = 3, .rotation = 10, .direction = {-0.35f, -0.35f}, .speed = 18.3f,
                                         .charge = 0.6f, .flown = 1.37f, .life = 2.5f, .target = 100007, .creator = 200001};
  withCourse.outline = BulletShow::Outline{false, {0.1f, 0.2f, 0.3f, 0.4f}};
  // Along its rotation at the record's speed, from the same creator, drawn with its outline.
  BulletShow alongRotation;
  alongRotation.isShow = true;
  alongRotation.position = {120, -7, 0};
  alongRotation.course = BulletShow::Course{.record = 0, .rotation = -135.3f, .direction = {-0.71325f, -0.70091f},
                                            .life = 0.75f, .creator = 200001};
  alongRotation.outline = BulletShow::Outline{true, {1, 0.5f, 0, 1}};
  // A course from no creator after one from a creator.
  BulletShow noCreator = alongRotation;
  noCreator.course->creator = 0;
  noCreator.outline.reset();
  BulletShow lifted;
  lifted.isShow = true;
  lifted.position = {-1, 2, -3.5f};
  BulletShow hide;
  BulletShow hideWithEffect;
  hideWithEffect.position = {40.5f, 3.25f, 0};
  hideWithEffect.effect = EffectType::EntityChestEffect2;
  BulletShow hideWithOwnEffect;
  hideWithOwnEffect.position = {41, 3.5f, 2};
  hideWithOwnEffect.ownEffect = true;
  BulletShow spark = hideWithEffect;
  spark.isSpark = true;
  spark.factionsType = FactionsType::Hostile;

  const std::vector<BulletShow> sent{withCourse, alongRotation, noCreator,         lifted, hide,
                                     hideWithEffect, hideWithOwnEffect, spark, withCourse, withCourse};
  engine::net::ValueArray packed;
  BulletShow::Chain writing;
  for (const BulletShow& s : sent) s.Write(packed, writing);
  std::size_t at = 0;
  BulletShow::Chain reading;
  for (const BulletShow& s : sent) {
    BulletShow got;
    const char* error = "";
    ASSERT_TRUE(got.Read(packed, at, reading, error)) << error;
    EXPECT_EQ(got.isShow, s.isShow);
    EXPECT_EQ(got.factionsType, s.factionsType);
    EXPECT_EQ(got.isSpark, s.isSpark);
    EXPECT_EQ(got.effect, s.ownEffect ? EffectType::None : s.effect);
    EXPECT_EQ(got.ownEffect, s.ownEffect);
    ASSERT_EQ(got.outline.has_value(), s.outline.has_value());
    if (s.outline) {
      EXPECT_EQ(got.outline->outline, s.outline->outline);
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near((&got.outline->color.r)[i], (&s.outline->color.r)[i], 1.0f / 255));
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near((&got.position.x)[i], (&s.position.x)[i], 1.0f / 64)) << i;
    ASSERT_EQ(got.course.has_value(), s.course.has_value());
    if (!s.course) continue;
    const auto &g = *got.course, &c = *s.course;
    EXPECT_EQ(g.record, c.record);
    EXPECT_TRUE(Near(g.rotation, c.rotation, 1.0f / 32));
    // A heading comes back as its angle and length: a thousandth of a unit apart at most.
    EXPECT_NEAR(g.direction.x, c.direction.x, 1e-3f);
    EXPECT_NEAR(g.direction.y, c.direction.y, 1e-3f);
    ASSERT_EQ(g.speed.has_value(), c.speed.has_value());
    if (c.speed) {
      EXPECT_TRUE(Near(*g.speed, *c.speed, 1.0f / 256));
    }
    EXPECT_TRUE(Near(g.charge, c.charge, 1.0f / 256));
    EXPECT_TRUE(Near(g.flown, c.flown, 1.0f / 256));
    EXPECT_TRUE(Near(g.life, c.life, 1.0f / 256));
    EXPECT_EQ(g.target, c.target);
    EXPECT_EQ(g.creator, c.creator);
  }
  EXPECT_EQ(at, packed.size());
}

// What no reader could take goes bounded: a place far off or no number at all is written as
// the bound or zero, never as a number the reader refuses. A colour channel goes as it is drawn:
// past full (infinite too) as full, and no number as none.
TEST(BulletShow, OutOfBoundsValuesAreWrittenWithinBounds) {
  BulletShow show;
  show.isShow = true;
  show.position = {1e9f, -1e9f, std::nanf("")};
  show.course = BulletShow::Course{.rotation = std::nanf(""), .direction = {1e9f, 0}, .speed = -1e9f, .life = 1e9f};
  const float inf = std::numeric_limits<float>::infinity();
  show.outline = BulletShow::Outline{true, {inf, -inf, std::nanf(""), 2}};
  engine::net::ValueArray packed;
  BulletShow::Chain writing;
  show.Write(packed, writing);
  show.Write(packed, writing);
  BulletShow got;
  std::size_t at = 0;
  const char* error = "";
  BulletShow::Chain reading;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(got.Read(packed, at, reading, error)) << error;
    EXPECT_EQ(got.position.x, 100000);
    EXPECT_EQ(got.position.y, -100000);
    EXPECT_EQ(got.position.z, 0);
    EXPECT_EQ(*got.course->speed, -100000);
    EXPECT_EQ(got.course->life, 100000);
    EXPECT_EQ(got.outline->color, (engine::Color{1, 0, 0, 1}));
  }
}

}  // namespace
