#include "game/combat/aoe_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/circle_collider_2d.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/at_creator_move.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/bullet_manager.h"
#include "game/core/pooled_object.h"
#include "tests/game/combat/shot_world.h"
#include "tests/game/core/core_world.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using game::AoeData;
using game::AoeHandler;
using game::AoeManager;
using game::FactionsType;
using Targets = std::vector<engine::Handle<GameObject>>;

constexpr const char* kAuthored = "测试区域";
constexpr Vec2 kAt{115, 1};

// Logs "<hook> [<targets>]" ("bullet" for a bullet) at every run, then runs `act` with the list.
class AreaHook : public game::BaseActionModule {
 public:
  using Act = std::function<void(const Targets&)>;
  AreaHook(std::string hook, std::vector<std::string>* log, Act act = {}) : hook_(std::move(hook)), log_(log), act_(std::move(act)) {}
  void Apply(const Targets& targets, const game::BuffInfo*, game::DamageInfo*) const override {
    std::string names;
    for (auto t : targets) {
      if (!names.empty()) names += ",";
      names += !t.Get() ? "gone" : t.Get()->TryGet<game::BulletHandler>() ? "bullet" : t.Get()->name();
    }
    log_->push_back(hook_ + " [" + names + "]");
    if (act_) act_(targets);
  }

 private:
  std::string hook_;
  std::vector<std::string>* log_;
  AreaHook::Act act_;
};

struct Areas : combat_test::ShotWorld {
  // The authored record, changed by `edit`, every hook logging into `hooks`; `act` runs in the
  // hook named `actIn`.
  std::shared_ptr<AoeData> Record(const std::function<void(AoeData&)>& edit = {}, const std::string& actIn = "",
                                  AreaHook::Act act = {}) {
    auto authored = AoeManager::GetAoeData(kAuthored);
    EXPECT_NE(authored, nullptr);
    auto data = std::make_shared<AoeData>(*authored);
    for (auto [name, list] : {std::pair{"OnCreate", &AoeData::OnCreate}, std::pair{"OnRemove", &AoeData::OnRemove},
                              std::pair{"OnTick", &AoeData::OnTick}, std::pair{"OnEntityEnter", &AoeData::OnEntityEnter},
                              std::pair{"OnEntityLeave", &AoeData::OnEntityLeave},
                              std::pair{"OnBulletEnter", &AoeData::OnBulletEnter},
                              std::pair{"OnBulletLeave", &AoeData::OnBulletLeave}})
      (*data).*list = {std::make_shared<AreaHook>(name, &hooks, name == actIn ? act : AreaHook::Act{})};
    data->tickTime = 10;  // out of the way unless a test wants it
    if (edit) edit(*data);
    return data;
  }
  GameObject* Make(std::shared_ptr<const AoeData> data, Vec2 at = kAt, bool isDeath = false) {
    return AoeManager::CreateAoe(hero, std::move(data), {at.x, at.y, 0}, {1, 0}, isDeath);
  }
  static AoeHandler& Handler(GameObject* area) { return area->Get<AoeHandler>(); }
  // The hooks that ran, without the creation's.
  std::vector<std::string> After(std::size_t from) const { return {hooks.begin() + std::ptrdiff_t(from), hooks.end()}; }
};

TEST_F(Areas, TheAuthoredRecordLoadsAtStartUpAndBadOnesNameFileAndField) {
  auto data = AoeManager::GetAoeData(kAuthored);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(AoeManager::GetAoeData("no such area"), nullptr);
  std::vector<std::string> names;
  for (const auto* f : AoeData::GetStatsFields(world->registry())) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "prefab", "damageRatio", "procCoefficient", "radius", "moveSpeed",
                                             "removeOnGround", "hitFoe", "hitAlly", "duration", "tickTime", "aoeTween",
                                             "OnCreate", "OnRemove", "OnTick", "OnEntityEnter", "OnEntityLeave",
                                             "OnBulletEnter", "OnBulletLeave"}));
  const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"id": "a", "prefab": "Missing", "aoeTween": {"type": "AT_NoneMove"}})", "prefab"},
      {R"({"id": "a", "prefab": "TestAoe", "aoeTween": {"type": "AT_NoSuchMove"}})", "aoeTween"},
      {R"({"id": "a", "prefab": "TestAoe"})", "aoeTween"},
      {R"({"id": "a", "prefab": "TestAoe", "aoeTween": {"type": "AT_NoneMove"}, "radius": "wide"})", "radius"},
      {R"({"id": "a", "prefab": "TestAoe", "aoeTween": {"type": "AT_NoneMove"},
           "OnTick": [{"type": "ModifiedStats", "id": "no such modifier"}]})", "OnTick"},
  };
  const auto modules = game::ActionModuleResolver::Default();
  for (const auto& c : cases)
    combat_test::ExpectLoadError<AoeData>(
        c.json, "Data/Aoe/Bad.json", c.field,
        [&](const nlohmann::ordered_json& json, AoeData& record, engine::reflect::ReadContext& ctx) {
          AoeManager::ReadAoeData(json, record, world->registry(), modules, world->assets(), ctx);
        });
}

