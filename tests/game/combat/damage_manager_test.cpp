/*
 * Drives damage through DamageManager and checks what comes out: hook order, health, run sheet,
 * threat, kill rewards, revival and player death. Most tests submit a hit with its compute info
 * already filled in, then compare one log in which the recorder buffs' hooks and the looped-back
 * damage numbers appear in the order they happened. The queue tests instead hand hits to OnDamage
 * and tick a bare world at a chosen frame time. The last groups use authored templates and the
 * whole game world, where objects are networked and pooled.
 */
#include <limits>

#include <gtest/gtest.h>

#include "game/core/core_types.h"
#include "game/core/tag_layer_mask_manager.h"

#include "engine/net/network_service.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite_renderer.h"
#include "engine/audio/audio_service.h"
#include "game/combat/damage_manager.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/combat/summon_handler.h"
#include "game/core/audio_manager.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/ui_hit_handler.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/game/core/game_world.h"

using combat_test::CombatWorld;
using combat_test::RecordDamageNumbers;
using combat_test::SheetRow;
using game::BuffHook;
using game::DamageInfo;
using game::DamageManager;
using game::Entity;

namespace {

// The members are initialised in the order they are declared, and the setup depends on it: the
// room is joined, then the managers are added, then the entities are made, and last the hero
// becomes the local player. The bool members exist to run a setup call at the right point in that
// sequence.
struct DamageManagerTest : ::testing::Test {
  CombatWorld cw;
  bool offline = RecordDamageNumbers(cw);
  bool managed = (combat_test::AddManagers(cw), true);
  DamageManager& manager = cw.world.CreateObject("DamageManager").AddComponent<DamageManager>();
  Entity& hero = MakePlayer("Hero");
  Entity& enemy = cw.MakeEntity("Enemy", 100);
  bool mine = (game::NetworkManager::SetMinePlayer(&hero.gameObject()), true);

