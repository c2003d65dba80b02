#include <limits>

#include <gtest/gtest.h>

#include "game/core/core_types.h"

#include "engine/net/network_service.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/damage_manager.h"
#include "tests/game/combat/combat_test_support.h"

using combat_test::CombatWorld;
using combat_test::TestManagers;
using game::BuffHook;
using game::DamageInfo;
using game::DamageManager;
using game::Entity;

namespace {

// Damage numbers go out as broadcast event 1; an offline room loops them back into the log.
bool RecordDamageNumbers(CombatWorld& cw) {
  auto& service = cw.world.AddService<engine::net::NetworkService>(cw.world);
  service.client().SetOfflineMode(true);
  service.client().JoinRoom(engine::net::NetworkClient::kOfflineRoomName);
  service.callbacks().onEvent = [&cw](std::uint8_t code, const engine::net::Value& payload, std::int32_t) {
    const auto* a = payload.TryGet<engine::net::ValueArray>();
    if (code != 1 || !a || a->size() < 4) return;
    const float damage = *(*a)[1].TryGet<float>();
    cw.log.push_back("number " + std::to_string(static_cast<int>(damage)) + (*(*a)[2].TryGet<bool>() ? " crit " : " ") +
                     *(*a)[3].TryGet<std::string>());
  };
  return service.client().InRoom();
}

struct DamageManagerTest : ::testing::Test {
  CombatWorld cw;
  bool offline = RecordDamageNumbers(cw);
  TestManagers& managers = cw.world.CreateObject("Managers").AddComponent<TestManagers>();
  DamageManager& manager = managers.gameObject().AddComponent<DamageManager>();
  Entity& hero = MakePlayer("Hero");
  Entity& enemy = cw.MakeEntity("Enemy", 100);