TEST_F(Areas, NoRecordNoTemplateOrNoCreatorMakesNothing) {
  auto noTemplate = Record([](AoeData& d) { d.prefab = "Missing"; });
  EXPECT_EQ(Make(nullptr), nullptr);
  EXPECT_EQ(Make(noTemplate), nullptr);
  EXPECT_EQ(AoeManager::CreateAoe(nullptr, Record(), {kAt.x, kAt.y, 0}, {1, 0}, false), nullptr);
  GameObject& gone = world->CreateObject("Gone");
  gone.AddComponent<game::Entity>();
  world->Destroy(gone);
  EXPECT_EQ(AoeManager::CreateAoe(&gone, Record(), {kAt.x, kAt.y, 0}, {1, 0}, false), nullptr);
  EXPECT_TRUE(hooks.empty());
}

// An enemy with two colliders stands in the area for three steps and walks out.
TEST_F(Areas, AnEntityEntersOnceAndLeavesOnceWithItselfAsTheList) {
  game::Entity& enemy = Target("Enemy", kAt);
  enemy.gameObject().AddComponent<engine::physics::BoxCollider2D>().SetSize({0.3f, 0.3f});
  game_testing::LogLines lines(*world);
  AoeManager::instance()->logRangeEvents = true;
  world->Tick();
  GameObject* area = Make(Record());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(hooks, (std::vector<std::string>{"OnCreate []"}));
  world->Tick(3);
  MoveTo(enemy.gameObject(), {kAt.x + 5, kAt.y});
  world->Tick(2);
  EXPECT_EQ(After(1), (std::vector<std::string>{"OnEntityEnter [Enemy]", "OnEntityLeave [Enemy]"}));
  EXPECT_EQ(lines.Count("Enemy 进入AOE范围"), 1);
  EXPECT_EQ(lines.Count("Enemy 离开AOE范围..."), 1);
  EXPECT_TRUE(Handler(area).aoeInfo->entitysInRange.objects.empty());

  // Off by default: the lines are for debugging.
  AoeManager::instance()->logRangeEvents = false;
  MoveTo(enemy.gameObject(), kAt);
  world->Tick();
  EXPECT_EQ(lines.Count("Enemy 进入AOE范围"), 1);
  EXPECT_EQ(hooks.back(), "OnEntityEnter [Enemy]");
}

// Found by its collider, or by distance alone when it has none that is on.
TEST_F(Areas, ABulletOwnedHereEntersAndLeavesAsItFliesThrough) {
  world->Tick();
  auto bullet = std::make_shared<game::BulletData>(*game::BulletManager::GetBulletData("测试子弹"));
  bullet->moveSpeed = 10;
  for (bool withCollider : {true, false}) {
    SCOPED_TRACE(withCollider);
    hooks.clear();
    GameObject* area = Make(Record([](AoeData& d) { d.hitAlly = true; }));  // the bullet is of its creator's faction
    GameObject* shot = game::BulletManager::CreateBullet(hero, bullet, {kAt.x - 3, kAt.y, 0}, {1, 0}, nullptr, 1);
    ASSERT_NE(shot, nullptr);
    shot->Get<engine::physics::CircleCollider2D>().SetEnabled(withCollider);
    world->Tick(60);
    EXPECT_EQ(After(1), (std::vector<std::string>{"OnBulletEnter [bullet]", "OnBulletLeave [bullet]"}));
    shot->Get<game::BulletHandler>().OnRemove(false);
    Handler(area).OnRemove();
    shot->Get<engine::physics::CircleCollider2D>().SetEnabled(true);
  }
}

