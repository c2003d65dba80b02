// Skill clips that reach entities owned by the other client, over the real room server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/modified_stats_handler.h"
#include "game/combat/summon_handler.h"
#include "game/combat/summons_manager.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/uuid.h"
#include "game/skills/time_line_model.h"
#include "engine/physics/rigidbody_2d.h"
#include "tests/game/combat/two_games.h"
#include "tests/game/skills/skill_test_support.h"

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

struct ClipCoop : combat_test::TwoGames {
  void Loaded(World& world) override {
    for (const std::string* s : {&kAtGuest, &kCasts, &kStacks, &kHurt, &kRemoveFromTarget, &kRemoveFromCaster})
      skill_test::AddSkill(world, nlohmann::ordered_json::parse(*s));
  }
  void SetUp() override {
    MeetAndSettle("clips", [](World&) {
      return NetworkManager::GetMinePlayer() && NetworkManager::GetPlayers().size() == 1 &&
             !NetworkManager::GetPlayers()[0]->Get<game::UUID>().ID().empty();
    }, "both characters, in the hub");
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


// Movement skills the host casts, added to both Worlds (the replay needs the record too).
void AddMovementSkills(World& w) {
  for (const std::string& json : {
           R"({"id": "推开", "timeLine": )" + skill_test::SkillTimeline(R"([
               {"kind": "PushSkill", "start": 0, "duration": 0.05, "skillTargetType": "Target", "direction": [0, 1],
                "force": 15}])", 0.3) + "}",
           R"({"id": "传送", "timeLine": )" + skill_test::SkillTimeline(R"([
               {"kind": "TeleportSkill", "start": 0, "duration": 0.05, "skillTargetType": "Target", "position": [4, 6]}])",
                                                                         0.3) + "}",
           R"({"id": "冲对方", "timeLine": )" + skill_test::SkillTimeline(R"([
               {"kind": "Dash", "start": 0, "duration": 0.2, "skillTargetType": "Target", "dashSpeed": 30}])", 0.3) + "}",
           R"({"id": "清场", "timeLine": )" + skill_test::SkillTimeline(R"([
               {"kind": "EntityPush", "start": 0, "duration": 0.05, "skillTargetType": "Target"},
               {"kind": "SummonsPush", "start": 0, "duration": 0.05}])", 0.3) + "}",
           // Every client's own player first in the synced track, then a synced shake and push and
           // a shake of the owner's only, all in the first frame: a busy client may hear of the
           // replay late, and its end soon after.
           R"({"id": "同步", "timeLine": )" + skill_test::SkillTimeline(R"([
               {"kind": "SelectPlayersTarget", "start": 0, "duration": 0.05, "isAll": true},
               {"kind": "ShakePosition", "start": 0, "duration": 0.05, "isSync": true, "skillTargetType": "Track",
                "path": "View Container/Sprite Aura", "position": [0, 0.9, 0], "shakeDuration": 0.3,
                "strength": [0.5, 0.5, 0], "vibrato": 10, "randomness": 90},
               {"kind": "ShakePosition", "start": 0, "duration": 0.05, "skillTargetType": "Track",
                "path": "View Container/Point/Central Point", "position": [0, 1, 0], "shakeDuration": 0.3,
                "strength": [0.5, 0.5, 0], "vibrato": 10, "randomness": 90},
               {"kind": "PushSkill", "start": 0, "duration": 0.05, "isSync": true, "skillTargetType": "Track",
                "direction": [0, 1], "force": 12}])", 2) + "}"})
    skill_test::AddSkill(w, nlohmann::ordered_json::parse(json));
}

float MineVelocityY() { return NetworkManager::GetMinePlayer()->Get<engine::physics::Rigidbody2D>().velocity().y; }

TEST_F(ClipCoop, PushAndTeleportOfTheOthersCharacterMoveItOnItsOwner) {
  for (WorldThread* w : {host.get(), guest.get()}) w->Do(AddMovementSkills);
  guest->TickFor(300);
  host->Do([](World&) { Fire("推开", {Other()->handle()}); });
  EXPECT_TRUE(guest->TickUntil([](World&) { return MineVelocityY() > 10; }, "the guest's character pushed up"));
  guest->TickFor(300);
  host->Do([](World&) { Fire("传送", {Other()->handle()}); });
  EXPECT_TRUE(guest->TickUntil([](World&) {
    const engine::Vec3 p = NetworkManager::GetMinePlayer()->Position();
    return std::fabs(p.x - 4) < 0.01f && std::fabs(p.y - 6) < 0.5f && p.z == 0;
  }, "the guest's character at (4, 6)"));
}

