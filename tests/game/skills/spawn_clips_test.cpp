/*
 * Checks where bullets and areas start and which way they head. The fixture places the reticle and
 * hangs a muzzle under the hero before each test. One test asks `BulletCreateSkill::Aim` for a
 * volley without casting; the others cast whole skills and look up the handlers that appear in the
 * world. Bullets are counted as a difference from a count taken before the cast, and an expected
 * aim is read before the cast too, because later frames move the reticle and the muzzle.
 */
#include <cmath>

#include "engine/render/camera_view.h"
#include "game/ui/ui_manager.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/bullet_handler.h"
#include "game/core/camera_manager.h"
#include "game/skills/skill_manager.h"
#include "game/skills/spawn_kinds.h"
#include "tests/game/skills/clip_world.h"

namespace skill_test {
namespace {

using game::BulletCreateSkill;

struct SpawnClips : ClipWorld {
  engine::GameObject* sight = nullptr;

  // The base set-up has to come first: the reticle lookup and `Muzzle` work on the world and the
  // hero it leaves behind.
  void SetUp() override {
    ClipWorld::SetUp();
    // The game's reticle, put a quarter of the screen right of centre.
    sight = game::UIManager::GetFrontSight();
    ASSERT_NE(sight, nullptr);
    // On a screen 1280 by 720 the centre is (640, 360), so x = 960 lies 320 pixels, a quarter of
    // the width, to its right.
    sight->SetPosition({960, 360, 0});
    Muzzle(*hero);
  }

  // The gun's muzzle, 0.5 ahead and 1 up, the way the character templates hold it.
  engine::GameObject& Muzzle(engine::GameObject& caster, float rotation = 0) {
    engine::GameObject* parent = &caster;
    engine::GameObject* muzzle = nullptr;
    // Builds a chain, each object the child of the one before, so that the lookup by
    // `GetGunFirePoint()` finds the last one under the caster. The names and their order must
    // match that path.
    for (const char* name : {"View Container", "Gun Point", "Sprite Gun", "Fire Point"}) {
      muzzle = &world->CreateObject(name);
      muzzle->SetParent(parent, false);
      parent = muzzle;
    }
    // Only the innermost object is offset and rotated; the three above it keep the placement they
    // were created with.
    muzzle->transform().localPosition = {0.5f, 1, 0};
    muzzle->SetRotation(rotation);
    return *muzzle;
  }

  // Maps the reticle from screen pixels to a world point through the main camera, so that it can
  // be subtracted from world positions.
  engine::Vec2 Reticle() const {
    return engine::render::SteadyView(*game::CameraManager::GetMainCamera()).ScreenToWorldPoint(sight->Position().xy());
  }