// A bullet is found by its collider alone when its circle touches the area but its centre
// stands outside, and by distance alone when its centre is inside but its collider is off: for
// each faction of bullet and each filter, either way it is inside when the filter takes its
// faction.
TEST_F(Areas, ABulletIsInsideWhenTheFilterTakesItsFaction) {
  GameObject& shooter = Target("Shooter", {kAt.x + 30, kAt.y}).gameObject();
  world->Tick();
  auto bullet = std::make_shared<game::BulletData>(*game::BulletManager::GetBulletData("测试子弹"));
  bullet->moveSpeed = 0;
  bullet->hitFoe = bullet->hitAlly = false;
  const struct {
    bool hostileBullet, hitFoe, hitAlly, inside;
  } cases[] = {{false, false, true, true}, {false, true, false, false}, {true, true, false, true},
               {true, false, true, false}, {true, true, true, true},   {false, false, false, false}};
  for (const bool byDistance : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(byDistance) + std::to_string(c.hostileBullet) + std::to_string(c.hitFoe) +
                   std::to_string(c.hitAlly));
      GameObject* area = Make(Record([&](AoeData& d) {
        d.hitFoe = c.hitFoe;
        d.hitAlly = c.hitAlly;
      }));
      const float radius = Handler(area).aoeInfo->aoeData->radius;
      const float dx = byDistance ? radius - 0.1f : radius + 0.1f;
      GameObject* shot = game::BulletManager::CreateBullet(c.hostileBullet ? &shooter : hero, bullet,
                                                           {kAt.x + dx, kAt.y, 0}, {1, 0}, nullptr, 1);
      ASSERT_NE(shot, nullptr);
      shot->Get<engine::physics::CircleCollider2D>().SetEnabled(!byDistance);
      world->Tick(3);
      EXPECT_EQ(Handler(area).aoeInfo->bulletsInRange.Contains(shot->handle()), c.inside);
      shot->Get<game::BulletHandler>().OnRemove(false);
      shot->Get<engine::physics::CircleCollider2D>().SetEnabled(true);
      Handler(area).OnRemove();
    }
}

// Bullets found by where they stand (their colliders off) come in the order they went live,
// whatever their order in x; the radius is a strict bound.
TEST_F(Areas, BulletsFoundByDistanceComeInTheOrderTheyWentLive) {
  world->Tick();
  auto bullet = std::make_shared<game::BulletData>(*game::BulletManager::GetBulletData("测试子弹"));
  bullet->moveSpeed = 0;
  bullet->hitFoe = false;
  GameObject* area = Make(Record([](AoeData& d) { d.hitAlly = true; }));
  const float radius = Handler(area).aoeInfo->aoeData->radius;
  struct Case {
    float dx, dy;
    bool inside;
  };
  const std::vector<Case> cases = {{1.5f, 0, true}, {-radius - 0.5f, 0, false}, {-0.5f, 0.3f, true},
                                   {1.9f, 0, true},  {0.2f, 1.5f, true},          {radius, 0, false},
                                   {0, radius, false}, {-1.2f, 1.2f, true}};
  Targets expected;
  for (const Case& c : cases) {
    GameObject* shot = game::BulletManager::CreateBullet(hero, bullet, {kAt.x + c.dx, kAt.y + c.dy, 0}, {1, 0}, nullptr, 1);
    ASSERT_NE(shot, nullptr);
    shot->Get<engine::physics::CircleCollider2D>().SetEnabled(false);
    if (c.inside) expected.push_back(shot->handle());
  }
  world->Tick();
  EXPECT_EQ(Handler(area).aoeInfo->bulletsInRange.objects, expected);
}