  Entity& MakePlayer(const std::string& name) {
    Entity& e = cw.MakeEntity(name, 200);
    e.gameObject().AddComponent<combat_test::TestPlayer>();
    return e;
  }
  DamageInfo Hit(Entity& from, Entity& to, float damage, bool crit = false, bool lands = true) {
    DamageInfo info(from.gameObject().handle(), to.gameObject().handle());
    info.damage = damage;
    info.damageComputeInfo.emplace();
    info.damageComputeInfo->isCrit = crit;
    info.damageComputeInfo->isOnDamage = lands;
    return info;
  }
  std::vector<std::string> Take() { return std::exchange(cw.log, {}); }
};

TEST_F(DamageManagerTest, HooksRunInOrderAroundTheDamage) {
  enemy.groupStats.currentStats.hp = 10;
  enemy.groupStats.entityStats.value = 5;
  Take();
  manager.SubmitDamage(Hit(hero, enemy, 25, true));
  EXPECT_EQ(Take(), (std::vector<std::string>{"Hero.OnHit", "Enemy.OnBeHurt", "Hero.OnCrit", "number 25 crit #FFFFFF",
                                              "Enemy.OnBeKill", "Hero.OnKill"}));
  EXPECT_FALSE(enemy.gameObject().activeSelf());  // back in its pool
  EXPECT_EQ(managers.sheet["击败怪物"], 1);
  EXPECT_EQ(managers.sheet["造成总伤害"], 25);
  EXPECT_EQ(managers.sheet["造成最高伤害"], 25);
}

TEST_F(DamageManagerTest, AbsorbedAndDodgedHits) {
  enemy.beHurtTimer = 4;
  Take();
  manager.SubmitDamage(Hit(hero, enemy, 0, false, false));
  EXPECT_EQ(Take(), (std::vector<std::string>{"number 0 #FFFFFF"}));
  EXPECT_EQ(enemy.beHurtTimer, 4);
  EXPECT_EQ(enemy.groupStats.currentStats.hp, 100);

  manager.SubmitDamage(Hit(hero, enemy, 0));
  EXPECT_EQ(Take(), (std::vector<std::string>{"Hero.OnHit", "Enemy.OnBeHurt", "number 0 #FFFFFF"}));
  EXPECT_EQ(enemy.beHurtTimer, 0);
}

struct SplitCase {
  float tempHp, shield, hp, damage;
  float tempHpAfter, shieldAfter, hpAfter;
  bool dead;
};

TEST_F(DamageManagerTest, DamageComesFromTemporaryHealthThenShieldThenHealth) {
  const SplitCase cases[] = {
      {10, 15, 100, 30, 0, 0, 95, false}, {10, 15, 100, 5, 5, 15, 100, false}, {0, 15, 100, 10, 0, 5, 100, false},
      {10, 15, 20, 45, 0, 0, 0, true},    {0, 0, 100, -50, 0, 0, 100, false}, {0, 0, 100, std::nanf(""), 0, 0, 100, false},
  };
  for (const auto& c : cases) {
    enemy.groupStats.currentStats = {.hp = c.hp, .shield = c.shield, .tempHp = c.tempHp};
    DamageInfo info = Hit(hero, enemy, c.damage);
    EXPECT_EQ(enemy.OnDamageHandle(info), c.dead) << c.damage;
    EXPECT_FLOAT_EQ(enemy.groupStats.currentStats.tempHp, c.tempHpAfter) << c.damage;
    EXPECT_FLOAT_EQ(enemy.groupStats.currentStats.shield, c.shieldAfter) << c.damage;
    EXPECT_FLOAT_EQ(enemy.groupStats.currentStats.hp, c.hpAfter) << c.damage;
  }
  // Negative and NaN hits add nothing to the run sheet either.
  EXPECT_EQ(managers.sheet["造成总伤害"], 30 + 5 + 10 + 45);
}

TEST_F(DamageManagerTest, AHookThatHealsTheTargetSavesIt) {
  enemy.groupStats.currentStats.hp = 10;
  // Healed to 20, below the 25 just taken: counting the damage a second time would kill it.
  CombatWorld::Recorder(enemy).actions[BuffHook::OnBeKill] = [this](DamageInfo*) { enemy.groupStats.currentStats.hp = 20; };
  Take();
  manager.SubmitDamage(Hit(hero, enemy, 25));
  EXPECT_EQ(Take(), (std::vector<std::string>{"Hero.OnHit", "Enemy.OnBeHurt", "number 25 #FFFFFF", "Enemy.OnBeKill"}));
  EXPECT_TRUE(enemy.gameObject().activeSelf());
  EXPECT_EQ(enemy.groupStats.currentStats.hp, 20);
  EXPECT_TRUE(managers.rewards.empty());
  EXPECT_EQ(managers.sheet["击败怪物"], 0);
}

TEST_F(DamageManagerTest, BossKillPaysNothingAndStays) {
  enemy.groupStats.entityStats.isBoss = 1;
  enemy.groupStats.currentStats.hp = 1;
  Take();
  manager.SubmitDamage(Hit(hero, enemy, 5));
  EXPECT_EQ(Take().back(), "Enemy.OnBeKill");
  EXPECT_TRUE(managers.rewards.empty());
  EXPECT_TRUE(enemy.gameObject().activeSelf());
}

TEST_F(DamageManagerTest, KillRewardsAloneAndShared) {
  enemy.groupStats.entityStats.value = 3;
  enemy.groupStats.currentStats.hp = 1;
  manager.SubmitDamage(Hit(hero, enemy, 5));
  EXPECT_EQ(managers.rewards, (std::vector<std::string>{"Hero exp full", "Hero gold full"}));

  // Co-op: half to the killer, then half to the local player and to each other player. A half
  // share that rounds to 0 is sent as an explicit 0, not as "compute the full reward".
  managers.rewards.clear();
  managers.playerCount = 2;
  Entity& other = cw.MakeEntity("Other", 100);
  managers.otherPlayers = {other.gameObject().handle()};
  Entity& weak = cw.MakeEntity("Weak", 1);
  weak.groupStats.entityStats.value = 0.2f;  // half: 0.1, rewards 0 exp and 0 gold
  manager.SubmitDamage(Hit(hero, weak, 5));
  enemy.gameObject().SetActive(true);
  enemy.groupStats.currentStats.hp = 1;
  manager.SubmitDamage(Hit(hero, enemy, 5));
  EXPECT_EQ(managers.rewards, (std::vector<std::string>{"Hero exp 0", "Hero gold 0", "Hero exp 0", "Hero gold 0", "Other exp 0",
                                                        "Other gold 0", "Hero exp 3", "Hero gold 4", "Hero exp 3",
                                                        "Hero gold 4", "Other exp 3", "Other gold 4"}));
}

TEST_F(DamageManagerTest, AHitLandsAfterItsShooterIsGone) {
  DamageInfo info = Hit(hero, enemy, 10);
  cw.world.Destroy(hero.gameObject());
  cw.world.Tick();
  Take();
  manager.SubmitDamage(info);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Enemy.OnBeHurt", "number 10 #FFFFFF"}));
  EXPECT_EQ(enemy.groupStats.currentStats.hp, 90);
  EXPECT_TRUE(enemy.entityThreat.threatList.empty());
}

TEST_F(DamageManagerTest, TargetsWithoutBuffComponentOrInactiveTakeNothing) {
  Entity& bare = cw.MakeEntity("Bare", 50, false);
  manager.SubmitDamage(Hit(hero, bare, 10));
  EXPECT_EQ(bare.groupStats.currentStats.hp, 50);
  enemy.gameObject().SetActive(false);
  manager.SubmitDamage(Hit(hero, enemy, 10));
  EXPECT_EQ(enemy.groupStats.currentStats.hp, 100);
}

TEST_F(DamageManagerTest, PlayerHitsAndBeingHitKeepTheSheetAndThreat) {
  manager.SubmitDamage(Hit(hero, enemy, 12.7f));
  manager.SubmitDamage(Hit(hero, enemy, 3));
  EXPECT_EQ(managers.sheet["造成总伤害"], 15);
  EXPECT_EQ(managers.sheet["造成最高伤害"], 12);
  ASSERT_EQ(enemy.entityThreat.threatList.size(), 1u);
  EXPECT_FLOAT_EQ(enemy.entityThreat.threatList[0].second, 15.7f);
  EXPECT_EQ(enemy.entityThreat.lastDamageTarget, hero.gameObject().handle());
  manager.SubmitDamage(Hit(enemy, hero, 8));
  EXPECT_EQ(managers.sheet["受到伤害"], 8);
  EXPECT_TRUE(hero.entityThreat.threatList.empty());  // players keep no threat
}

TEST_F(DamageManagerTest, HeroDeathGoesToTheCharactersManager) {
  hero.groupStats.currentStats.hp = 1;
  manager.SubmitDamage(Hit(enemy, hero, 5));
  EXPECT_EQ(managers.deaths, 1);
  EXPECT_TRUE(managers.rewards.empty());
}

struct QueueTest : ::testing::Test {
  std::vector<std::string> log;
  std::unique_ptr<engine::World> world;
  void Make(float frameTime) {
    world = std::make_unique<engine::World>(engine::WorldOptions{.manualFrameTime = frameTime, .logToStderr = false});
    game::RegisterCombatTypes(world->registry());
    combat_test::AddBuffRegistries(*world);
  }
  Entity& Target(const std::string& name) {
    auto& o = world->CreateObject(name);
    combat_test::AddRecordedBuffs(o, name, &log);
    auto& e = o.AddComponent<Entity>();
    e.groupStats.baseStats.maxHp = 100;
    e.Initialize({});
    return e;
  }
};

TEST_F(QueueTest, QueuedHitsApplyOnePerFrameInOrderAndSkipTheDead) {
  Make(1.0f / 60);
  auto& manager = world->CreateObject("M").AddComponent<DamageManager>();
  Entity& a = Target("A");
  Entity& b = Target("B");
  Entity& c = Target("C");
  for (Entity* e : {&a, &b, &c}) {
    DamageInfo info({}, e->gameObject().handle());
    info.damage = 1;
    manager.OnDamage(info, true);
  }
  world->Destroy(b.gameObject());  // dies before its frame
  world->Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"A.OnBeHurt"}));
  world->Tick();
  world->Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"A.OnBeHurt", "C.OnBeHurt"}));
  EXPECT_TRUE(manager.GetDamageInfoQueue().empty());
}

