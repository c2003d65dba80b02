// The clips that change the run, the saved profile and a caster's skills, fired as the game
// fires skills; the run and interface calls they make are recorded where the managers would act.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/asset_error.h"
#include "game/combat/buff_manager.h"
#include "game/combat/damage_manager.h"
#include "game/combat/item_manager.h"
#include "game/core/archive_manager.h"
#include "game/core/random_manager.h"
#include "game/run/coeff_manager.h"
#include "game/run/pick_item_hander.h"
#include "game/skills/run_services.h"
#include "game/skills/run_skill_kinds.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/game/core/core_world.h"
#include "tests/game/skills/clip_world.h"

using engine::GameObject;

namespace {

/// Records every call; statue edits still reach the run state, so later steps read them.
struct RecordingRunServices : game::RunServices {
  // Not owned: the list lives in the test fixture, which reads and clears it while the world holds
  // this object.
  std::vector<std::string>* calls;
  explicit RecordingRunServices(std::vector<std::string>* out) : calls(out) {}
  void EditStatuePoint(game::StatuePointType type, std::int32_t value) override {
    calls->push_back("EditStatuePoint " + std::to_string(static_cast<int>(type)) + " " + std::to_string(value));
    // The clip and the tests read the statue count and the boss-kill flag after the edit. The
    // other overrides end at the record, so in the RunClips tests they pay no money and set no
    // quest text.
    RunServices::EditStatuePoint(type, value);
  }
  void GiveExpOrGold(const GameObject& creator, GameObject& target, game::GiveType type, bool computeFromKilled,
                     float value) override {
    // A computed reward is recorded without its value. A given one is cut to a whole number, so 7
    // appears as "7".
    calls->push_back("GiveExpOrGold " + creator.name() + " " + target.name() + " " + std::to_string(static_cast<int>(type)) +
                     (computeFromKilled ? " computed" : " " + std::to_string(static_cast<int>(value))));
  }
  void ChangeQuest(const std::string& text) override { calls->push_back("ChangeQuest " + text); }
  void CreateAudio(engine::Vec3, const std::string& clip) override { calls->push_back("CreateAudio " + clip); }
  void SendMessages(const std::string& message, bool isSync) override {
    calls->push_back("SendMessages " + message + (isSync ? " sync" : ""));
  }
};

struct RunClips : skill_test::ClipWorld {
  std::vector<std::string> calls;
  void SetUp() override {
    ClipWorld::SetUp();
    if (HasFatalFailure()) return;
    // Needs the world, so it comes after ClipWorld::SetUp and is left out when that failed.
    game::SetRunServices(*world, std::make_unique<RecordingRunServices>(&calls));
  }
  void FireClip(const std::string& clip, const game::SkillTargets& targets = {}, GameObject* caster = nullptr) {
    // Cleared first, so a test can compare the whole list with what this one clip caused.
    calls.clear();
    Fire(*Skill("[" + clip + "]"), caster ? *caster : *hero, targets);
  }
};

TEST_F(RunClips, RewardsGoExperienceFirstToEachTargetOrToTheLastAttacker) {
  GameObject& a = Target("A", {105, 0}).gameObject();
  GameObject& b = Target("B", {106, 0}).gameObject();
  // giveType adds up: 2 and 4 are single kinds, and 6 = 2 + 4 makes two calls for a target, 2
  // before 4, before the next target has its turn. A value that is missing or 0 asks for the
  // computed reward. With isKillTarget the passed list is ignored, and as the hero has no last
  // attacker yet, the last row gives nothing.
  const struct {
    const char* settings;
    std::vector<std::string> expected;
  } cases[] = {
      {R"("giveType": 2)", {"GiveExpOrGold TestHero(Clone) A 2 computed", "GiveExpOrGold TestHero(Clone) B 2 computed"}},
      {R"("giveType": 4, "value": 0)", {"GiveExpOrGold TestHero(Clone) A 4 computed", "GiveExpOrGold TestHero(Clone) B 4 computed"}},
      {R"("giveType": 6, "value": 7)",
       {"GiveExpOrGold TestHero(Clone) A 2 7", "GiveExpOrGold TestHero(Clone) A 4 7", "GiveExpOrGold TestHero(Clone) B 2 7",
        "GiveExpOrGold TestHero(Clone) B 4 7"}},
      {R"("giveType": 6, "isKillTarget": true)", {}},
  };
  for (const auto& c : cases) {
    FireClip(std::string(R"({"kind": "GiveExpOrGold", "start": 0, "duration": 0.05, "skillTargetType": "Target", )") +
                 c.settings + "}",
             {a.handle(), b.handle()});
    EXPECT_EQ(calls, c.expected) << c.settings;
  }
  // Set on the hero because he is the caster. It comes after the table, whose last row counts on
  // it being empty.
  hero->Get<game::Entity>().entityThreat.lastDamageTarget = b.handle();
  FireClip(R"({"kind": "GiveExpOrGold", "start": 0, "duration": 0.05, "isKillTarget": true, "giveType": 2, "value": 3})");
  EXPECT_EQ(calls, std::vector<std::string>{"GiveExpOrGold TestHero(Clone) B 2 3"});
}

TEST_F(RunClips, StatuePointsFromThreeOnPointAtTheDoorAndPlayTheSound) {
  auto& run = *game::CoeffManager::instance();
  const std::string clip = R"({"kind": "StatueAddValue", "start": 0, "duration": 0.05, "value": 1, "audioClip": "门开"})";
  // The count is judged after the clip's own point is in: 1 + 1 = 2 stays silent, 2 + 1 = 3 sends
  // the quest and the sound, and 3 + 1 = 4 sends them again, so passing three is not a one-time
  // event.
  const struct {
    int before;
    std::vector<std::string> expected;
  } cases[] = {
      {1, {"EditStatuePoint 0 1"}},
      {2, {"EditStatuePoint 0 1", "ChangeQuest 找到被开启的大门", "CreateAudio 门开"}},
      {3, {"EditStatuePoint 0 1", "ChangeQuest 找到被开启的大门", "CreateAudio 门开"}},
  };
  for (const auto& c : cases) {
    run.curStatue = c.before;
    FireClip(clip);
    EXPECT_EQ(calls, c.expected) << c.before;
    EXPECT_EQ(run.curStatue, c.before + 1);
  }
  // The count stands at 4 by now, yet this kind makes neither the quest call nor the sound call.
  // With no value in the clip, 0 is recorded.
  FireClip(R"({"kind": "EditStatuePointSkill", "start": 0, "duration": 0.05, "statuePointType": "BossKill"})");
  EXPECT_EQ(calls, std::vector<std::string>{"EditStatuePoint 4 0"});
  EXPECT_TRUE(run.isBossKill);
}

TEST_F(RunClips, SkillStacksTakeTheWholePartHeldToTheSkillsMaximum) {
  // 2.7 is cut to 2, -1 is raised to 0 and 9 is held to 3. NaN and 1e20 have no int value, and
  // converting them is undefined in C++, so the limits have to be applied before the conversion. A
  // maximum of 0 leaves 0.
  const struct {
    float value;
    int maxStack, expected;
  } cases[] = {{2.7f, 3, 2}, {-1, 3, 0}, {9, 3, 3}, {std::nanf(""), 3, 0}, {1e20f, 2, 2}, {1, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(game::SetSkillStackSkill::StackOf(c.value, c.maxStack), c.expected) << c.value << " of " << c.maxStack;

  GameObject& caster = Target("Caster", {103, 0}, game::FactionsType::Friendly).gameObject();
  caster.AddComponent<game::SkillModelHandler>().skillList = {"测试主攻击"};
  world->Tick();
  game::SkillModelInfo* primary = caster.Get<game::SkillModelHandler>().FindSkillModel("测试主攻击");
  ASSERT_NE(primary, nullptr);
  // Room for three stacks and none held, so the 2 read after the clip can only come from its
  // value, the text "2.7" cut to a whole number.
  primary->maxStack = 3;
  primary->curStack = 0;
  FireClip(R"({"kind": "SetSkillStack", "start": 0, "duration": 0.05, "skillID": "测试主攻击", "value": "2.7"})", {},
           &caster);
  EXPECT_EQ(primary->curStack, 2);
  // This caster has no SkillModelHandler at all, and the clip has to end quietly; primary belongs
  // to the other object and keeps its 2.
  FireClip(R"({"kind": "SetSkillStack", "start": 0, "duration": 0.05, "skillID": "测试副攻击", "value": "1"})",
           {}, &Target("No handler", {104, 0}).gameObject());
  EXPECT_EQ(primary->curStack, 2) << "a caster without the skill changes nothing";
}

TEST_F(RunClips, APullBackRunsOnlyTheMissileHookAndOtherNamesAreRefusedAtLoad) {
  // The refusal has to come while the skill is being loaded, before anything is fired, and its
  // message has to name the field at fault.
  try {
    Skill(R"([{"kind": "OnBuffPullBack", "start": 0, "duration": 0.05, "pullBackName": "OnHit"}])");
    ADD_FAILURE() << "an OnHit pull-back loaded";
  } catch (const engine::AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("pullBackName"), std::string::npos) << e.what();
  }
  // This skill has no timeline: its module stands in the skills list and is run by Apply, with the
  // held target in the list.
  const auto skill = skill_test::AddSkill(
      *world, nlohmann::ordered_json::parse(
                  R"({"id": "回拉", "skills": [{"type": "OnOnBuffPullBackPullBackSkillModule", "skillTargetType": "Target"}]})"));
  game::Entity& target = Target("Held", {105, 0});
  std::vector<std::string> hooks;
  target.gameObject().AddComponent<combat_test::HookRecorder>("Held", &hooks);
  world->Tick();
  target.gameObject().Get<game::BuffHandler>().AddBuff(
      game::BuffInfo(combat_test::RecorderBuffData(), hero->handle(), target.gameObject().handle()));
  // Attaching the buff may record hooks of its own. Clearing them here leaves just what Apply
  // causes, which has to be the one OnMissile.
  hooks.clear();
  game::DamageInfo hit(hero->handle(), {});
  skill->Apply({target.gameObject().handle()}, nullptr, &hit);
  EXPECT_EQ(hooks, std::vector<std::string>{"Held.OnMissile"});
}

TEST_F(RunClips, PointsAndCountersGoToTheSavedProfileAtOnce) {
  const std::string point = R"({"kind": "AddDataPoint", "start": 0, "duration": 0.05, "value": 5})";
  // Fired before a profile exists, so this first clip must neither pay nor send a message.
  FireClip(point);
  EXPECT_TRUE(calls.empty()) << "no profile, nothing paid or said";
  game::ArchiveManager& archive = *game::ArchiveManager::instance();
  ASSERT_TRUE(archive.CreateArchiveData("tester"));
  ASSERT_EQ(archive.LoadArchiveData(), game::ArchiveLoad::Loaded);
  FireClip(point);
  // The message carries the amount from the clip, and with no " sync" at its end it was sent with
  // isSync false.
  EXPECT_EQ(calls, std::vector<std::string>{"SendMessages 你拾取到了 <color=#ff7faa>5个衡晶碎片</color>"});
  for (int i = 0; i < 2; ++i) FireClip(R"({"kind": "AddDataStatistics", "start": 0, "duration": 0.05, "id": "击败"})");
  // Loading again before the check means that 5 and 2 are read from what was saved and not from
  // the profile in memory. The statistics clip names no amount and adds 1 each time it is fired.
  ASSERT_EQ(archive.LoadArchiveData(), game::ArchiveLoad::Loaded);
  EXPECT_EQ(archive.GetArchiveData()->point, 5);
  EXPECT_EQ(archive.GetArchiveData()->statistics["击败"], 2);
}

TEST_F(RunClips, DropsOfferUpToThreeDistinctItemsDrawnFromTheSharedStream) {
  using game::ItemRarity;
  // A reference to the manager's own list: it is emptied and refilled, so the pools in the table
  // below are complete.
  auto& items = game::ItemManager::instance()->ItemDatasList;
  items.clear();
  for (const char* id : {"黄一", "黄二", "黄三"}) items.push_back(std::make_shared<game::ItemData>(id, id, "", ItemRarity::Yellow));
  items.push_back(std::make_shared<game::ItemData>("奇一", "奇一", "", ItemRarity::Miracle));
  auto locked = std::make_shared<game::ItemData>("奇锁", "奇锁", "", ItemRarity::Miracle);
  // The tag keeps the item out of the draw until its id stands in the profile's unlockItem, which
  // is why this test needs a loaded profile.
  locked->tags = {game::ItemManager::kUnlockTag};
  items.push_back(locked);
  game::ArchiveManager& archive = *game::ArchiveManager::instance();
  ASSERT_TRUE(archive.CreateArchiveData("tester"));
  ASSERT_EQ(archive.LoadArchiveData(), game::ArchiveLoad::Loaded);
  game::RandomManager& random = *game::RandomManager::instance();
  game_testing::LogLines log(*world);

  const auto drop = [&](ItemRarity rarity) {
    std::vector<std::vector<std::string>> offered;
    // Gives back the pickups of the drop before, so that the search after the clip finds just the
    // new one.
    for (game::PickItemHander* p : world->FindObjectsOfType<game::PickItemHander>()) game::NetworkManager::PushObject(p->gameObject());
    // Indexed by the enum's number, so the order of the names has to match that of ItemRarity.
    static constexpr const char* kNames[] = {"White", "Yellow", "Miracle", "Monster"};
    FireClip(R"({"kind": "CreateItem", "start": 0, "duration": 0.05, "offset": [1.5, 2], "itemRarity": ")" +
             std::string(kNames[static_cast<int>(rarity)]) + "\"}");
    for (game::PickItemHander* p : world->FindObjectsOfType<game::PickItemHander>()) {
      EXPECT_NEAR(p->gameObject().Position().x, hero->Position().x + 1.5f, 0.01f) << "thrown straight up";
      offered.push_back(p->itemID);
    }
    return offered;
  };
  const struct {
    const char* what;
    ItemRarity rarity;
    bool unlocked;
    std::vector<std::string> pool;
  } cases[] = {
      {"three of three", ItemRarity::Yellow, false, {"黄一", "黄二", "黄三"}},
      {"the locked item left out", ItemRarity::Miracle, false, {"奇一"}},
      {"the locked item once unlocked", ItemRarity::Miracle, true, {"奇一", "奇锁"}},
  };
  for (const auto& c : cases) {
    // The unlock stays in the profile for the rows that follow, so the row that expects the item
    // to be left out has to come before this one.
    if (c.unlocked) archive.GetArchiveData()->unlockItem = {"奇锁"};
    // Fills the queue from a set seed, and the count is taken after that, so the difference later
    // is what the drop drew.
    random.UpdateRandomQueue(4242, false);
    const std::size_t before = random.queuedCount();
    const auto offered = drop(c.rarity);
    ASSERT_EQ(offered.size(), 1u) << c.what;
    // A pool of three takes three draws and a pool of one takes one. Other users of the shared
    // stream depend on this number, as one draw more or less would shift what they get.
    EXPECT_EQ(before - random.queuedCount(), c.pool.size()) << c.what << ": one draw per item";
    // The order of the offer depends on the draws, so the contents are compared sorted. The order
    // itself is checked by the second drop, which starts from the same seed.
    std::vector<std::string> sorted = offered[0], pool = c.pool;
    std::sort(sorted.begin(), sorted.end());
    std::sort(pool.begin(), pool.end());
    EXPECT_EQ(sorted, pool) << c.what;
    random.UpdateRandomQueue(4242, false);
    EXPECT_EQ(drop(c.rarity), offered) << c.what << ": the same seed, the same order";
  }
  // The list was refilled with Yellow and Miracle items only, so White has no candidate: no pickup
  // appears, and the one log line shows that none of the earlier drops came up empty.
  EXPECT_TRUE(drop(ItemRarity::White).empty()) << "no candidate, no pickup";
  EXPECT_EQ(log.CountContaining("can drop: no pickup"), 1);
}

}  // namespace

