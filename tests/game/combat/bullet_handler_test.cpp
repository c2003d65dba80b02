/*
 * Fires bullets in a physics world and checks flight, hits, damage, removal and reuse. Record
 * copies the authored bullet record, swaps its hooks for recording ones and applies a test's
 * edits; Fire spawns it for the hero; stepping the world then moves it and looks for contacts.
 * Results are read from the hook log, the targets' health and whether the bullet is live. Whatever
 * a test does not edit comes from the authored data, so changes there, such as to the hit cap or
 * hit delay, can alter results here. Many tests use a speed of 0 so that contacts depend only on
 * placement.
 */
#include "game/combat/bullet_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/buff_handler.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/damage_info.h"
#include "game/combat/entity.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/entity_link.h"
#include "game/core/network_manager.h"
#include "game/core/pooled_object.h"
#include "game/core/scene_load_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"
#include "tests/game/combat/shot_world.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::World;
using game::BulletData;
using game::BulletHandler;
using game::BulletManager;
using game::Entity;
using game::FactionsType;

constexpr const char* kAuthored = "测试子弹";

// Logs "<hook> <target>" ("bullet" for a bullet) for every target it is applied to, then runs `act` on it.
class RecordingHook : public game::BaseActionModule {
 public:
  using Act = std::function<void(GameObject&, game::DamageInfo*)>;
  RecordingHook(std::string hook, std::vector<std::string>* log, Act act = {})
      : hook_(std::move(hook)), log_(log), act_(std::move(act)) {}
  void Apply(const std::vector<engine::Handle<GameObject>>& targets, const game::BuffInfo*,
             game::DamageInfo* damage) const override {
    // Each handle is checked when its turn comes, since act may have destroyed a later target. The
    // entry is logged before act runs, so hooks that act sets off appear after it.
    for (auto t : targets) {
      if (!t.Get()) continue;
      log_->push_back(hook_ + " " + (t.Get()->TryGet<BulletHandler>() ? "bullet" : t.Get()->name()));
      if (act_) act_(*t.Get(), damage);
    }
  }

 private:
  std::string hook_;
  std::vector<std::string>* log_;
  Act act_;
};

struct Bullets : combat_test::ShotWorld {
  // The authored record, changed by `edit`, with hooks that log into `hooks`.
  std::shared_ptr<BulletData> Record(const std::function<void(BulletData&)>& edit = {}, RecordingHook::Act onHit = {}) {
    auto authored = BulletManager::GetBulletData(kAuthored);
    EXPECT_NE(authored, nullptr);
    // A copy, so that edits never reach the record shared through BulletManager. The edit runs
    // last and may therefore replace the recording hooks too.
    auto data = std::make_shared<BulletData>(*authored);
    data->OnCreate = {std::make_shared<RecordingHook>("OnCreate", &hooks)};
    data->OnRemove = {std::make_shared<RecordingHook>("OnRemove", &hooks)};
    data->OnHit = {std::make_shared<RecordingHook>("OnHit", &hooks, std::move(onHit))};
    if (edit) edit(*data);
    return data;
  }
  GameObject* Fire(std::shared_ptr<const BulletData> data, Vec2 at, Vec2 direction = {1, 0}) {
    return BulletManager::CreateBullet(hero, std::move(data), {at.x, at.y, 0}, direction, nullptr, 1);
  }
  // A finished bullet goes back to the pool and its object still exists, so a non-null pointer
  // does not mean that it is flying.
  static bool Live(const GameObject* bullet) { return bullet && bullet->Get<BulletHandler>().IsLive(); }
};