  // The TestPlayer component is what makes this entity a player. Its 200 health, against the
  // enemy's 100, gives the two different results where an effect scales with maximum health.
  Entity& MakePlayer(const std::string& name) {
    Entity& e = cw.MakeEntity(name, 200);
    e.gameObject().AddComponent<combat_test::TestPlayer>();
    return e;
  }
  // Fills in by hand what the formula would have decided, so a test picks the amount, the crit and
  // whether the hit lands without stats or rolls. With `lands` false the hit counts as absorbed.
  DamageInfo Hit(Entity& from, Entity& to, float damage, bool crit = false, bool lands = true) {
    DamageInfo info(from.gameObject().handle(), to.gameObject().handle());
    info.damage = damage;
    info.damageComputeInfo.emplace();
    info.damageComputeInfo->isCrit = crit;
    info.damageComputeInfo->isOnDamage = lands;
    return info;
  }
  // Empties the log while returning it, so each comparison covers only what happened since the
  // previous call. The recorders keep pointing at the same vector.
  std::vector<std::string> Take() { return std::exchange(cw.log, {}); }
};

TEST_F(DamageManagerTest, HooksRunInOrderAroundTheDamage) {
  enemy.groupStats.currentStats.hp = 10;
  // Written straight into the computed stats, which a tick would work out again; it holds here
  // because the test does not tick.
  enemy.groupStats.entityStats.value = 5;
  Take();
  manager.SubmitDamage(Hit(hero, enemy, 25, true));
  EXPECT_EQ(Take(), (std::vector<std::string>{"Hero.OnHit", "Enemy.OnBeHurt", "Hero.OnCrit", "number 25 crit #FFFFFF",
                                              "Enemy.OnBeKill", "Hero.OnKill"}));
  EXPECT_FALSE(enemy.gameObject().activeSelf());  // back in its pool
  EXPECT_EQ(SheetRow("击败怪物"), 1);
  // The sheet counts the full 25 of the hit, not the 10 health the enemy had left.
  EXPECT_EQ(SheetRow("造成总伤害"), 25);
  EXPECT_EQ(SheetRow("造成最高伤害"), 25);
}

TEST_F(DamageManagerTest, AbsorbedAndDodgedHits) {
  enemy.beHurtTimer = 4;
  Take();
  // An absorbed hit shows its 0 but runs no hooks and leaves beHurtTimer at 4.
  manager.SubmitDamage(Hit(hero, enemy, 0, false, false));
  EXPECT_EQ(Take(), (std::vector<std::string>{"number 0 #FFFFFF"}));
  EXPECT_EQ(enemy.beHurtTimer, 4);
  EXPECT_EQ(enemy.groupStats.currentStats.hp, 100);

  // A dodged hit also deals 0 but still counts as landing, so both hooks run and the hurt timer
  // restarts.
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
  // In the first row 30 damage takes 10 temporary health, then 15 shield, and the last 5 come off
  // health, leaving 95. In the fourth, 45 is exactly 10 + 15 + 20, and health of exactly 0 counts
  // as dead. Negative and NaN amounts change nothing.
  const SplitCase cases[] = {
      {10, 15, 100, 30, 0, 0, 95, false}, {10, 15, 100, 5, 5, 15, 100, false}, {0, 15, 100, 10, 0, 5, 100, false},
      {10, 15, 20, 45, 0, 0, 0, true},    {0, 0, 100, -50, 0, 0, 100, false}, {0, 0, 100, std::nanf(""), 0, 0, 100, false},
  };
  Take();
  for (const auto& c : cases) {
    enemy.groupStats.currentStats = {.hp = c.hp, .shield = c.shield, .tempHp = c.tempHp};
    DamageInfo info = Hit(hero, enemy, c.damage);
    // Called directly on the entity, so no hooks run and the log holds only numbers. The return
    // value tells whether the target's health ran out.
    EXPECT_EQ(enemy.OnDamageHandle(info), c.dead) << c.damage;
    EXPECT_FLOAT_EQ(enemy.groupStats.currentStats.tempHp, c.tempHpAfter) << c.damage;
    EXPECT_FLOAT_EQ(enemy.groupStats.currentStats.shield, c.shieldAfter) << c.damage;
    EXPECT_FLOAT_EQ(enemy.groupStats.currentStats.hp, c.hpAfter) << c.damage;
  }
  // Negative and NaN hits show no number and add nothing to the run sheet either.
  EXPECT_EQ(Take(), (std::vector<std::string>{"number 30 #FFFFFF", "number 5 #FFFFFF", "number 10 #FFFFFF",
                                              "number 45 #FFFFFF"}));
  EXPECT_EQ(SheetRow("造成总伤害"), 30 + 5 + 10 + 45);
}

TEST_F(DamageManagerTest, AHookThatHealsTheTargetSavesIt) {
  enemy.groupStats.currentStats.hp = 10;
  // Healed to 20, below the 25 just taken: counting the damage a second time would kill it.
  CombatWorld::Recorder(enemy).actions[BuffHook::OnBeKill] = [this](DamageInfo*) { enemy.groupStats.currentStats.hp = 20; };
  Take();
  manager.SubmitDamage(Hit(hero, enemy, 25));
  // Health is looked at again after OnBeKill. Since it is above 0 by then, the kill is called off:
  // no OnKill, no reward and no count on the sheet.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Hero.OnHit", "Enemy.OnBeHurt", "number 25 #FFFFFF", "Enemy.OnBeKill"}));
  EXPECT_TRUE(enemy.gameObject().activeSelf());
  EXPECT_EQ(enemy.groupStats.currentStats.hp, 20);
  EXPECT_EQ(hero.entityLevel.exp, 0);
  EXPECT_EQ(SheetRow("击败怪物"), 0);
}

TEST_F(DamageManagerTest, ALethalHitOnAHolderOfTheReviveItemUsesOneAndHealsInstead) {
  cw.world.CreateObject("ItemManager").AddComponent<game::ItemManager>();
  cw.world.Tick();  // the registries load the authored items and buffs
  // The healed amounts are 40% of maximum health, 40 of 100 and 80 of 200, and health ends half a
  // point above them. The row without a stone comes last because it leaves the enemy inactive, and
  // an inactive target takes no damage.
  const struct {
    Entity* target;
    Entity* attacker;
    int stones;
    std::vector<std::string> log;
    float hpAfter;
  } cases[] = {
      {&enemy, &hero, 2, {"Hero.OnHit", "Enemy.OnBeHurt", "number 25 #FFFFFF", "number 40 #b4ee00"}, 40.5f},
      {&hero, &enemy, 1, {"Enemy.OnHit", "Hero.OnBeHurt", "number 25 #FFFFFF", "number 80 #b4ee00"}, 80.5f},
      {&enemy, &hero, 0, {"Hero.OnHit", "Enemy.OnBeHurt", "number 25 #FFFFFF", "Enemy.OnBeKill", "Hero.OnKill"}, 0},
  };
  for (const auto& c : cases) {
    // The enemy appears in two rows, so the handler added for the first is used again for the
    // last.
    auto& items = c.target->gameObject().TryGet<game::ItemHandler>()
                      ? c.target->gameObject().Get<game::ItemHandler>()
                      : c.target->gameObject().AddComponent<game::ItemHandler>();
    // Items and the revive buff left by an earlier row would change the outcome of this one, so
    // both are cleared first.
    items.itemList.clear();
    game::BuffHandler& buffs = CombatWorld::Buffs(*c.target);
    buffs.RemoveBuff(buffs.FindBuff(Entity::kReviveBuff));
    const game::ItemInfo stone(game::ItemManager::GetItemData(Entity::kReviveItem), c.target->gameObject().handle());
    if (c.stones > 0) items.GiveItem(stone, c.stones);
    // Replacing the whole struct also drops any shield or temporary health, so 25 damage against
    // 10 health is certain to be lethal.
    c.target->groupStats.currentStats = {.hp = 10};
    Take();
    manager.SubmitDamage(Hit(*c.attacker, *c.target, 25));
    EXPECT_EQ(Take(), c.log) << c.target->entityName << " with " << c.stones;
    EXPECT_FLOAT_EQ(c.target->groupStats.currentStats.hp, c.hpAfter) << c.target->entityName;
    const game::ItemInfo* left = items.FindItem(Entity::kReviveItem);
    EXPECT_EQ(left ? left->curAmount : 0, std::max(c.stones - 1, 0)) << c.target->entityName;
    EXPECT_EQ(CombatWorld::Buffs(*c.target).FindBuff(Entity::kReviveBuff) != nullptr, c.stones > 0) << c.target->entityName;
    EXPECT_EQ(c.target->gameObject().activeSelf(), c.stones > 0) << c.target->entityName;
  }
}

TEST_F(DamageManagerTest, BossKillPaysNothingAndStays) {
  enemy.groupStats.entityStats.isBoss = 1;
  enemy.groupStats.currentStats.hp = 1;
  Take();
  manager.SubmitDamage(Hit(hero, enemy, 5));
  // OnBeKill is the last thing logged: a boss's death does not go on to the killer's OnKill, to
  // the reward or to parking the object.
  EXPECT_EQ(Take().back(), "Enemy.OnBeKill");
  EXPECT_EQ(hero.entityLevel.exp, 0);
  EXPECT_TRUE(enemy.gameObject().activeSelf());
}

TEST_F(DamageManagerTest, KillRewardsAloneAndShared) {
  // The full reward is value times Coeff, here 3 x 2 = 6, and is paid as both experience and
  // money.
  game::CoeffManager::statics().Coeff = 2;
  enemy.groupStats.entityStats.value = 3;
  enemy.groupStats.currentStats.hp = 1;
  manager.SubmitDamage(Hit(hero, enemy, 5));
  EXPECT_EQ(hero.entityLevel.exp, 6);
  EXPECT_EQ(hero.groupStats.currentStats.money, 6);

  // Co-op: half to the killer, then half to the local player and to each other player. A half
  // share that truncates to 0 is sent as an explicit 0, not as "compute the full reward".
  game::CoeffManager::statics().PlayerCount = 2;
  Entity& other = MakePlayer("Other");
  Entity& weak = cw.MakeEntity("Weak", 1);
  weak.groupStats.entityStats.value = 0.6f;  // full: 1 of each; half: 0
  manager.SubmitDamage(Hit(hero, weak, 5));
  EXPECT_EQ(hero.entityLevel.exp, 6);
  EXPECT_EQ(other.entityLevel.exp, 0);
  // The first kill parked the enemy, and a parked target takes no hits, so it has to be woken
  // before it can be killed again.
  enemy.gameObject().SetActive(true);
  enemy.groupStats.currentStats.hp = 1;
  manager.SubmitDamage(Hit(hero, enemy, 5));
  // The hero is paid twice for this kill, 3 as the killer and 3 as a player, while the other
  // player gets a single 3.
  EXPECT_EQ(hero.entityLevel.exp, 6 + 3 + 3);
  EXPECT_EQ(hero.groupStats.currentStats.money, 6 + 3 + 3);
  EXPECT_EQ(other.entityLevel.exp, 3);
  EXPECT_EQ(other.groupStats.currentStats.money, 3);

  // A killer that is gone forfeits only its own share; the players are still paid.
  Entity& ghost = cw.MakeEntity("Ghost", 10);
  enemy.gameObject().SetActive(true);
  enemy.groupStats.currentStats.hp = 10;
  // Ghost's hit takes 5 of 10 health and leaves the enemy alive, so its attacker can vanish
  // between a hit and the kill.
  manager.SubmitDamage(Hit(ghost, enemy, 5));
  cw.world.Destroy(ghost.gameObject());
  cw.world.Tick();
  // The tick recounted the players and recomputed the stats.
  game::CoeffManager::statics().PlayerCount = 2;
  enemy.groupStats.entityStats.value = 3;
  enemy.groupStats.currentStats.hp = 1;
  DamageInfo orphan = Hit(hero, enemy, 5);
  // An empty creator stands for an attacker that no longer exists. Its half of 3 is paid to
  // nobody, so the hero gains only the share it has as a player.
  orphan.creator = {};
  manager.SubmitDamage(orphan);
  EXPECT_FALSE(enemy.gameObject().activeSelf());
  EXPECT_EQ(hero.entityLevel.exp, 6 + 3 + 3 + 3);
  EXPECT_EQ(other.entityLevel.exp, 3 + 3);
}

TEST_F(DamageManagerTest, AHitLandsAfterItsShooterIsGone) {
  // Built while the hero still exists, because the record takes its handle; after the tick that
  // handle no longer finds an object.
  DamageInfo info = Hit(hero, enemy, 10);
  cw.world.Destroy(hero.gameObject());
  cw.world.Tick();
  Take();
  manager.SubmitDamage(info);
  // With no attacker there is nobody to run OnHit on or to hold a threat against, but the target's
  // own hook, the number and the loss of health remain.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Enemy.OnBeHurt", "number 10 #FFFFFF"}));
  EXPECT_EQ(enemy.groupStats.currentStats.hp, 90);
  EXPECT_TRUE(enemy.entityThreat.threatList.empty());
}

TEST_F(DamageManagerTest, TargetsWithoutBuffComponentOrInactiveTakeNothing) {
  // Without the buff components this entity cannot take part in the hook sequence, and the hit is
  // dropped whole: its 50 health stays as it was.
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
  // The sheet drops fractions, 12 + 3 = 15 with 12 as the highest, while the threat list keeps the
  // exact sum 12.7 + 3 = 15.7.
  EXPECT_EQ(SheetRow("造成总伤害"), 15);
  EXPECT_EQ(SheetRow("造成最高伤害"), 12);
  ASSERT_EQ(enemy.entityThreat.threatList.size(), 1u);
  EXPECT_FLOAT_EQ(enemy.entityThreat.threatList[0].second, 15.7f);
  EXPECT_EQ(enemy.entityThreat.lastDamageTarget, hero.gameObject().handle());
  game::UIHitHandler& overlay = *game::UIManager::instance()->uiHitHandler.Get();
  manager.SubmitDamage(Hit(enemy, hero, 8));
  EXPECT_EQ(SheetRow("受到伤害"), 8);
  EXPECT_EQ(overlay.strength, 1);  // the local player was hurt: the screen flashes
  cw.world.Tick(13);                // 0.26 s
  // The flash fades by 2 a second: 13 steps of 0.02 s take 0.52 off the starting 1.
  EXPECT_NEAR(overlay.strength, 0.48f, 1e-4);
  EXPECT_TRUE(hero.entityThreat.threatList.empty());  // players keep no threat
}

TEST_F(DamageManagerTest, TheLocalPlayersDeathGoesToTheCharactersManager) {
  hero.groupStats.currentStats.hp = 1;
  // A player's death takes another path than an enemy's: it sets the death state and posts a
  // message, and the enemy that did it earns no experience.
  manager.SubmitDamage(Hit(enemy, hero, 5));
  EXPECT_EQ(game::CharactersManager::GetPlayerDeath(), game::CharactersManager::PlayerDeath::Death);
  EXPECT_FALSE(hero.gameObject().activeSelf());
  EXPECT_EQ(enemy.entityLevel.exp, 0);
  EXPECT_EQ(game::UIManager::instance()->messageHandler->messages,
            (std::deque<std::string>{"<color=#cc5460>Player倒下了...</color>"}));
  EXPECT_TRUE(game::UIManager::GetFinishMenu()->isOpen);  // nobody else is up
}

}  // namespace