  std::vector<game::BulletHandler*> Bullets() const { return world->FindObjectsOfType<game::BulletHandler>(); }
};

// Compares each component to within 1e-4, and `what` names the failing table row.
void ExpectNear(engine::Vec2 got, engine::Vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

TEST_F(SpawnClips, VolleysStartAndAimByPlacementTargetAndCaster) {
  engine::GameObject& enemy = Target("Enemy", {90, 0}).gameObject();
  // A negative x scale makes the enemy face left, which the rows expecting (-1, 0) rely on.
  enemy.transform().localScale.x = -1;
  engine::GameObject& enemyMuzzle = Muzzle(enemy);
  engine::GameObject& mark = Target("Mark", {104, 3}).gameObject();
  const engine::Vec2 heroAt = hero->Position().xy();
  const engine::Vec2 muzzleAt = hero->FindChild(game::SkillManager::GetGunFirePoint())->Position().xy();
  // The aim is measured from 0.25 above the hero's position and not from the muzzle, although the
  // bullet starts at the muzzle.
  const engine::Vec2 toReticle = (Reticle() - heroAt - engine::Vec2{0, 0.25f}).Normalized();
  // The mark stands at (104, 3), and half a unit above it gives the 3.5 here.
  const engine::Vec2 toMark = (engine::Vec2{104, 3.5f} - heroAt).Normalized();
  using BP = BulletCreateSkill::BulletPath;
  using TT = game::SkillTargetType;
  // A `direction` of (0, 0) leaves the aim to be worked out from the placement, the target or the
  // caster. The last row sets (1, 1) and expects it back unchanged, not scaled to length one.
  const struct {
    const char* what;
    engine::GameObject* caster;
    BP path;
    TT type;
    float rotation;
    engine::Vec2 direction;
    engine::Vec2 start, aim;
  } cases[] = {
      {"the local player's muzzle aims at the reticle", hero, BP::GunFire, TT::Creator, 0, {}, muzzleAt, toReticle},
      {"an enemy's muzzle shoots the way it faces", &enemy, BP::GunFire, TT::Creator, 0, {},
       enemyMuzzle.Position().xy(), {-1, 0}},
      {"an enemy's rotated muzzle shoots along it", &enemy, BP::GunFire, TT::Creator, 90, {},
       enemyMuzzle.Position().xy(), {0, 1}},
      {"no placement, facing right", hero, BP::None, TT::Creator, 0, {}, heroAt, {1, 0}},
      {"no placement, facing left", &enemy, BP::None, TT::Creator, 0, {}, {90, 0}, {-1, 0}},
      {"no placement, rotated a quarter turn", hero, BP::None, TT::Creator, 90, {}, heroAt, {0, 1}},
      {"aimed at the target, half a unit above it", hero, BP::None, TT::Target, 0, {}, heroAt, toMark},
      {"placed on the target", hero, BP::Target, TT::Creator, 0, {}, {104, 3}, {1, 0}},
      {"a fixed direction as authored", hero, BP::GunFire, TT::Creator, 0, {1, 1}, muzzleAt, {1, 1}},
  };
  for (const auto& c : cases) {
    BulletCreateSkill::Settings s;
    s.bulletPath = c.path;
    s.skillTargetType = c.type;
    s.direction = c.direction;
    // The enemy's muzzle rows turn the muzzle itself; the other rows turn the caster. Both must be
    // back at 0 after the call, since the next row uses the same objects.
    const bool rotateMuzzle = c.caster == &enemy && c.path == BP::GunFire;
    (rotateMuzzle ? enemyMuzzle : *c.caster).SetRotation(c.rotation);
    const auto volley = BulletCreateSkill::Aim(s, *c.caster, mark);
    (rotateMuzzle ? enemyMuzzle : *c.caster).SetRotation(0);
    // Stops the test before an empty volley is dereferenced.
    ASSERT_TRUE(volley) << c.what;
    ExpectNear(volley->position.xy(), c.start, std::string(c.what) + ": start");
    ExpectNear(volley->direction, c.aim, std::string(c.what) + ": aim");
  }
  BulletCreateSkill::Settings custom;
  custom.bulletPath = BP::Ccustom;
  custom.path = "no such child";
  EXPECT_FALSE(BulletCreateSkill::Aim(custom, *hero, mark)) << "a missing child skips the volley";
}

// Three ids for each of two targets make 3 x 2 = 6 bullets, so a repeated id counts again instead
// of being merged.
TEST_F(SpawnClips, EachIdFliesOncePerTarget) {
  game::Entity& a = Target("A", {106, 2});
  game::Entity& b = Target("B", {108, 2});
  world->Tick();
  const std::size_t before = Bullets().size();
  auto skill = Skill(R"([{"kind": "BulletCreate", "start": 0, "skillTargetType": "Target", "bulletPath": "None",
                          "bullets": ["测试子弹", "测试子弹", "测试子弹"]}])");
  Fire(*skill, *hero, {a.gameObject().handle(), b.gameObject().handle()});
  EXPECT_EQ(Bullets().size(), before + 6);
}

// The target at (106, 2) with an offset of (0, 1) puts the area at (106, 3). The clip gives no
// direction, and the area's rotation must then be 0.
TEST_F(SpawnClips, AreasFaceRightWithoutADirectionAndParticlesNeedTheirPoint) {
  game::Entity& a = Target("A", {106, 2});
  world->Tick();
  auto skill = Skill(R"([{"kind": "AoeCreate", "start": 0, "skillTargetType": "Target", "aoes": ["测试区域"], "offset": [0, 1, 0]}])");
  Fire(*skill, *hero, {a.gameObject().handle()});
  const auto areas = world->FindObjectsOfType<game::AoeHandler>();
  // The exact count also guards the `areas[0]` accesses below.
  ASSERT_EQ(areas.size(), 1u);
  ExpectNear(areas[0]->gameObject().Position().xy(), {106, 3}, "area point");
  EXPECT_FLOAT_EQ(areas[0]->gameObject().Rotation(), 0) << "(0, 0) stands for (1, 0)";
}

TEST_F(SpawnClips, TheTestPrimaryVolleyLeavesTheMuzzleTowardTheReticle) {
  world->Tick();  // the character's first frame fills its magazine: the shot needs a round
  const std::size_t before = Bullets().size();
  // Where the reticle and the muzzle are at the shot: the character's aim moves them later.
  const engine::Vec2 aim = (Reticle() - hero->Position().xy() - engine::Vec2{0, 0.25f}).Normalized();
  // Read before the shot for the same reason as the aim above.
  const engine::Vec2 muzzle = hero->FindChild(game::SkillManager::GetGunFirePoint())->Position().xy();
  Fire(*game::SkillManager::GetSkillModelData("测试主攻击"), *hero);
  auto bullets = Bullets();
  ASSERT_EQ(bullets.size(), before + 1);
  // Takes the last handler found to be the bullet just fired; the count above shows that one was
  // added.
  engine::GameObject& bullet = bullets.back()->gameObject();
  const engine::Vec2 from = bullet.Position().xy();
  EXPECT_LT(engine::Vec2::Distance(from, muzzle), 1.0f) << "it starts at the muzzle";
  // The direction of travel comes from two positions five ticks apart, hence a looser tolerance of
  // 0.02 than for a computed aim.
  world->Tick(5);
  const engine::Vec2 heading = (bullet.Position().xy() - from).Normalized();
  EXPECT_NEAR(heading.x, aim.x, 0.02f);
  EXPECT_NEAR(heading.y, aim.y, 0.02f);
}

}  // namespace
}  // namespace skill_test