TEST_F(Bullets, TheAuthoredRecordLoadsAtStartUpAndFlies) {
  auto data = BulletManager::GetBulletData(kAuthored);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(BulletManager::GetBulletData("no such bullet"), nullptr);
  EXPECT_NE(data->bulletTween, nullptr);
  std::vector<std::string> names;
  for (const auto* f : BulletData::GetStatsFields(world->registry())) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "prefab", "damageRatio", "procCoefficient", "radius", "moveSpeed",
                                             "maxHitCount", "hitTargetDelay", "removeOnGround", "hitFoe", "hitAlly",
                                             "tags", "duration", "bulletTween", "effectType", "OnCreate", "OnRemove",
                                             "OnHit"}));

  GameObject* bullet = Fire(data, {110, 1});
  ASSERT_TRUE(Live(bullet));
  EXPECT_EQ(bullet->Get<Entity>().factionsType, hero->Get<Entity>().factionsType);
  world->Tick(10);
  // Ten steps of 0.02 s at the record's speed, along x only.
  EXPECT_NEAR(bullet->Position().x, 110 + 10 * 0.02f * data->moveSpeed, 1e-3f);
  EXPECT_NEAR(bullet->Position().y, 1, 1e-4f);
}

// The authored dummy stands on the entity layer, where bullets find their targets.
TEST_F(Bullets, TheAuthoredBulletHitsTheTestDummy) {
  GameObject* dummy = game::NetworkManager::GetNetworkObject("Entity/Enemy/TestDummy");
  ASSERT_NE(dummy, nullptr);
  dummy->Get<engine::physics::Rigidbody2D>().Teleport({112, 1});
  // Steps once so that the dummy's new place is in effect before the shot.
  world->Tick();
  GameObject* bullet = Fire(Record(), {110, 1});
  world->Tick(15);
  EXPECT_EQ(Count("OnHit TestDummy(Clone)"), 1);
  EXPECT_FALSE(Live(bullet));
}

TEST_F(Bullets, ABadRecordFailsNamingItsFileAndField) {
  // Each record has one mistake, and the error must name the field it is in. The third leaves
  // bulletTween out altogether, so that field is required; the fifth has an unclosed bracket
  // around a valid token.
  const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"id": "a", "prefab": "Missing", "bulletTween": {"type": "BT_NormalMove"}})", "prefab"},
      {R"({"id": "a", "prefab": "TestBullet", "bulletTween": {"type": "BT_NoSuchMove"}})", "bulletTween"},
      {R"({"id": "a", "prefab": "TestBullet"})", "bulletTween"},
      {R"({"id": "a", "prefab": "TestBullet", "bulletTween": {"type": "BT_NormalMove"}, "damageRatio": "1 +"})",
       "damageRatio"},
      {R"({"id": "a", "prefab": "TestBullet", "bulletTween": {"type": "BT_NormalMove"}, "duration": "({entity.attack}"})",
       "duration"},
      {R"({"id": "a", "prefab": "TestBullet", "bulletTween": {"type": "BT_NormalMove"},
           "OnHit": [{"type": "ModifiedStats", "id": "no such modifier"}]})", "OnHit"},
  };
  const auto modules = game::ActionModuleResolver::Default();
  for (const auto& c : cases)
    combat_test::ExpectLoadError<BulletData>(
        c.json, "Data/Bullet/Bad.json", c.field,
        [&](const nlohmann::ordered_json& json, BulletData& record, engine::reflect::ReadContext& ctx) {
          BulletManager::ReadBulletData(json, record, world->registry(), modules, world->assets(), ctx);
        });
  // Token expressions are checked at load and resolved at each use.
  BulletData record;
  engine::reflect::ReadContext ctx{"Data/Bullet/Good.json", "", false, {}};
  BulletManager::ReadBulletData(
      nlohmann::ordered_json::parse(
          R"({"id": "a", "prefab": "TestBullet", "bulletTween": {"type": "BT_NormalMove"}, "duration": "{entity.attack} * 0 + 3"})"),
      record, world->registry(), modules, world->assets(), ctx);
  // The product with 0 makes the result 3 for any attack value, so this shows that the token is
  // resolved from the creator without depending on the hero's stats.
  EXPECT_FLOAT_EQ(game::BulletInfo(std::make_shared<BulletData>(record), hero->handle()).durationTimer, 3);
}