namespace {

// Each test picks its own frame time, so the world is built by Make and not in the constructor.
// The log is declared before the world so that it is destroyed after it, as the recorders in the
// world point to it.
struct QueueTest : ::testing::Test {
  std::vector<std::string> log;
  std::unique_ptr<engine::World> world;
  void Make(float frameTime) {
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetsOverlay = testing_support::FixtureAssetsRoot(), .manualFrameTime = frameTime, .logToStderr = false});
    game::RegisterCombatTypes(world->registry());
    combat_test::AddBuffRegistries(*world);
  }
  // Only the parts a queued hit needs: the recorder buff to log it and 100 health to survive it.
  // The hits in these tests have no attacker, so OnBeHurt is the hook that marks one as applied.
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
    // The second argument puts the hit in the queue, to be applied by later ticks instead of at
    // once.
    manager.OnDamage(info, true);
  }
  world->Destroy(b.gameObject());  // dies before its frame
  world->Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"A.OnBeHurt"}));
  // Two ticks are checked together, so the test does not fix whether the dead target's entry uses
  // up a frame of its own.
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
  // The pace follows time, not frames: at one hit per 1/60 s, a frame of 0.1 s owes 6 hits, so two
  // frames clear all 12.
  world->Tick(2);
  EXPECT_TRUE(manager.GetDamageInfoQueue().empty());
  EXPECT_EQ(log.size(), 12u);
}

