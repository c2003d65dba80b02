// Skill clips that reach entities owned by the other client, over the real room server.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/uuid.h"
#include "game/skills/time_line_model.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"
#include "tests/game/skills/skill_test_support.h"
#include "tests/server/net_test_support.h"

using engine::GameObject;
using engine::World;
using game::NetworkManager;
using game_testing::WorldThread;

namespace {

// From the host: two buffs and a modifier on the guest's character (the cast's target), then
// every client's own player first, read back from the track.
const std::string kAtGuest = R"({"id": "对方", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "Buff", "start": 0, "duration": 0.05, "skillTargetType": "Target", "buffs": ["测试叠层", "力量祝福"]},
    {"kind": "ModifiedStats", "start": 0, "duration": 0.05, "skillTargetType": "Target", "statsDuration": "5",
     "modifiedStats": [{"key": "联机加攻", "entityStats": {"attack": 5}}]},
    {"kind": "SelectPlayersTarget", "start": 0.2, "duration": 0.05, "isAll": true}])", 0.6) + "}";
// Fires, on every client that plays it, a skill whose module adds a buff to the caster.
const std::string kCasts = R"({"id": "施放", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "CastSkillModelSkill", "start": 0, "duration": 0.05, "isSync": true, "skillID": "加层"}])", 0.3) + "}";
const std::string kStacks = R"({"id": "加层", "skills": [{"type": "Buff", "buffs": ["测试叠层"]}]})";
// A hit of 10 on the cast's target.
const std::string kHurt = R"({"id": "伤害", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "SetDamageInfo", "start": 0, "duration": 0.05, "damageCreateType": "Custom", "damage": 10},
    {"kind": "Damage", "start": 0.1, "duration": 0.05, "skillTargetType": "Target"}])", 0.3) + "}";
// Takes the test stack buff off the cast's target, or off the caster.
const std::string kRemoveFromTarget = R"({"id": "移除对方", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "Buff", "start": 0, "duration": 0.05, "skillTargetType": "Target", "skillHandleType": "Remove",
     "buffs": ["测试叠层"]}])", 0.3) + "}";
const std::string kRemoveFromCaster = R"({"id": "移除自己", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "Buff", "start": 0, "duration": 0.05, "skillTargetType": "Creator", "skillHandleType": "Remove",
     "buffs": ["测试叠层"]}])", 0.3) + "}";

struct ClipCoop : ::testing::Test {
  roomservice::testing::ServerThread server;
  testing_support::TempAssets hostData, guestData;
  std::unique_ptr<WorldThread> host, guest;

  static std::unique_ptr<WorldThread> Start(const testing_support::TempAssets& data, const std::string& name) {
    auto w = std::make_unique<WorldThread>(WorldThread::Factory([dir = data.root()] { return game_testing::MakeGameWorld(dir); }));
    w->Do([name](World& world) {
      NetworkManager::instance()->profileId = name;
      world.Tick();
      for (const std::string* s : {&kAtGuest, &kCasts, &kStacks, &kHurt, &kRemoveFromTarget, &kRemoveFromCaster}) skill_test::AddSkill(world, nlohmann::ordered_json::parse(*s));
    });
    return w;
  }
  void GoOnline(WorldThread& w) {
    const std::uint16_t port = server.port();
    w.Do([port](World&) {
      NetworkManager::StartOfflineMode();
      NetworkManager::instance()->settings.port = port;
      NetworkManager::ConnectToChina();
    });
    ASSERT_TRUE(w.TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == game::NetworkStatus::Lobby; }, "lobby"));
  }
  void SetUp() override {
    host = Start(hostData, "host");
    guest = Start(guestData, "guest");
    GoOnline(*host);
    GoOnline(*guest);
    host->Do([](World&) { NetworkManager::JoinRoom("clips", "", true); });
    ASSERT_TRUE(host->TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == game::NetworkStatus::Room; }, "host in room"));
    ASSERT_TRUE(guest->TickUntil([](World&) { return NetworkManager::GetRooms()->count("clips") == 1; }, "room listed"));
    guest->Do([](World&) { NetworkManager::JoinRoom("clips", "", false); });
    for (WorldThread* w : {host.get(), guest.get()})
      ASSERT_TRUE(w->TickUntil([](World&) {
        return NetworkManager::GetMinePlayer() && NetworkManager::GetPlayers().size() == 1 &&
               !NetworkManager::GetPlayers()[0]->Get<game::UUID>().ID().empty() &&
               !game::SceneLoadManager::instance()->isLoading();
      }, "both characters, in the hub"));
  }

  static GameObject* Other() { return NetworkManager::GetPlayers().at(0); }
  static std::vector<game::TimeLineModel*> Playing(World& w, const std::string& id) {
    std::vector<game::TimeLineModel*> out;
    for (GameObject* o : w.FindGameObjectsWithTag(game::TimeLineModel::kTag))
      if (auto* m = o->TryGet<game::TimeLineModel>(); m && m->skillModelData && m->skillModelData->id == id) out.push_back(m);
    return out;
  }
  static void Fire(const std::string& id, const game::SkillTargets& targets) {
    game::DamageInfo hit(NetworkManager::GetMinePlayer()->handle(), {});
    game::SkillManager::GetSkillModelData(id)->Apply(targets, nullptr, &hit);
  }
};