TEST_F(Bullets, NoRecordNoTemplateOrNoCreatorSpawnsNothing) {
  // Set on the copied record, past the loader's own prefab check, so the missing template is met
  // only at spawn.
  auto noTemplate = Record([](BulletData& d) { d.prefab = "Missing"; });
  EXPECT_EQ(Fire(nullptr, {110, 1}), nullptr);
  EXPECT_EQ(Fire(noTemplate, {110, 1}), nullptr);
  EXPECT_EQ(BulletManager::CreateBullet(nullptr, Record(), {110, 1, 0}, {1, 0}, nullptr, 1), nullptr);
  EXPECT_TRUE(hooks.empty());
}

// A lifetime of 0 counts below 0 in the first step and ends the bullet in the second, which
// hits nothing.
TEST_F(Bullets, ALifetimeOfZeroEndsTheBulletAtTheSecondStep) {
  Entity& enemy = Target("Enemy", {111.2f, 1});
  world->Tick();
  GameObject* bullet = Fire(Record([](BulletData& d) {
                              d.duration = "0";
                              // The copy brings along the expression parsed from the authored
                              // text. It is cleared so that the new text counts.
                              d.durationExpression = {};
                              d.moveSpeed = 25;  // reaches the enemy in the second step
                            }),
                            {110, 1});
  world->Tick();
  EXPECT_TRUE(Live(bullet));
  // At 25 units a second the bullet moves 0.5 a step: 110.5, then 111.0, where it would touch the
  // enemy at 111.2. The lifetime went from 0 to -0.02 in the first step, and it is checked before
  // contacts in this one.
  world->Tick();
  EXPECT_FALSE(Live(bullet));
  EXPECT_FALSE(bullet->activeSelf());
  // The bullet is switched off and parked for reuse, not destroyed.
  EXPECT_TRUE(bullet->Get<game::PooledObject>().parked);
  EXPECT_EQ(Count("OnHit Enemy"), 0);
  EXPECT_EQ(Count("OnRemove bullet"), 1);
  EXPECT_FLOAT_EQ(Hp(enemy), 1000);
}

TEST_F(Bullets, TheFactionFilterPicksWhoIsHit) {
  const struct {
    bool hitFoe, hitAlly;
    int foeHits, allyHits;
  } cases[] = {{true, false, 1, 0}, {false, true, 0, 1}, {true, true, 1, 1}, {false, false, 0, 0}};
  Target("Foe", {110, 1});
  Target("Ally", {110, 1}, FactionsType::Friendly);
  world->Tick();
  for (const auto& c : cases) {
    hooks.clear();
    GameObject* bullet = Fire(Record([&](BulletData& d) {
                                d.hitFoe = c.hitFoe;
                                d.hitAlly = c.hitAlly;
                                d.moveSpeed = 0;
                                // Leaves room for both targets, so that the filter and not the hit
                                // cap decides who is hit.
                                d.maxHitCount = 10;
                              }),
                              {110, 1});
    world->Tick();
    EXPECT_EQ(Count("OnHit Foe"), c.foeHits) << c.hitFoe << c.hitAlly;
    EXPECT_EQ(Count("OnHit Ally"), c.allyHits) << c.hitFoe << c.hitAlly;
    // Ends this bullet before the next case; it rests on both targets and would go on adding hits
    // to the log.
    bullet->Get<BulletHandler>().OnRemove(false);
  }
}

TEST_F(Bullets, HitsDamageThroughTheDamageManagerAndEndTheBulletAtItsCap) {
  Entity& first = Target("First", {111, 1});
  Entity& second = Target("Second", {111, 1});
  world->Tick();
  GameObject* bullet = Fire(Record([](BulletData& d) { d.moveSpeed = 0; }), {111, 1});
  world->Tick();
  EXPECT_FALSE(Live(bullet));
  // Both targets stand in the same spot and the authored cap allows one hit. Which of them takes
  // it is not fixed, hence the sum here and the min and max below.
  EXPECT_EQ(Count("OnHit First") + Count("OnHit Second"), 1);
  EXPECT_LT(std::min(Hp(first), Hp(second)), 1000);
  EXPECT_FLOAT_EQ(std::max(Hp(first), Hp(second)), 1000);
}