// Area hits on a crowd can come faster than the pace for as long as a fight lasts.
TEST_F(QueueTest, AStreamFasterThanThePaceKeepsTheQueueShortAndAppliesEveryHit) {
  Make(0.02f);
  auto& manager = world->CreateObject("M").AddComponent<DamageManager>();
  Entity& a = Target("A");
  // At the plain pace of one hit per 1/60 s, a frame of 0.02 s would apply about 1.2 of its 5 new
  // hits and the queue would keep growing, so the drain has to speed up with the backlog.
  constexpr int kPerFrame = 5, kFrames = 200;  // 250 hits a second for 4 s
  for (int frame = 0; frame < kFrames; ++frame) {
    for (int i = 0; i < kPerFrame; ++i) {
      DamageInfo info({}, a.gameObject().handle());
      // All 1000 hits together take 10 of the target's 100 health. A stronger hit would kill it
      // midway, and the hits after that would go unlogged.
      info.damage = 0.01f;
      manager.OnDamage(info, true);
    }
    world->Tick();
  }
  const std::size_t backlog = manager.GetDamageInfoQueue().size();
  // The arrival rate, 5 x 50 = 250 a second, times the allowed backlog in seconds, plus one
  // frame's worth that may have just come in.
  EXPECT_LE(backlog, std::size_t(kPerFrame * 50 * DamageManager::kQueueBacklogSeconds + kPerFrame));
  EXPECT_EQ(log.size() + backlog, std::size_t(kPerFrame * kFrames)) << "every hit so far applied or waiting";
  world->Tick(100);
  EXPECT_TRUE(manager.GetDamageInfoQueue().empty());
  EXPECT_EQ(log.size(), std::size_t(kPerFrame * kFrames));
}

}  // namespace

