#include "engine/physics/box_collider_2d.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/bullet_handler.h"
#include "game/skills/skill_manager.h"
#include "tests/game/skills/clip_world.h"

namespace skill_test {
namespace {

using TestSkills = ClipWorld;

TEST_F(TestSkills, TheSpecialHitsEachEnemyInItsCircleOnceAndHealsTheCaster) {
  game::Entity& a = Target("A", {102, 0});
  game::Entity& boss = Target("Boss", {98, 0});
  boss.gameObject().AddComponent<engine::physics::BoxCollider2D>().SetSize({0.3f, 0.3f});
  boss.gameObject().AddComponent<engine::physics::BoxCollider2D>().SetSize({0.2f, 2});
  engine::physics::Physics2D::SyncTransforms();
  game::Entity& ally = Target("Ally", {101, 0}, game::FactionsType::Friendly);
  game::Entity& far = Target("Far", {106, 0});
  // A caster of its own: the hero's Special slot starts recharging.
  game::Entity& me = Target("Caster", {100, 0}, game::FactionsType::Friendly);
  me.groupStats.baseStats.attack = 10;
  world->Tick();
  me.groupStats.currentStats.hp = 1;
  const float full = Hp(a);

  Fire(*game::SkillManager::GetSkillModelData("测试大招"), me.gameObject());
  world->Tick(20);
  EXPECT_LT(Hp(a), full);
  EXPECT_FLOAT_EQ(Hp(boss), Hp(a)) << "three colliders, one hit";
  EXPECT_FLOAT_EQ(Hp(ally), full);
  EXPECT_FLOAT_EQ(Hp(far), full);
  EXPECT_FLOAT_EQ(Hp(me), 11) << "the heal module, at cast time";
}

TEST_F(TestSkills, TheTestEnemyShootsAtItsTargetThenLaysAnAreaUnderIt) {
  game::Entity& enemy = Target("Enemy", {112, 0});
  world->Tick();
  const auto bulletsBefore = world->FindObjectsOfType<game::BulletHandler>().size();
  Fire(*game::SkillManager::GetSkillModelData("测试敌人攻击"), enemy.gameObject(), {hero->handle()});
  auto bullets = world->FindObjectsOfType<game::BulletHandler>();
  ASSERT_EQ(bullets.size(), bulletsBefore + 1);
  engine::GameObject& bullet = bullets.back()->gameObject();
  const float startX = bullet.Position().x;
  world->Tick(3);
  EXPECT_LT(bullet.Position().x, startX) << "toward the hero, to its left";
  world->Tick(20);
  const auto areas = world->FindObjectsOfType<game::AoeHandler>();
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_NEAR(areas[0]->gameObject().Position().x, hero->Position().x, 0.01f);
}

}  // namespace
}  // namespace skill_test