TEST_F(Bullets, ARestingBulletHitsEachTargetOnceEveryDelay) {
  Target("Enemy", {110, 1});
  world->Tick();
  GameObject* bullet = Fire(Record([](BulletData& d) {
                              d.moveSpeed = 0;
                              d.maxHitCount = 100;
                              d.hitTargetDelay = 0.5f;
                            }),
                            {110, 1});
  world->Tick(20);
  Target("Late", {110, 1});  // counted on its own
  // Enemy is hit in the first step and again about 0.5 s later; a third hit would fall after 1 s.
  // Late appears at 0.4 s and is hit at once, with its next hit due near 0.9 s.
  world->Tick(20);  // 0.8 s in all
  EXPECT_EQ(Count("OnHit Enemy"), 2);
  EXPECT_EQ(Count("OnHit Late"), 1);
  EXPECT_TRUE(Live(bullet));
}

TEST_F(Bullets, APooledBulletsNextLifeForgetsWhomItHit) {
  Target("Enemy", {110, 1});
  world->Tick();
  const auto record = Record([](BulletData& d) {
    d.moveSpeed = 0;
    // Far longer than the test: if the list of hit targets outlived the first life, the second
    // would still be waiting and the count would stay at 1.
    d.hitTargetDelay = 10;
  });
  GameObject* first = Fire(record, {110, 1});
  world->Tick();
  ASSERT_FALSE(Live(first));
  GameObject* again = Fire(record, {110, 1});
  ASSERT_EQ(again, first) << "the pool gives the same bullet back";
  world->Tick();
  EXPECT_EQ(Count("OnHit Enemy"), 2);
  EXPECT_FALSE(Live(again));
}

TEST_F(Bullets, GroundEndsTheBulletWhereItIsMet) {
  // The bullet at (120, -0.45): the floor's top (y -0.5) is 0.05 below it; a target centred on
  // it is nearer, one whose side is 0.15 away is farther.
  const struct {
    // Both targets are within the bullet's radius of 0.25. At 120 the distance is 0, nearer than
    // the floor's 0.05, so the hit comes first; at 120.45 it is 0.15, so the floor ends the bullet
    // before the hit.
    float targetX;
    int hits;
  } cases[] = {{120, 1}, {120.45f, 0}};
  for (const auto& c : cases) {
    hooks.clear();
    Entity& enemy = Target("Enemy", {c.targetX, -0.45f});
    world->Tick();
    GameObject* bullet = Fire(Record([](BulletData& d) {
                                d.moveSpeed = 0;
                                d.radius = 0.25f;
                                // Keeps the cap out of play, so that only the ground can end the
                                // bullet.
                                d.maxHitCount = 10;
                              }),
                              {120, -0.45f});
    world->Tick();
    EXPECT_FALSE(Live(bullet)) << c.targetX;
    EXPECT_EQ(Count("OnHit Enemy"), c.hits) << c.targetX;
    world->Destroy(enemy.gameObject());
    world->Tick();
  }
}

TEST_F(Bullets, ARocketTaggedTwiceMultipliesItsDamageTwice) {
  auto& stats = hero->Get<Entity>().groupStats;
  stats.baseStats.rocketDamage = 50;
  Target("Enemy", {110, 1});
  world->Tick();
  // The test sets baseStats, while the expected damage is tied to entityStats; this confirms that
  // the tick has carried the value over.
  ASSERT_FLOAT_EQ(stats.entityStats.rocketDamage, 50);
  float seen = -1;
  Fire(Record([](BulletData& d) { d.tags = {"火箭", "其他", "火箭"}; },
              [&](GameObject&, game::DamageInfo* info) { seen = info->damage; }),
       {110, 1});
  world->Tick();
  // Each of the two matching tags multiplies by 3.5 and the third tag adds nothing: 12.25 times
  // the attack. The start value of -1 would show that the hook never ran.
  EXPECT_FLOAT_EQ(seen, stats.entityStats.attack * 3.5f * 3.5f);
}

TEST_F(Bullets, ARatioOfZeroRunsTheHooksWithoutDamage) {
  Entity& enemy = Target("Enemy", {110, 1});
  world->Tick();
  GameObject* bullet = Fire(Record([](BulletData& d) {
                              d.damageRatio = "0";
                              d.damageRatioExpression = {};
                            }),
                            {110, 1});
  world->Tick();
  // The contact still counts as a hit: the hook runs and the cap ends the bullet, while health
  // stays at 1000.
  EXPECT_EQ(Count("OnHit Enemy"), 1);
  EXPECT_FALSE(Live(bullet));
  EXPECT_FLOAT_EQ(Hp(enemy), 1000);
}