namespace {

// The authored test templates spawn in a headless World and take hits end to end.
TEST(CombatTemplates, SpawnAndHitTheAuthoredEntities) {
  CombatWorld cw;
  // CombatWorld registers combat and skill types only; the authored templates also hold core,
  // physics and render components, which must be known before Instantiate.
  game::RegisterCoreTypes(cw.world.registry());
  engine::physics::RegisterPhysicsTypes(cw.world.registry());
  engine::render::RegisterRenderTypes(cw.world.registry());
  // The character is networked: it acts where its view is ours, here in the offline room.
  auto& service = game::NetworkServiceOf(cw.world);
  service.client().SetOfflineMode(true);
  service.client().JoinRoom(engine::net::NetworkClient::kOfflineRoomName);
  cw.world.CreateObject("TagLayerMaskManager").AddComponent<game::TagLayerMaskManager>();  // its "Entity" layer
  auto& manager = cw.world.CreateObject("DamageManager").AddComponent<DamageManager>();
  engine::GameObject& hero = cw.world.Instantiate("Character/TestHero");
  engine::GameObject& enemy = cw.world.Instantiate("Entity/Enemy/TestEnemy", {3, 0, 0}, 0);
  engine::GameObject& dummy = cw.world.Instantiate("Entity/Enemy/TestDummy", {-4, 0, 0}, 0);
  for (auto* o : {&hero, &enemy, &dummy}) {
    ASSERT_NE(o->TryGet<game::BuffHandler>(), nullptr) << o->name();
    ASSERT_NE(o->TryGet<game::ModifiedStatsHandler>(), nullptr) << o->name();
  }
  // The stats read below are worked out from the authored values during this step.
  cw.world.Tick();
  Entity& h = hero.Get<Entity>();
  Entity& e = enemy.Get<Entity>();
  EXPECT_EQ(h.groupStats.entityStats.attack, 12);
  EXPECT_EQ(e.groupStats.currentStats.hp, 80);
  EXPECT_EQ(e.factionsType, game::FactionsType::Hostile);
  EXPECT_FALSE(h.IsMyFaction(&enemy));
  EXPECT_NE(dummy.TryGet<engine::render::SpriteRenderer>(), nullptr);  // drawn as a plain shape

  // Six hits of 12 make 72, short of 80, so a seventh is needed. If crits kill sooner, the hits
  // left over find an inactive target and do nothing.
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
  // A reference into the component, so the later checks read the current health without fetching
  // it again.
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
  // With the flag false the given amount is used and its fraction dropped, 12.7 becoming 12. With
  // it true the amount is ignored and the reward is worked out from the killed entity.
  hero.ApplyExpOrGold(&enemy, game::GiveType::Exp, false, 12.7f);
  EXPECT_EQ(hero.entityLevel.exp, 12);
  hero.ApplyExpOrGold(&enemy, game::GiveType::Gold, false, 3.9f);
  EXPECT_EQ(hero.groupStats.currentStats.money, 3);
  game::CoeffManager::statics().Coeff = 3;
  hero.ApplyExpOrGold(&enemy, game::GiveType::Gold, true, 0);  // 5 x 3
  EXPECT_EQ(hero.groupStats.currentStats.money, 18);
  hero.ApplyExpOrGold(&enemy, game::GiveType::Exp, false, 0);    // an explicit 0 is 0
  hero.ApplyExpOrGold(&enemy, game::GiveType::Exp, false, -40);  // and a negative one nothing
  hero.ApplyExpOrGold(nullptr, game::GiveType::Exp, true, 0);    // the killed one is gone
  // Far beyond what a 32-bit integer holds; the total must stop at the maximum instead of wrapping
  // or relying on an undefined conversion.
  hero.ApplyExpOrGold(&enemy, game::GiveType::Exp, false, 1e20f);
  EXPECT_EQ(hero.entityLevel.exp, std::numeric_limits<std::int32_t>::max());
}

}  // namespace