TEST_F(ClipCoop, BuffsAndAModifierOnTheOthersCharacterArriveOnceAndTracksPutTheOwnPlayerFirst) {
  // Each World's synced selection: its own player, then the other.
  const auto ownFirst = [](World& w) {
    for (auto* m : Playing(w, "对方"))
      if (m->trackTarget == game::SkillTargets{NetworkManager::GetMinePlayer()->handle(), Other()->handle()}) return true;
    return false;
  };
  host->Do([](World&) { Fire("对方", {Other()->handle()}); });
  ASSERT_TRUE(host->TickUntil(ownFirst, "the host's track"));
  ASSERT_TRUE(guest->TickUntil(ownFirst, "the guest's track"));
  guest->TickFor(100);
  guest->Do([&](World&) {
    GameObject* me = NetworkManager::GetMinePlayer();
    const auto& buffs = me->Get<game::BuffHandler>().buffList;
    EXPECT_EQ(buffs.size(), 2u);
    for (const auto& b : buffs) EXPECT_EQ(b->curStack, 1) << b->buffData->id;
    const auto& modifiers = me->Get<game::ModifiedStatsHandler>().statsList;
    EXPECT_EQ(std::count_if(modifiers.begin(), modifiers.end(), [](const auto& m) { return m.statsData->id == "联机加攻"; }), 1);
  });
}

TEST_F(ClipCoop, ASyncedSkillCastFiresOnlyOnTheCastersOwner) {
  host->Do([](World&) { Fire("施放", {}); });
  ASSERT_TRUE(host->TickUntil([](World&) {
    return NetworkManager::GetMinePlayer()->Get<game::BuffHandler>().FindBuff("测试叠层") != nullptr;
  }, "the fired skill's buff"));
  ASSERT_TRUE(guest->TickUntil([](World& w) { return !Playing(w, "施放").empty(); }, "the guest's replay"));
  guest->TickFor(100);
  host->TickFor(100);
  host->Do([](World&) {
    const auto* buff = NetworkManager::GetMinePlayer()->Get<game::BuffHandler>().FindBuff("测试叠层");
    ASSERT_NE(buff, nullptr);
    EXPECT_EQ(buff->curStack, 1) << "the guest's replay fired nothing";
  });
}

// The host's damage clip on the guest's character is dealt by its owner, once: its health falls
// one time and stays (the timeline's replay on the guest deals nothing again).
TEST_F(ClipCoop, ADamageClipOnTheOthersCharacterIsDealtOnceByItsOwner) {
  float hp = 0;
  const auto readHp = [&](World&) { hp = NetworkManager::GetMinePlayer()->Get<game::Entity>().groupStats.currentStats.hp; };
  guest->Do(readHp);
  float last = hp;
  host->Do([](World&) { Fire("伤害", {Other()->handle()}); });
  int drops = 0, framesAfter = 0;
  ASSERT_TRUE(guest->TickUntil([&](World& w) {
    readHp(w);
    if (hp < last) ++drops;
    last = hp;
    return drops > 0 && ++framesAfter > 150;
  }, "the host's hit and 3 s after it"));
  EXPECT_EQ(drops, 1);
}

// Removing a buff goes by call to the carrier's owner, whether the carrier is the other
// client's character or the caster itself.
TEST_F(ClipCoop, BuffsAreRemovedByTheirCarriersOwner) {
  const auto holds = [](bool want) {
    return [want](World&) {
      return (NetworkManager::GetMinePlayer()->Get<game::BuffHandler>().FindBuff("测试叠层") != nullptr) == want;
    };
  };
  host->Do([](World&) { Fire("对方", {Other()->handle()}); });
  ASSERT_TRUE(guest->TickUntil(holds(true), "the guest's buff"));
  host->Do([](World&) { Fire("移除对方", {Other()->handle()}); });
  ASSERT_TRUE(guest->TickUntil(holds(false), "the guest's buff removed by the host"));

  host->Do([](World&) { Fire("施放", {}); });
  ASSERT_TRUE(host->TickUntil(holds(true), "the host's own buff"));
  guest->Do([](World&) { Fire("对方", {Other()->handle()}); });
  ASSERT_TRUE(host->TickUntil([](World&) {
    return NetworkManager::GetMinePlayer()->Get<game::BuffHandler>().FindBuff("力量祝福") != nullptr;
  }, "the guest's buffs on the host"));
  host->Do([](World&) { Fire("移除自己", {}); });
  ASSERT_TRUE(host->TickUntil(holds(false), "the host's buff removed by its own call"));
  host->Do([](World&) {
    EXPECT_NE(NetworkManager::GetMinePlayer()->Get<game::BuffHandler>().FindBuff("力量祝福"), nullptr) << "only that id";
  });
}

}  // namespace