// A wall between the muzzle and the character's centre: the shot goes at spawn, its create
// and remove hooks having run.
TEST_F(Bullets, APlayersShotFromBehindAWallIsRemovedAtSpawn) {
  world->Tick();
  const engine::Vec3 at = hero->Position();
  Box({at.x + 1, at.y + 0.5f}, {0.2f, 3});
  // The muzzle is 1.5 to the right of the hero and the wall is centred at 1, so the bullet itself
  // starts clear of it. Only a check from the hero to the muzzle can find the wall.
  GameObject* blocked = Fire(Record(), {at.x + 1.5f, at.y + 0.5f});
  EXPECT_FALSE(Live(blocked));
  EXPECT_EQ(hooks, (std::vector<std::string>{"OnCreate bullet", "OnRemove bullet"}));
  hooks.clear();
  GameObject* clear = Fire(Record(), {at.x - 0.7f, at.y + 0.5f}, {-1, 0});
  EXPECT_TRUE(Live(clear));
}

// A 100 u/s bullet moves 2 a step, past a 0.3-wide enemy and through a thin wall.
TEST_F(Bullets, AFastBulletSweepsItsPath) {
  Target("Thin", {111, 1}, FactionsType::Hostile, 0.3f);
  world->Tick();
  // The first step goes from 110 to 112, while the enemy covers only 110.85 to 111.15. A test at
  // the end point alone would miss it.
  Fire(Record([](BulletData& d) { d.moveSpeed = 100; }), {110, 1});
  world->Tick(2);
  EXPECT_EQ(Count("OnHit Thin"), 1);

  // A piercing one that ends a step inside a target does not hit it again as it leaves.
  hooks.clear();
  Target("Wide", {122, 1});
  world->Tick();
  Fire(Record([](BulletData& d) {
         d.moveSpeed = 100;
         d.maxHitCount = 10;
       }),
       {120, 1});
  // The first step ends at 122, the target's centre, and the second starts there and leaves. With
  // a cap of 10, nothing but the memory of the first hit keeps the count at 1.
  world->Tick(3);
  EXPECT_EQ(Count("OnHit Wide"), 1);

  hooks.clear();
  Box({113, 1}, {0.1f, 2});
  Target("Behind", {113.5f, 1});
  world->Tick();
  GameObject* bullet = Fire(Record([](BulletData& d) { d.moveSpeed = 100; }), {112, 1});
  // The wall at 113 and the target at 113.5 both lie in the first step's path from 112 to 114, so
  // contacts have to be taken in order along the path.
  world->Tick(2);
  EXPECT_FALSE(Live(bullet));
  EXPECT_EQ(Count("OnHit Behind"), 0);
}

TEST_F(Bullets, ATargetWithTwoCollidersIsHitOncePerStep) {
  Entity& enemy = Target("Enemy", {110, 1});
  enemy.gameObject().AddComponent<engine::physics::BoxCollider2D>().SetSize({0.4f, 0.4f});
  // Passes the added collider on to the physics world before the next step.
  engine::physics::Physics2D::SyncTransforms();
  world->Tick();
  Fire(Record([](BulletData& d) {
         d.moveSpeed = 0;
         d.maxHitCount = 100;
       }),
       {110, 1});
  world->Tick(3);
  // Three steps give three hits; counting each collider would give six. This also needs an
  // authored hit delay short enough to allow a hit in every step.
  EXPECT_EQ(Count("OnHit Enemy"), 3);
}