namespace {

TEST_F(DamageManagerTest, KillRewardsOfASummonGoToItsCreator) {
  game::CoeffManager::statics().Coeff = 2;
  enemy.groupStats.entityStats.value = 3;
  Entity& wisp = cw.MakeEntity("Wisp", 30);
  auto& link = wisp.gameObject().AddComponent<game::SummonHandler>();
  // This link sends the reward on: the wisp is the attacker, but the 3 x 2 = 6 is paid to the hero
  // and the wisp's own experience stays at 0.
  link.creator = hero.gameObject().handle();
  enemy.groupStats.currentStats.hp = 1;
  manager.SubmitDamage(Hit(wisp, enemy, 5));
  EXPECT_EQ(hero.entityLevel.exp, 6);
  EXPECT_EQ(hero.groupStats.currentStats.money, 6);
  EXPECT_EQ(wisp.entityLevel.exp, 0);

  // Co-op: the creator takes the killer's half share and its own as a listed player.
  game::CoeffManager::statics().PlayerCount = 2;
  Entity& other = MakePlayer("Other");
  enemy.gameObject().SetActive(true);
  enemy.groupStats.currentStats.hp = 1;
  manager.SubmitDamage(Hit(wisp, enemy, 5));
  EXPECT_EQ(hero.entityLevel.exp, 6 + 3 + 3);
  EXPECT_EQ(other.entityLevel.exp, 3);
  EXPECT_EQ(wisp.entityLevel.exp, 0);

  // A summon whose creator is unknown (its creator left) forfeits the killer's share and is
  // never paid itself; the players still get theirs.
  link.creator = {};
  enemy.gameObject().SetActive(true);
  enemy.groupStats.currentStats.hp = 1;
  manager.SubmitDamage(Hit(wisp, enemy, 5));
  // Only the share as a player arrives now, 3 instead of the 3 + 3 of the kill before.
  EXPECT_EQ(hero.entityLevel.exp, 12 + 3);
  EXPECT_EQ(other.entityLevel.exp, 3 + 3);
  EXPECT_EQ(wisp.entityLevel.exp, 0);
  // The kills are counted even when the summon had no creator to be paid.
  EXPECT_EQ(SheetRow("击败怪物"), 3);
}

}  // namespace