TEST_F(QueueTest, ALowFrameRateDrainsAtTheSamePace) {
  Make(0.1f);  // 10 frames a second
  auto& manager = world->CreateObject("M").AddComponent<DamageManager>();
  Entity& a = Target("A");
  for (int i = 0; i < 12; ++i) {
    DamageInfo info({}, a.gameObject().handle());
    info.damage = 1;
    manager.OnDamage(info, true);
  }
  world->Tick(2);
  EXPECT_TRUE(manager.GetDamageInfoQueue().empty());
  EXPECT_EQ(log.size(), 12u);
}

}  // namespace

namespace {

// The authored test templates spawn in a headless World and take hits end to end.
TEST(CombatTemplates, SpawnAndHitTheAuthoredEntities) {
  CombatWorld cw;
  game::RegisterCoreTypes(cw.world.registry());
  engine::physics::RegisterPhysicsTypes(cw.world.registry());
  engine::render::RegisterRenderTypes(cw.world.registry());
  auto& manager = cw.world.CreateObject("DamageManager").AddComponent<DamageManager>();
  engine::GameObject& hero = cw.world.Instantiate("Character/TestHero");
  engine::GameObject& enemy = cw.world.Instantiate("Entity/Enemy/TestEnemy", {3, 0, 0}, 0);
  engine::GameObject& dummy = cw.world.Instantiate("Entity/Enemy/TestDummy", {-4, 0, 0}, 0);
  for (auto* o : {&hero, &enemy, &dummy}) {
    ASSERT_NE(o->TryGet<game::BuffHandler>(), nullptr) << o->name();
    ASSERT_NE(o->TryGet<game::ModifiedStatsHandler>(), nullptr) << o->name();
  }
  cw.world.Tick();
  Entity& h = hero.Get<Entity>();
  Entity& e = enemy.Get<Entity>();
  EXPECT_EQ(h.groupStats.entityStats.attack, 12);
  EXPECT_EQ(e.groupStats.currentStats.hp, 80);
  EXPECT_EQ(e.factionsType, game::FactionsType::Hostile);
  EXPECT_FALSE(h.IsMyFaction(&enemy));
  EXPECT_NE(dummy.TryGet<engine::render::SpriteRenderer>(), nullptr);  // drawn as a plain shape

  for (int i = 0; i < 7; ++i) {
    DamageInfo info(hero.handle(), enemy.handle());
    info.damage = h.groupStats.entityStats.attack;
    manager.OnDamage(DamageManager::OperationalDamage(info), false);
  }
  EXPECT_FALSE(enemy.activeSelf());  // 80 health, at least 12 a hit: killed and parked
  // A shot finds the dummy by its collider, as bullets will.
  const auto found = engine::physics::Physics2D::OverlapPoint({-4, 0.5f});
  ASSERT_TRUE(found);
  ASSERT_EQ(found->gameObject(), &dummy);
  float& dummyHp = dummy.Get<Entity>().groupStats.currentStats.hp;
  const float before = dummyHp;
  DamageInfo info(hero.handle(), found->gameObject()->handle());
  info.damage = 5000;
  manager.OnDamage(DamageManager::OperationalDamage(info), false);
  EXPECT_FLOAT_EQ(dummyHp, before - 5000);
  cw.world.Tick(3);
  EXPECT_GE(dummyHp, 1000000);  // the dummy is back at full health within a few steps
}

}  // namespace