// A dash drives only a body owned here: the host's copy of the guest's character keeps the
// pose its owner sends, and the guest's character is not dashed.
TEST_F(ClipCoop, ADashOfTheOthersCharacterLeavesItAlone) {
  for (WorldThread* w : {host.get(), guest.get()}) w->Do(AddMovementSkills);
  host->Do([](World& w) {
    Fire("冲对方", {Other()->handle()});
    for (int frame = 0; frame < 20; ++frame) {
      w.Tick();
      ASSERT_LT(std::fabs(Other()->Get<engine::physics::Rigidbody2D>().velocity().x), 20) << "frame " << frame;
    }
  });
  guest->Do([](World& w) {
    for (int frame = 0; frame < 20; ++frame) {
      w.Tick();
      ASSERT_LT(std::fabs(NetworkManager::GetMinePlayer()->Get<engine::physics::Rigidbody2D>().velocity().x), 20);
    }
  });
}

TEST_F(ClipCoop, BadPushAndTeleportRequestsAreDroppedWithOneLineEach) {
  guest->TickFor(300);
  guest->log().Clear();
  host->Do([](World&) {
    auto& view = Other()->Get<engine::net::NetworkView>();
    const std::string id = Other()->Get<game::UUID>().ID();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    using engine::net::CallTarget;
    view.RPC("SyncSkillPush", CallTarget::All, id, engine::Vec2{nan, 40});
    view.RPC("SyncSkillPush", CallTarget::All, std::string("someone else"), engine::Vec2{0, 40});
    view.RPC("SyncSkillTeleport", CallTarget::All, id, inf, 0.0f);
    view.RPC("SyncSkillTeleport", CallTarget::All, id, 4.0f, nan);
  });
  ASSERT_TRUE(guest->TickUntil([](World&) { return true; }));
  guest->TickFor(300);
  // Non-finite numbers stop at the call's decoding, a wrong identity at the receiver.
  EXPECT_EQ(guest->log().CountContaining("SyncSkillPush"), 2) << "one line each";
  EXPECT_EQ(guest->log().CountContaining("SyncSkillTeleport"), 2) << "one line each";
  EXPECT_EQ(guest->log().CountContaining("naming 'someone else'"), 1);
  guest->Do([](World&) {
    const engine::Vec3 p = NetworkManager::GetMinePlayer()->Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_LT(MineVelocityY(), 10);
  });
}

// The host's despawning clips leave the guest's summon, and the host's copy of it, in play.
TEST_F(ClipCoop, EntityPushAndSummonsPushLeaveEntitiesOwnedElsewhere) {
  for (WorldThread* w : {host.get(), guest.get()}) w->Do(AddMovementSkills);
  guest->Do([](World&) {
    GameObject* me = NetworkManager::GetMinePlayer();
    ASSERT_NE(game::SummonsManager::CreateSummon(me, "TestSummon", me->Position() + engine::Vec3{1, 1, 0}), nullptr);
  });
  const auto summon = [](World& w) -> GameObject* {
    for (GameObject* o : w.FindGameObjectsWithTag("Entity"))
      if (o->activeInHierarchy() && o->TryGet<game::SummonHandler>()) return o;
    return nullptr;
  };
  ASSERT_TRUE(host->TickUntil([&](World& w) { return summon(w) != nullptr; }, "the host's copy of the summon"));
  // Checked in every frame: a copy parked by mistake comes back with its owner's next update.
  host->Do([&](World& w) {
    Fire("清场", {summon(w)->handle()});
    for (int frame = 0; frame < 30; ++frame) {
      w.Tick();
      ASSERT_NE(summon(w), nullptr) << "the host's copy, frame " << frame;
    }
  });
  guest->TickFor(300);
  guest->Do([&](World& w) { EXPECT_NE(summon(w), nullptr) << "the guest's summon"; });
}

// The replay runs the synced clips on the guest's own character (a shake and one push) and
// not the owner's only clip.
TEST_F(ClipCoop, AReplayRunsOnlyTheSyncedMovementClips) {
  for (WorldThread* w : {host.get(), guest.get()}) w->Do(AddMovementSkills);
  guest->TickFor(300);
  host->Do([](World&) { Fire("同步", {}); });
  float fastest = 0;
  bool auraMoved = false, pointMoved = false;
  EXPECT_TRUE(guest->TickUntil([&](World& w) {
    GameObject* me = NetworkManager::GetMinePlayer();
    const engine::Vec3 aura = me->FindChild("View Container/Sprite Aura")->transform().localPosition;
    const engine::Vec3 point = me->FindChild("View Container/Point/Central Point")->transform().localPosition;
    auraMoved = auraMoved || aura.x != 0 || aura.y != 0.9f;
    pointMoved = pointMoved || point.x != 0 || point.y != 1;
    fastest = std::max(fastest, MineVelocityY());
    return auraMoved && Playing(w, "同步").empty();
  }, "the synced shake on the guest"));
  guest->TickFor(200);
  EXPECT_FALSE(pointMoved) << "the owner's only shake stays on the host";
  EXPECT_GT(fastest, 8);
  EXPECT_LT(fastest, 16) << "pushed once";
}

}  // namespace
