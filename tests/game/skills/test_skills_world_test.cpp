/*
 * Casts the authored test skills and the stacking buff in a running world and measures what they
 * do to hit points, bullets and areas. Each test places its own entities, ticks once so that they
 * have lived a frame, notes the state before the cast and compares it afterwards. Attack and
 * critical rate are set by hand where an exact amount is expected.
 */
#include "engine/physics/box_collider_2d.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "game/combat/bullet_handler.h"
#include "game/skills/skill_manager.h"
#include "tests/game/skills/clip_world.h"

namespace skill_test {
namespace {

using TestSkills = ClipWorld;

TEST_F(TestSkills, TheSpecialHitsEachEnemyInItsCircleOnceAndHealsTheCaster) {
  game::Entity& a = Target("A", {102, 0});
  game::Entity& boss = Target("Boss", {98, 0});
  // Two more boxes beside the collider that Boss already has; a hit dealt per collider would leave
  // it with less than A.
  boss.gameObject().AddComponent<engine::physics::BoxCollider2D>().SetSize({0.3f, 0.3f});
  boss.gameObject().AddComponent<engine::physics::BoxCollider2D>().SetSize({0.2f, 2});
  engine::physics::Physics2D::SyncTransforms();
  game::Entity& ally = Target("Ally", {101, 0}, game::FactionsType::Friendly);
  game::Entity& far = Target("Far", {106, 0});
  // A caster of its own: the hero's Special slot starts recharging.
  game::Entity& me = Target("Caster", {100, 0}, game::FactionsType::Friendly);
  me.groupStats.baseStats.attack = 10;
  world->Tick();
  // Set after the tick so that the frame just run cannot overwrite it, and low enough to leave
  // room for the heal: 1 plus 10 gives the 11 expected below.
  me.groupStats.currentStats.hp = 1;
  // One reading serves A, Ally and Far, which start with the same hit points.
  const float full = Hp(a);

  Fire(*game::SkillManager::GetSkillModelData("测试大招"), me.gameObject());
  world->Tick(20);
  EXPECT_LT(Hp(a), full);
  EXPECT_FLOAT_EQ(Hp(boss), Hp(a)) << "three colliders, one hit";
  // Ally is only 1 unit from the caster and is spared for its faction; Far is of the other side
  // but 6 units away.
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
  // Must hold before `bullets.back()` is used as the enemy's shot.
  ASSERT_EQ(bullets.size(), bulletsBefore + 1);
  engine::GameObject& bullet = bullets.back()->gameObject();
  const float startX = bullet.Position().x;
  world->Tick(3);
  EXPECT_LT(bullet.Position().x, startX) << "toward the hero, to its left";
  world->Tick(20);
  // The area comes later on the timeline than the bullet, so it is looked for only after 23 ticks
  // in all.
  const auto areas = world->FindObjectsOfType<game::AoeHandler>();
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_NEAR(areas[0]->gameObject().Position().x, hero->Position().x, 0.01f);
}

// The test stack buff fires its stacked-hit skill from its OnTick, as authored: each tick hurts
// the carrier once per stack its creator put on it.
TEST_F(TestSkills, TheStackBuffHurtsItsCarrierEachTickPerStack) {
  game::Entity& carrier = Target("Carrier", {104, 0});
  game::Entity& me = Target("Caster", {100, 0}, game::FactionsType::Friendly);
  me.groupStats.baseStats.attack = 10;
  // A critical hit would change the amount, and the checks below compare exact numbers.
  me.groupStats.baseStats.criticalRate = 0;
  me.gameObject().AddComponent<game::SkillModelHandler>();
  world->Tick();
  auto& buffs = carrier.gameObject().Get<game::BuffHandler>();
  const auto record = game::BuffManager::GetBuffData("测试叠层");
  ASSERT_NE(record, nullptr);
  // A tick pass every 0.5 s runs the hook once its timer has run down, so a window of 2 s holds
  // one or two hits whatever the phase.
  const auto lossOverTwoSeconds = [&] {
    // 100 ticks make the window of 2 s. The loss is a difference, so the second call does not
    // count what the first one saw.
    const float before = Hp(carrier);
    world->Tick(100);
    return before - Hp(carrier);
  };
  buffs.AddBuff(game::BuffInfo(record, me.gameObject().handle(), carrier.gameObject().handle()));
  const float one = lossOverTwoSeconds();
  // With an attack of 10 a hit takes 5, so one or two hits in the window take 5 or 10.
  EXPECT_TRUE(one == 5 || one == 10) << one << ": half the creator's attack a hit";
  buffs.AddBuff(game::BuffInfo(record, me.gameObject().handle(), carrier.gameObject().handle()));
  buffs.AddBuff(game::BuffInfo(record, me.gameObject().handle(), carrier.gameObject().handle()));
  // Three stacks make each hit 3 x 5 = 15, so one or two hits take 15 or 30.
  const float three = lossOverTwoSeconds();
  EXPECT_TRUE(three == 15 || three == 30) << three << ": three stacks, three times a hit";
}

}  // namespace
}  // namespace skill_test