// Many bullets spread far along x, two areas among them: each area finds by distance exactly
// those within its radius, in the order they went live, wherever they lie in x.
TEST_F(Areas, BulletsSpreadFarInXAreFoundByDistanceWhereverTheyLie) {
  world->Tick();
  auto bullet = std::make_shared<game::BulletData>(*game::BulletManager::GetBulletData("测试子弹"));
  bullet->moveSpeed = 0;
  bullet->hitFoe = false;
  const engine::Vec2 second{kAt.x + 9, kAt.y};
  GameObject* near = Make(Record([](AoeData& d) { d.hitAlly = true; }));
  GameObject* far = Make(Record([](AoeData& d) { d.hitAlly = true; }), second);
  const float radius = Handler(near).aoeInfo->aoeData->radius;
  Targets inNear, inFar;
  for (int i = 0; i < 40; ++i) {
    // Scrambled in x, a few off to the sides and one very far away.
    const float dx = i == 7 ? 500.0f : static_cast<float>((i * 17) % 40) * 0.6f - 9.5f;
    const float dy = static_cast<float>(i % 5) * 0.35f;
    GameObject* shot = game::BulletManager::CreateBullet(hero, bullet, {kAt.x + dx, kAt.y + dy, 0}, {1, 0}, nullptr, 1);
    ASSERT_NE(shot, nullptr);
    shot->Get<engine::physics::CircleCollider2D>().SetEnabled(false);
    const auto within = [&](engine::Vec2 centre) {
      const float x = kAt.x + dx - centre.x, y = kAt.y + dy - centre.y;
      return x * x + y * y < radius * radius;
    };
    if (within({kAt.x, kAt.y})) inNear.push_back(shot->handle());
    if (within(second)) inFar.push_back(shot->handle());
  }
  world->Tick();
  ASSERT_FALSE(inNear.empty());
  ASSERT_FALSE(inFar.empty());
  EXPECT_EQ(Handler(near).aoeInfo->bulletsInRange.objects, inNear);
  EXPECT_EQ(Handler(far).aoeInfo->bulletsInRange.objects, inFar);
}

// A bullet fired in a step, here by an earlier area's hook, is found by distance by an area
// that scans later in that step: the spots gathered before it went live do not hide it.
TEST_F(Areas, ABulletFiredEarlierInTheStepIsFoundByDistanceThatStep) {
  world->Tick();
  auto bullet = std::make_shared<game::BulletData>(*game::BulletManager::GetBulletData("测试子弹"));
  bullet->moveSpeed = 0;
  bullet->hitFoe = bullet->hitAlly = false;
  // Live far from both areas, so that the first area's scan gathers the bullets' spots.
  ASSERT_NE(game::BulletManager::CreateBullet(hero, bullet, {kAt.x + 30, kAt.y, 0}, {1, 0}, nullptr, 1), nullptr);
  engine::Handle<GameObject> fired;
  const auto fire = [&](const Targets&) {
    if (fired) return;
    GameObject* shot = game::BulletManager::CreateBullet(hero, bullet, {kAt.x, kAt.y, 0}, {1, 0}, nullptr, 1);
    ASSERT_NE(shot, nullptr);
    shot->Get<engine::physics::CircleCollider2D>().SetEnabled(false);
    fired = shot->handle();
  };
  const engine::Vec3 heroAt = hero->Position();
  Make(Record([](AoeData& d) { d.hitAlly = true; }, "OnEntityEnter", fire), {heroAt.x, heroAt.y});
  GameObject* later = Make(Record([](AoeData& d) { d.hitAlly = true; }));
  world->Tick();
  ASSERT_TRUE(fired);
  EXPECT_TRUE(Handler(later).aoeInfo->bulletsInRange.Contains(fired));
}

TEST_F(Areas, TheFactionFilterPicksWhoIsInside) {
  const struct {
    bool hitFoe, hitAlly;
    std::vector<std::string> entered;
  } cases[] = {{true, false, {"OnEntityEnter [Foe]"}},
               {false, true, {"OnEntityEnter [Ally]"}},
               {true, true, {"OnEntityEnter [Foe]", "OnEntityEnter [Ally]"}},
               {false, false, {}}};
  Target("Foe", kAt);
  Target("Ally", {kAt.x + 0.5f, kAt.y}, FactionsType::Friendly);
  world->Tick();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hitFoe) + std::to_string(c.hitAlly));
    hooks.clear();
    GameObject* area = Make(Record([&](AoeData& d) {
      d.hitFoe = c.hitFoe;
      d.hitAlly = c.hitAlly;
    }));
    world->Tick(2);
    EXPECT_EQ(After(1), c.entered);
    Handler(area).OnRemove();
  }
  // Seeing nothing, an area still creates, ticks over empty lists and is removed.
  hooks.clear();
  GameObject* blind = Make(Record([](AoeData& d) {
    d.hitFoe = d.hitAlly = false;
    d.tickTime = 0;
  }));
  world->Tick(2);
  Handler(blind).OnRemove();
  EXPECT_EQ(hooks, (std::vector<std::string>{"OnCreate []", "OnTick []", "OnTick []", "OnRemove []", "OnRemove []"}));
}