namespace {

TEST_F(DamageManagerTest, RewardsReceivedTruncateOrComputeFromTheKilled) {
  enemy.groupStats.entityStats.value = 5;
  hero.ApplyExpOrGold(&enemy, game::GiveType::Exp, false, 12.7f);
  EXPECT_EQ(hero.entityLevel.exp, 12);
  hero.ApplyExpOrGold(&enemy, game::GiveType::Gold, false, 3.9f);
  EXPECT_EQ(hero.groupStats.currentStats.money, 3);
  hero.ApplyExpOrGold(&enemy, game::GiveType::Gold, true, 0);  // 5 x 3 in the test run state
  EXPECT_EQ(hero.groupStats.currentStats.money, 18);
  hero.ApplyExpOrGold(&enemy, game::GiveType::Exp, false, 0);    // an explicit 0 is 0
  hero.ApplyExpOrGold(&enemy, game::GiveType::Exp, false, -40);  // and a negative one nothing
  hero.ApplyExpOrGold(nullptr, game::GiveType::Exp, true, 0);    // the killed one is gone
  hero.ApplyExpOrGold(&enemy, game::GiveType::Exp, false, 1e20f);
  EXPECT_EQ(hero.entityLevel.exp, std::numeric_limits<std::int32_t>::max());
}

}  // namespace

namespace {

TEST(ManagerPorts, FoundManagersAreRecheckedAndMissesRetriedNextFrame) {
  CombatWorld cw;
  cw.world.CreateObject("DamageManager").AddComponent<DamageManager>();
  using game::ArchiveManagerPort;
  using game::FindManagerPort;
  EXPECT_EQ(FindManagerPort<ArchiveManagerPort>(), nullptr);
  auto& m = cw.world.CreateObject("Managers").AddComponent<TestManagers>();
  EXPECT_EQ(FindManagerPort<ArchiveManagerPort>(), nullptr);  // this frame's miss stands
  cw.world.Tick();
  EXPECT_EQ(FindManagerPort<ArchiveManagerPort>(), static_cast<ArchiveManagerPort*>(&m));
  cw.world.Destroy(m.gameObject());
  cw.world.Tick();
  EXPECT_EQ(FindManagerPort<ArchiveManagerPort>(), nullptr);
}

}  // namespace