namespace {

using ShippedRunSkills = skill_test::ClipWorld;

TEST_F(ShippedRunSkills, KillingTheTestEnemyEndsTheBossDropsAnItemAndPaysTheKiller) {
  game::ArchiveManager& archive = *game::ArchiveManager::instance();
  ASSERT_TRUE(archive.CreateArchiveData("tester"));
  ASSERT_EQ(archive.LoadArchiveData(), game::ArchiveLoad::Loaded);
  // Read before the kill, like the money below, because the checks at the end compare differences.
  const int kills = archive.GetArchiveData()->statistics[game::ArchiveManager::kBossKillStatistic];
  GameObject* enemy = game::NetworkManager::GetNetworkObject("Entity/Enemy/TestEnemy");
  ASSERT_NE(enemy, nullptr);
  enemy->SetPosition({104, 0, 0});
  world->Tick();
  game::Entity& killer = hero->Get<game::Entity>();
  const float money = killer.groupStats.currentStats.money;
  // Worked out from the enemy's own value with the function that the game provides, so the test
  // holds when the enemy's data change.
  const float reward = float(game::CoeffManager::ComputeEnemyGoldReward(enemy->Get<game::Entity>().groupStats.entityStats.value));
  // With a reward of 0 the money check at the end would pass even if nothing were paid.
  ASSERT_GT(reward, 0);

  game::DamageInfo hit(hero->handle(), enemy->handle());
  hit.damage = 1e6f;
  hit.damageComputeInfo.emplace();
  game::DamageManager::instance()->SubmitDamage(hit);
  // One tick has to be enough for all that follows: the death, the panel, the boss flag, the saved
  // count, the pickup and both payments.
  world->Tick();

  EXPECT_FALSE(enemy->activeSelf()) << "killed";
  EXPECT_TRUE(game::UIManager::GetTransitionMenu()->bossDeathPanel->activeSelf()) << "the boss-death flash";
  EXPECT_TRUE(game::CoeffManager::instance()->isBossKill);
  EXPECT_EQ(archive.GetArchiveData()->statistics[game::ArchiveManager::kBossKillStatistic], kills + 1);
  const auto pickups = world->FindObjectsOfType<game::PickItemHander>();
  ASSERT_EQ(pickups.size(), 1u);
  EXPECT_EQ(pickups[0]->itemID, std::vector<std::string>{"复苏的岚缇湖神秘石"});
  // The item appears at the dead enemy's x of 104, not beside the killer.
  EXPECT_NEAR(pickups[0]->gameObject().Position().x, 104, 0.01f);
  // Paid twice by design: a reward of 10 would leave the killer 20 richer.
  EXPECT_EQ(killer.groupStats.currentStats.money, money + 2 * reward) << "the kill's own reward and the skill's";
}

TEST_F(ShippedRunSkills, TheThirdActivatedStatuePointsTheQuestAtTheDoor) {
  auto& run = *game::CoeffManager::instance();
  // Starts from 0, so the loop has to read 1, 2 and 3, and the third statue reaches the count that
  // opens the door.
  run.curStatue = 0;
  for (int i = 0; i < 3; ++i) {
    game::Entity& statue = Target("Statue " + std::to_string(i), {95.0f - i, 0}, game::FactionsType::Friendly);
    statue.gameObject().AddComponent<game::SkillModelHandler>();
    world->Tick();
    // The statue is both the giver and the bearer of its buff, so no player takes part in this
    // test.
    const auto self = statue.gameObject().handle();
    statue.gameObject().Get<game::BuffHandler>().AddBuff(
        game::BuffInfo(game::BuffManager::GetBuffData("雕像_通用效果"), self, self));
    world->Tick();
    // A rise of exactly one per statue also shows that buffs on the earlier statues do not add
    // again while the world ticks.
    EXPECT_EQ(run.curStatue, i + 1);
  }
  // These tests run on ClipWorld without the recorder, so the quest change goes through the game's
  // own services and can be read on the HUD.
  EXPECT_EQ(game::UIManager::instance()->hudHandler.Get()->questText, "找到被开启的大门");

}

}  // namespace