namespace {

// A module of the attacker's buffs edits the record it is given. OnHit runs on the record being
// applied; OnCrit gets a rebuilt copy, by remote call also when the attacker is owned here (and
// as a copy for an attacker without a view), so its edit never changes the applied amount.
TEST(CritHook, AnEditInOnCritNeverChangesTheAppliedAmount) {
  // Declared before the world so that the folder is removed only after the world using it is gone.
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  game::NetworkManager::StartOfflineMode();
  ASSERT_TRUE(game_testing::SettleScenes(*world));
  // The definition has to be in the list before GetBuffData looks it up by id further down.
  game::BuffManager::instance()->BuffDatasList.push_back(combat_test::RecorderBuffData());
  // An attacker without a network view, set beside the networked hero, so both ways of delivering
  // OnCrit are covered.
  engine::GameObject& local = world->CreateObject("Local");
  local.SetTag("Entity");
  local.AddComponent<game::BuffHandler>();
  local.AddComponent<game::ModifiedStatsHandler>();
  local.AddComponent<Entity>();
  engine::GameObject* hero = game::NetworkManager::GetMinePlayer();
  engine::GameObject* target = game::NetworkManager::GetNetworkObject("Entity/Enemy/TestDummy");
  ASSERT_TRUE(hero && target);
  ASSERT_NE(hero->TryGet<engine::net::NetworkView>(), nullptr);
  world->Tick();  // the dummy starts at its authored health
  int edits = 0;
  for (engine::GameObject* attacker : {hero, &local}) {
    // A null log turns off the recording of names; the recorder is here only for the actions it
    // runs.
    attacker->AddComponent<combat_test::HookRecorder>(attacker->name(), nullptr);
    attacker->Get<game::BuffHandler>().AddBuff(
        game::BuffInfo(game::BuffManager::GetBuffData(combat_test::kRecorderBuff), attacker->handle(), attacker->handle()));
  }
  const struct {
    engine::GameObject* attacker;
    BuffHook hook;
    float applied;
  } cases[] = {
      {hero, BuffHook::OnHit, 60}, {hero, BuffHook::OnCrit, 25}, {&local, BuffHook::OnHit, 60}, {&local, BuffHook::OnCrit, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attacker->name() + " " + std::string(game::BuffHookName(c.hook)));
    auto& recorder = c.attacker->Get<combat_test::HookRecorder>();
    // Replaces the whole map, so the action of the previous case cannot also fire. The hit is a
    // crit, so both hooks run each time and just the chosen one edits.
    recorder.actions = {{c.hook, [&edits](DamageInfo* info) {
                           ++edits;
                           info->damage = 60;
                         }}};
    DamageInfo hit(c.attacker->handle(), target->handle());
    hit.damage = 25;
    hit.damageComputeInfo.emplace();
    hit.damageComputeInfo->isCrit = true;
    hit.damageComputeInfo->isOnDamage = true;
    const int before = edits;
    DamageManager::instance()->SubmitDamage(hit);
    // Without this, an OnCrit that did not run at all would also leave 25 and pass the next check.
    EXPECT_EQ(edits, before + 1) << "the hook ran once";
    // The applied amount is read from the target's threat record: 60 when OnHit changed the hit,
    // 25 when OnCrit changed its own copy.
    EXPECT_FLOAT_EQ(target->Get<Entity>().entityThreat.lastDamage, c.applied);
  }
}

}  // namespace

namespace {

// Offline, as the game starts: a kill of a pooled enemy pays the player who made it.
TEST(GameKill, AnEnemyKilledOfflinePaysThePlayer) {
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  game::NetworkManager::StartOfflineMode();
  ASSERT_TRUE(game_testing::SettleScenes(*world));
  engine::GameObject* hero = game::NetworkManager::GetMinePlayer();
  engine::GameObject* enemy = game::NetworkManager::GetNetworkObject("Entity/Enemy/TestEnemy");
  ASSERT_TRUE(hero && enemy);
  world->Tick();
  Entity& player = hero->Get<Entity>();
  // Compared with the earlier amount because a player may start the run with money.
  const float moneyBefore = player.groupStats.currentStats.money;
  DamageInfo hit(hero->handle(), enemy->handle());
  hit.damage = 1e6f;
  hit.damageComputeInfo.emplace();
  DamageManager::instance()->SubmitDamage(hit);
  EXPECT_FALSE(enemy->activeSelf()) << "killed and parked";
  // The sum shows the gain whether the experience is still there or has been turned into a level.
  EXPECT_GT(player.entityLevel.exp + player.entityLevel.level, 1);
  EXPECT_GT(player.groupStats.currentStats.money, moneyBefore);
}

}  // namespace