// The ticking step resets the timer without counting it down.
TEST_F(Areas, TicksComeEveryTickTimePlusOneOrTwoSteps) {
  const struct {
    float tickTime;
    int fewest, most;
  } cases[] = {{0.5f, 26, 27}, {0, 2, 2}};
  Target("Enemy", kAt);
  world->Tick();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tickTime);
    std::vector<int> ticks;
    int step = 0;
    GameObject* area = Make(Record(
        [&](AoeData& d) {
          d.tickTime = c.tickTime;
          d.duration = 10;
        },
        "OnTick", [&](const Targets& targets) {
          if (!targets.empty()) ticks.push_back(step);
        }));
    for (step = 1; step <= 100; ++step) world->Tick();
    ASSERT_GE(ticks.size(), 3u);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i] - ticks[i - 1], c.fewest);
      EXPECT_LE(ticks[i] - ticks[i - 1], c.most);
    }
    Handler(area).OnRemove();
  }
}

// A lifetime of 0 counts below 0 in the first step; the second removes the area over what it
// holds, and nothing enters, leaves or ticks in it.
TEST_F(Areas, AnExpiredAreaRemovesItselfOverItsContentsAndDoesNothingElseThatStep) {
  game::Entity& first = Target("First", kAt);
  game::Entity& second = Target("Second", {kAt.x + 10, kAt.y});
  world->Tick();
  GameObject* area = Make(Record([](AoeData& d) {
    d.duration = 0;
    d.tickTime = 0;
  }));
  world->Tick();
  EXPECT_EQ(After(1), (std::vector<std::string>{"OnEntityEnter [First]"}));
  MoveTo(first.gameObject(), {kAt.x + 10, kAt.y + 3});
  MoveTo(second.gameObject(), kAt);
  world->Tick(3);
  EXPECT_EQ(After(2), (std::vector<std::string>{"OnRemove [First]", "OnRemove []"}));
  EXPECT_FALSE(Handler(area).IsLive());
  EXPECT_FALSE(area->activeSelf());
  EXPECT_TRUE(area->Get<game::PooledObject>().parked);
}

TEST_F(Areas, TheDamageRecordCarriesTheCopiedStatsAndItsCreator) {
  auto& stats = hero->Get<game::Entity>().groupStats;
  stats.baseStats.criticalRate = 30;
  world->Tick();
  for (bool isDeath : {false, true}) {
    SCOPED_TRACE(isDeath);
    GameObject* area = Make(Record([](AoeData& d) { d.damageRatio = 2; }), kAt, isDeath);
    const game::DamageInfo& damage = Handler(area).damageInfo;
    EXPECT_EQ(damage.creator, isDeath ? area->handle() : hero->handle());
    EXPECT_EQ(damage.target, area->handle());
    EXPECT_FLOAT_EQ(damage.damage, 2 * stats.entityStats.attack);
    EXPECT_FLOAT_EQ(damage.criticalRate, stats.entityStats.criticalRate);
    EXPECT_FLOAT_EQ(damage.criticalDamage, stats.entityStats.criticalDamage);
    EXPECT_EQ(damage.position, (engine::Vec3{kAt.x, kAt.y, 0}));
    Handler(area).OnRemove();
  }
}

TEST_F(Areas, AReusedAreaStartsEmpty) {
  Target("Enemy", kAt);
  world->Tick();
  GameObject* first = Make(Record());
  world->Tick();
  Handler(first).OnRemove();
  hooks.clear();
  GameObject* again = Make(Record(), {kAt.x + 20, kAt.y});
  ASSERT_EQ(again, first);
  EXPECT_TRUE(Handler(again).aoeInfo->entitysInRange.objects.empty());
  world->Tick(2);
  EXPECT_EQ(hooks, (std::vector<std::string>{"OnCreate []"}));
  Handler(again).OnRemove();
  hooks.clear();
  Make(Record());
  world->Tick();
  EXPECT_EQ(hooks, (std::vector<std::string>{"OnCreate []", "OnEntityEnter [Enemy]"}));
}