// A hook that parks the next target, or removes the bullet, stops what the contact loop would
// have done with them.
TEST_F(Bullets, HooksThatParkATargetOrRemoveTheBulletEndThatWork) {
  Entity& near = Target("Near", {110.1f, 1});
  Entity& far = Target("Far", {110.3f, 1});
  world->Tick();
  GameObject* parking = Fire(Record([](BulletData& d) {
                               d.moveSpeed = 0;
                               d.maxHitCount = 10;
                             },
                             [&](GameObject& target, game::DamageInfo*) {
                               // Near is closer to the bullet and is handled first, so Far is
                               // parked after the contacts were gathered but before its own turn.
                               if (&target == &near.gameObject()) far.gameObject().SetActive(false);
                             }),
                             {110, 1});
  world->Tick();
  EXPECT_EQ(Count("OnHit Near"), 1);
  EXPECT_EQ(Count("OnHit Far"), 0);
  parking->Get<BulletHandler>().OnRemove(false);

  hooks.clear();
  far.gameObject().SetActive(true);
  // Read only now, because Near already lost health to the first bullet.
  const float nearHp = Hp(near), farHp = Hp(far);
  // Declared on its own so that the lambda can capture it by reference. The hook runs during the
  // later Tick, when Fire has already assigned it.
  GameObject* bullet = nullptr;
  bullet = Fire(Record([](BulletData& d) { d.moveSpeed = 0; d.maxHitCount = 10; },
                       [&](GameObject&, game::DamageInfo*) { bullet->Get<BulletHandler>().OnRemove(true); }),
                {110, 1});
  world->Tick();
  EXPECT_EQ(Count("OnHit Near") + Count("OnHit Far"), 1);
  EXPECT_EQ(Count("OnRemove bullet"), 1);
  // Damage follows the OnHit hooks, so removing the bullet in a hook leaves even the target just
  // hit unharmed.
  EXPECT_FLOAT_EQ(Hp(near), nearHp);
  EXPECT_FLOAT_EQ(Hp(far), farHp);
}

}  // namespace

// The live list follows removals from any place, reuse from the pool, and bullets destroyed
// without a removal (as a pool clear destroys them), after which removals still find theirs.
TEST_F(Bullets, TheLiveListHoldsExactlyTheLiveBullets) {
  // Without speed and without foes to hit, these bullets stay live until a test step removes them.
  auto resting = Record([](BulletData& d) {
    d.moveSpeed = 0;
    d.hitFoe = false;
  });
  std::vector<GameObject*> bullets;
  for (int i = 0; i < 6; ++i) bullets.push_back(Fire(resting, {110.0f + float(i), 1}));
  const auto expectLive = [&](const char* when) {
    std::vector<engine::Handle<GameObject>> expected, live;
    for (GameObject* b : bullets)
      if (b && Live(b)) expected.push_back(b->handle());
    const auto* list = BulletManager::LiveBullets();
    ASSERT_NE(list, nullptr);
    live = *list;
    const auto byIndex = [](auto a, auto b) { return a.index() < b.index(); };
    // Both sides are sorted because the order of the live list is not promised; a removal may move
    // other entries.
    std::sort(expected.begin(), expected.end(), byIndex);
    std::sort(live.begin(), live.end(), byIndex);
    EXPECT_EQ(live, expected) << when;
  };
  expectLive("after firing");
  for (const int i : {0, 5, 2}) bullets[std::size_t(i)]->Get<BulletHandler>().OnRemove(false);
  expectLive("after removing the first, the last and one between");
  // Not added to bullets: the pool returns one of the three removed objects, whose pointer is
  // already there and counts as live again.
  GameObject* reused = Fire(resting, {120, 1});
  EXPECT_TRUE(reused == bullets[0] || reused == bullets[5] || reused == bullets[2]);
  reused->Get<BulletHandler>().Initialize();  // a second start of the same life adds nothing
  expectLive("after a reuse");
  world->Destroy(*bullets[1]);
  world->Tick();
  // The object is gone after the destroy, so the pointer must be cleared before the next loop
  // reads it.
  bullets[1] = nullptr;
  expectLive("after a destroy");
  // Each removal has to find its own entry although earlier removals and the destroy have changed
  // the list.
  for (GameObject* b : bullets)
    if (b && Live(b)) b->Get<BulletHandler>().OnRemove(false);
  expectLive("after removing the rest");
  EXPECT_TRUE(BulletManager::LiveBullets()->empty());
}