TEST_F(Areas, AnAuraFollowsItsCreator) {
  world->Tick();
  auto aura = std::make_shared<game::AT_CreatorMove>();
  aura->offset = {0, 1};
  GameObject* area = Make(Record([&](AoeData& d) { d.aoeTween = aura; }));
  hero->Get<engine::physics::Rigidbody2D>().Teleport({104, 3});
  world->Tick();  // the area moves before the physics step moves the character on
  EXPECT_NEAR(area->Position().x, 104, 1e-4f);
  EXPECT_NEAR(area->Position().y, 4, 1e-4f);
}

// A hook that removes the area, or parks what comes next, ends that work; OnRemove runs once.
TEST_F(Areas, HooksThatRemoveTheAreaOrParkATargetEndThatWork) {
  Target("A", kAt);
  game::Entity& b = Target("B", {kAt.x + 0.5f, kAt.y});
  world->Tick();
  GameObject* area = nullptr;
  const struct {
    const char* hook;
    std::function<void()> act;
    std::vector<std::string> expected;
  } cases[] = {
      {"OnEntityEnter", [&] { Handler(area).OnRemove(); }, {"OnEntityEnter [A]", "OnRemove [A]", "OnRemove []"}},
      {"OnEntityEnter", [&] { b.gameObject().SetActive(false); }, {"OnEntityEnter [A]", "OnTick [A]", "OnTick []"}},
      {"OnTick", [&] { Handler(area).OnRemove(); },
       {"OnEntityEnter [A]", "OnEntityEnter [B]", "OnTick [A,B]", "OnRemove [A,B]", "OnRemove []"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hook);
    b.gameObject().SetActive(true);
    engine::physics::Physics2D::SyncTransforms();
    area = Make(Record([](AoeData& d) { d.tickTime = 0; }, c.hook, [&](const Targets&) { c.act(); }));
    hooks.clear();
    world->Tick(2);
    EXPECT_EQ(hooks, c.expected);
    Handler(area).OnRemove();
    Handler(area).OnRemove();
    EXPECT_EQ(Count("OnRemove []"), 1);
  }
}

// A tick hook that removes the area and takes it from the pool again still has the whole list
// it was given.
TEST_F(Areas, HooksGetCopiesOfWhatIsInside) {
  Target("A", kAt);
  Target("B", {kAt.x + 0.5f, kAt.y});
  world->Tick();
  GameObject* area = nullptr;
  std::size_t seen = 0;
  area = Make(Record([](AoeData& d) { d.tickTime = 0; }, "OnTick", [&](const Targets& targets) {
    if (targets.empty() || !Handler(area).IsLive()) return;
    Handler(area).OnRemove();
    ASSERT_EQ(Make(Record(), {kAt.x + 20, kAt.y}), area);
    seen = targets.size();
  }));
  world->Tick(2);
  EXPECT_EQ(seen, 2u);
}

// Objects are told apart by index and generation alike: a reused slot is another object.
TEST(InRangeList, HoldsEachObjectOnceForLookUpsAndKeepsScanOrder) {
  const engine::Handle<GameObject> a(4, 1), b(2, 7), reusedA(4, 2), never(9, 1);
  game::InRangeList scan;
  for (auto o : {a, b, a, reusedA}) scan.Add(o);
  EXPECT_EQ(scan.objects, (Targets{a, b, a, reusedA}));
  for (auto [o, inside] : std::vector<std::pair<engine::Handle<GameObject>, bool>>{{a, true}, {b, true}, {reusedA, true}, {never, false}})
    EXPECT_EQ(scan.Contains(o), inside) << o.index() << "/" << o.generation();

  game::InRangeList inside;
  for (auto o : {a, b, reusedA}) inside.Add(o);
  inside.RemoveAt(0);
  EXPECT_EQ(inside.objects, (Targets{b, reusedA}));
  EXPECT_FALSE(inside.Contains(a));
  EXPECT_TRUE(inside.Contains(reusedA));
  inside.Clear();
  EXPECT_FALSE(inside.Contains(b));
}

}  // namespace
