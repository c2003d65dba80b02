// The entity's state sync between two client Worlds on two threads, against the real server.
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/net/network_view.h"
#include "game/combat/combat_types.h"
#include "game/combat/damage_action_batch.h"
#include "game/combat/damage_manager.h"
#include "game/combat/damage_message.h"
#include "game/combat/entity.h"
#include "game/combat/entity_ref.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/combat/recovery_manager.h"
#include "game/combat/summon_handler.h"
#include "game/core/uuid.h"
#include "game/run/coeff_manager.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/ui_manager.h"
#include "game/combat/object_show_batch.h"
#include "game/combat/packed_text.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/server/net_test_support.h"

namespace {

using engine::GameObject;
using engine::World;
using engine::net::CallTarget;
using engine::net::NetworkService;
using engine::net::NetworkView;
using game::Entity;
using roomservice::testing::ClientThread;
using roomservice::testing::ServerThread;

void SetUpCombat(World& world, NetworkService& service) {
  NetworkView::RegisterType(world.registry());
  game::UUID::Register(world.registry());
  service.RegisterRemoteCalls<game::UUID>();
  game::RegisterCombatTypes(world.registry());
  game::RegisterCombatRemoteCalls(service);
  world.CreateObject("UIManager").AddComponent<game::UIManager>();
  combat_test::AddBuffRegistries(world);
  world.CreateObject("ItemManager").AddComponent<game::ItemManager>();
}

Entity* FindEntity(NetworkService& n, std::int32_t viewId) {
  NetworkView* view = n.FindView(viewId);
  return view ? view->gameObject().TryGet<Entity>() : nullptr;
}

struct EntitySync : ::testing::Test {
  testing_support::TempAssets assets;
  ServerThread server;
  std::unique_ptr<ClientThread> alice, bob;
  std::int32_t id = 0;

  void SetUp() override {
    assets.Write("Data/Buff/shown.json", R"({"id": "Shown", "iconPriority": 6, "maxStack": 3, "isForever": true})");
    assets.Write("Data/Item/alpha.json", R"({"id": "Alpha", "buffID": "Shown"})");
    assets.Write("Data/Item/zeta.json", R"({"id": "Zeta"})");
    assets.Write("Entity/Enemy/Synced.json", R"({"name": "Synced", "tag": "Entity", "components": [
        {"type": "NetworkView"}, {"type": "UUID"}, {"type": "BuffHandler"}, {"type": "ModifiedStatsHandler"}, {"type": "ItemHandler"},
        {"type": "Entity", "fields": {"entityName": "Synced", "factionsType": "Hostile",
            "groupStats": {"baseStats": {"maxHp": 80, "attack": 7, "healing": 5}}}}]})");
    // The same enemy placed in a scene, whose view has its id from the scene, not the room.
    assets.Write("Entity/Enemy/Placed.json", R"({"name": "Placed", "tag": "Entity", "components": [
        {"type": "NetworkView", "fields": {"viewId": 900}}, {"type": "BuffHandler"}, {"type": "ModifiedStatsHandler"},
        {"type": "Entity", "fields": {"entityName": "Placed", "factionsType": "Hostile",
            "groupStats": {"baseStats": {"maxHp": 80, "attack": 7, "healing": 5}}}}]})");
    const engine::WorldOptions options{.assetsRoot = assets.root(), .logToStderr = false};
    alice = std::make_unique<ClientThread>("alice", options, SetUpCombat);
    bob = std::make_unique<ClientThread>("bob", options, SetUpCombat);
    alice->ConnectToLobby(server.port());
    bob->ConnectToLobby(server.port());
    alice->Do([](engine::net::NetworkClient& c) {
      auto room = roomservice::testing::GameRoom();
      room.maxPlayers = 3;  // room for a late joiner
      c.CreateRoom("r", room);
    });
    ASSERT_TRUE(alice->WaitFor("joinedRoom:r:actor1:master1"));
    bob->Do([](engine::net::NetworkClient& c) { c.JoinRoom("r", "", {}); });
    ASSERT_TRUE(bob->WaitFor("joinedRoom:r:actor2:master1"));
    alice->DoWorld([&](World&, NetworkService& n) {
      GameObject* o = n.Instantiate("Entity/Enemy/Synced", {2, 0, 0}, 0);
      ASSERT_NE(o, nullptr);
      id = o->Get<NetworkView>().viewId();
    });
    ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
      Entity* e = FindEntity(n, id);
      return e && !e->gameObject().Get<game::UUID>().ID().empty();
    }));
  }
  // On the owner: attack 9, 33 health that does not regenerate, and "Shown" twice.
  static void ChangeOwnersEntity(Entity& e) {
    e.groupStats.baseStats.attack = 9;
    e.groupStats.baseStats.healing = 0;
    e.groupStats.entityStats.healing = 0;  // no regeneration before the next recompute
    e.groupStats.currentStats.hp = 33;
    auto& buffs = e.gameObject().Get<game::BuffHandler>();
    const auto self = e.gameObject().handle();
    buffs.AddBuff(game::BuffInfo(game::BuffManager::GetBuffData("Shown"), self, self));
    buffs.AddBuff(game::BuffInfo(game::BuffManager::GetBuffData("Shown"), self, self));
  }
  // An entity of bob's own, once alice knows its identity.
  void MakeBobsOwn(std::int32_t& view, std::string& uuid) {
    bob->DoWorld([&](World& w, NetworkService& n) {
      w.random().Range(0.0f, 1.0f);  // keeps its identity apart from alice's entity's
      GameObject* o = n.Instantiate("Entity/Enemy/Synced", {-2, 0, 0}, 0);
      ASSERT_NE(o, nullptr);
      view = o->Get<NetworkView>().viewId();
      uuid = o->Get<game::UUID>().ID();
    });
    ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) {
      Entity* e = FindEntity(n, view);
      return e && e->gameObject().Get<game::UUID>().ID() == uuid;
    }));
  }
};

TEST_F(EntitySync, TheOwnersStateArrivesAndRebuildsTheCopy) {
  alice->DoWorld([&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, id);
    ASSERT_TRUE(e && e->IsMine());
    ChangeOwnersEntity(*e);
    e->groupStats.currentStats.money = 12;
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, id);
    return e && e->groupStats.entityStats.attack == 9 && e->groupStats.currentStats.hp == 33 &&
           !e->gameObject().Get<game::BuffHandler>().buffList.empty();
  }));
  // The copy shows the owner's buffs, with the definitions of its own registry.
  bob->DoWorld([&](World&, NetworkService& n) {
    const auto& list = FindEntity(n, id)->gameObject().Get<game::BuffHandler>().buffList;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->buffData, game::BuffManager::GetBuffData("Shown"));
    EXPECT_EQ(list[0]->curStack, 2);
  });
  bob->DoWorld([&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, id);
    EXPECT_FALSE(e->IsMine());
    EXPECT_EQ(e->entityName, "Synced");
    EXPECT_EQ(e->factionsType, game::FactionsType::Hostile);
    EXPECT_EQ(e->groupStats.entityStats.maxHp, 80);
    EXPECT_EQ(e->groupStats.currentStats.money, 12);
    // A state from a client that does not own the entity is ignored by the owner.
    e->gameObject().Get<NetworkView>().RPC(
        "SyncUpdateEntityStats", CallTarget::Others, engine::net::Value("forged"),
        engine::net::ValueMap{{std::string(game::EntityStateSync::FieldKey("hp")), engine::net::Value(1.0f)}},
        engine::net::ValueMap{});
  });
  // Later messages still arrive, and the owner's values stand.
  alice->DoWorld([&](World&, NetworkService& n) { FindEntity(n, id)->groupStats.currentStats.hp = 21; });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp == 21; }));
  alice->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(FindEntity(n, id)->entityName, "Synced");
    EXPECT_EQ(FindEntity(n, id)->groupStats.currentStats.hp, 21);
  });
}

// Deltas go between full states, and a client that joins later still gets everything: its copy
// is complete within 5 s of game time of its joining, though nothing changes on the owner.
TEST_F(EntitySync, ALateJoinersCopyIsCompleteWithinFiveSeconds) {
  alice->DoWorld([&](World&, NetworkService& n) { ChangeOwnersEntity(*FindEntity(n, id)); });
  const auto complete = [&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, id);
    if (!e) return false;
    const auto& list = e->gameObject().Get<game::BuffHandler>().buffList;
    return e->groupStats.entityStats.attack == 9 && e->groupStats.entityStats.maxHp == 80 &&
           e->groupStats.currentStats.hp == 33 && e->factionsType == game::FactionsType::Hostile &&
           list.size() == 1 && list[0]->curStack == 2 && list[0]->buffData == game::BuffManager::GetBuffData("Shown");
  };
  ASSERT_TRUE(bob->WaitWorld(complete));
  // A few quiet messages pass before the third client comes.
  const auto aliceTime = [&] {
    double t = 0;
    alice->DoWorld([&](World& w, NetworkService&) { t = w.time().time; });
    return t;
  };
  const double settled = aliceTime() + 2;
  while (aliceTime() < settled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const engine::WorldOptions options{.assetsRoot = assets.root(), .logToStderr = false};
  ClientThread carol("carol", options, SetUpCombat);
  carol.ConnectToLobby(server.port());
  carol.Do([](engine::net::NetworkClient& c) { c.JoinRoom("r", "", {}); });
  ASSERT_TRUE(carol.WaitFor("joinedRoom:r:actor3:master1"));
  const double joined = aliceTime();
  ASSERT_TRUE(carol.WaitWorld(complete));
  EXPECT_LT(aliceTime() - joined, 5.0);
  carol.DoWorld([&](World&, NetworkService& n) { EXPECT_EQ(FindEntity(n, id)->entityName, "Synced"); });
}

// A client that loads the scene later than the owner has missed the owner's full messages: its
// copy asks for one when it hears the first change and is complete soon after.
TEST_F(EntitySync, ACopyMadeAfterTheFullMessagesAsksForOneAndIsCompleted) {
  const auto aliceTime = [&] {
    double t = 0;
    alice->DoWorld([&](World& w, NetworkService&) { t = w.time().time; });
    return t;
  };
  const auto placed = [](NetworkService& n) { return FindEntity(n, 900); };
  alice->DoWorld([&](World& w, NetworkService& n) {
    w.Instantiate("Entity/Enemy/Placed", {4, 0, 0}, 0);
    ASSERT_NE(placed(n), nullptr);
    ASSERT_TRUE(placed(n)->IsMine());
  });
  // Changed once it has started, which sets it up afresh.
  const double started = aliceTime() + 0.1;
  while (aliceTime() < started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  alice->DoWorld([&](World&, NetworkService& n) { ChangeOwnersEntity(*placed(n)); });
  const double settled = aliceTime() + 2;
  while (aliceTime() < settled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  bob->DoWorld([&](World& w, NetworkService& n) {
    w.Instantiate("Entity/Enemy/Placed", {4, 0, 0}, 0);
    ASSERT_NE(placed(n), nullptr);
    EXPECT_FALSE(placed(n)->IsMine());
  });
  const double loaded = aliceTime();
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    Entity* e = placed(n);
    const auto& list = e->gameObject().Get<game::BuffHandler>().buffList;
    return e->groupStats.entityStats.attack == 9 && e->groupStats.entityStats.maxHp == 80 &&
           e->groupStats.currentStats.hp == 33 && list.size() == 1 && list[0]->curStack == 2;
  }));
  EXPECT_LT(aliceTime() - loaded, 5.0);
}

TEST_F(EntitySync, ParkingHidesTheCopy) {
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp == 80; }));
  alice->DoWorld([&](World&, NetworkService& n) { FindEntity(n, id)->PushEntity(); });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    NetworkView* view = n.FindView(id);
    return view && !view->gameObject().activeSelf();
  }));
  bob->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(n.FindView(id)->gameObject().transform().localScale, (engine::Vec3{0, 0, 0}));
  });
}

// A pool hands a parked enemy out again within the frame it was parked in: its copy must not stay
// hidden (or shrunk to nothing) until some later message.
TEST_F(EntitySync, AnEntityParkedAndTakenAgainInOneFrameIsShownOnTheCopy) {
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp == 80; }));
  bob->DoWorld([&](World&, NetworkService& n) { n.client().ResetTraffic(); });
  alice->DoWorld([&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, id);
    e->PushEntity();
    e->gameObject().SetActive(true);
    e->InitializeEntity();
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    return n.client().receivedTraffic().Call("SyncShowEntity").messages >= 1;
  }));
  bob->DoWorld([&](World&, NetworkService& n) {
    const GameObject& copy = n.FindView(id)->gameObject();
    EXPECT_TRUE(copy.activeSelf());
    EXPECT_EQ(copy.transform().localScale, (engine::Vec3{1, 1, 1}));
  });
}

// Hides and shows of one frame go as one call, and each copy takes its own: hidden, or shown
// where the owner put it (to within the 1/64 unit a place travels in).
TEST_F(EntitySync, AFramesShowsAndHidesGoAsOneCallAndEachCopyTakesItsOwn) {
  std::vector<std::int32_t> views{id};
  alice->DoWorld([&](World&, NetworkService& n) {
    for (int i = 0; i < 2; ++i) views.push_back(n.Instantiate("Entity/Enemy/Synced", {3.0f + i, 0, 0}, 0)->Get<NetworkView>().viewId());
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, views[1]) && FindEntity(n, views[2]); }));
  const engine::Vec3 shownAt{-40.3f, 7.77f, 0.5f};
  alice->DoWorld([&](World& w, NetworkService& n) {
    n.client().ResetTraffic();
    FindEntity(n, views[2])->PushEntity();
    FindEntity(n, views[0])->PushEntity();
    // Parked, then shown again elsewhere within the frame: the copy ends shown there.
    FindEntity(n, views[1])->PushEntity();
    game::ObjectShowBatch::Of(w).QueueEntity(views[1], true, shownAt);
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    return !FindEntity(n, views[0])->gameObject().activeSelf() && !FindEntity(n, views[2])->gameObject().activeSelf();
  }));
  bob->DoWorld([&](World&, NetworkService& n) {
    const GameObject& shown = FindEntity(n, views[1])->gameObject();
    EXPECT_TRUE(shown.activeSelf());
    const engine::Vec3 at = shown.Position();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((&at.x)[i], (&shownAt.x)[i], 1.0f / 128) << i;
  });
  alice->DoWorld([&](World&, NetworkService& n) { EXPECT_EQ(n.client().sentTraffic().Call("SyncShowEntity").messages, 1u); });
}

// A peer's show of an entity it does not own, and the owner's malformed or forged shows, are
// dropped whole with one line each and change nothing.
TEST_F(EntitySync, ForgedAndMalformedShowsAreDroppedWhole) {
  // Shared with the listeners, which live as long as the Worlds.
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> alice, bob;
  };
  const auto lines = std::make_shared<Lines>();
  const auto listen = [lines](std::vector<std::string> Lines::*into) {
    return [lines, into](World& w, NetworkService&) {
      w.log().AddListener([lines, into](std::string_view m, engine::LogType, std::string_view) {
        std::lock_guard lock(lines->mutex);
        ((*lines).*into).emplace_back(m);
      });
    };
  };
  alice->DoWorld(listen(&Lines::alice));
  bob->DoWorld(listen(&Lines::bob));
  const auto count = [lines](std::vector<std::string> Lines::*in, const std::string& part) {
    std::lock_guard lock(lines->mutex);
    const auto& l = (*lines).*in;
    return std::count_if(l.begin(), l.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
  };
  // Numbers as a forged call packs them: `counts` unsigned, then `wholes` signed.
  const auto forged = [](std::initializer_list<std::uint64_t> counts, std::initializer_list<std::int64_t> wholes = {}) {
    game::PackedTextWriter packed;
    for (const auto c : counts) packed.Unsigned(c);
    for (const auto w : wholes) packed.Whole(w);
    return packed.text();
  };
  bob->DoWorld([&](World&, NetworkService& n) { n.FindView(id)->RPC("SyncShowEntity", CallTarget::Others, forged({0, 0})); });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService&) {
    return count(&Lines::alice, "SyncShowEntity dropped: the sender does not control a view it names") == 1;
  }));
  const struct {
    const char* line;
    std::string shows;
  } cases[] = {
      {"SyncShowEntity dropped: a show has flags that name no form", forged({0, 2})},
      {"SyncShowEntity dropped: a show has flags that name no form", forged({0, 4})},
      {"SyncShowEntity dropped: a show has a bad position", forged({0, 1}, {0})},
      {"SyncShowEntity dropped: a show has a bad position", forged({0, 1}, {7000000, 0})},
      {"SyncShowEntity dropped: a show has a bad position", forged({0, 3}, {0, 0})},
      // A good hide, then an entry cut short: neither is taken.
      {"SyncShowEntity dropped: a show has flags that name no form", forged({0, 0, 0})},
      {"SyncShowEntity dropped: an entry names no view id", forged({0, 0, 0x7fffffff, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto before = count(&Lines::bob, c.line);
    alice->DoWorld([&](World&, NetworkService& n) { n.FindView(id)->RPC("SyncShowEntity", CallTarget::Others, c.shows); });
    ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService&) { return count(&Lines::bob, c.line) == before + 1; }));
    bob->DoWorld([&](World&, NetworkService& n) { EXPECT_TRUE(FindEntity(n, id)->gameObject().activeSelf()); });
  }
  // The old long form is refused by the call's argument check.
  alice->DoWorld([&](World&, NetworkService& n) {
    n.FindView(id)->RPC("SyncShowEntity", CallTarget::Others, std::string(), false, engine::Vec3{});
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService&) { return count(&Lines::bob, "dropped remote call SyncShowEntity") == 1; }));
  bob->DoWorld([&](World&, NetworkService& n) { EXPECT_TRUE(FindEntity(n, id)->gameObject().activeSelf()); });
}

TEST_F(EntitySync, AHitOnTheOtherWorldsEntityIsAppliedThereOnceAndOnlyFromTheAttackersOwner) {
  int applied = 0, hooked = 0;
  alice->DoWorld([&](World& w, NetworkService& n) {
    w.CreateObject("DamageManager").AddComponent<game::DamageManager>();
    Entity* e = FindEntity(n, id);
    auto& recorder = e->gameObject().AddComponent<combat_test::HookRecorder>("Synced", nullptr);
    recorder.actions[game::BuffHook::OnBeHurt] = [&applied](game::DamageInfo*) { ++applied; };
    recorder.actions[game::BuffHook::OnHit] = [&hooked](game::DamageInfo*) { ++hooked; };
    e->gameObject().Get<game::BuffHandler>().AddBuff(
        game::BuffInfo(game::BuffManager::GetBuffData(combat_test::kRecorderBuff), e->gameObject().handle(), e->gameObject().handle()));
    e->groupStats.baseStats.healing = 0;
    e->groupStats.entityStats.healing = 0;
  });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp == 80; }));
  // Bob's own attacker, known on alice's side by its identity.
  std::int32_t bobsView = 0;
  std::string bobsId;
  ASSERT_NO_FATAL_FAILURE(MakeBobsOwn(bobsView, bobsId));
  // The copy shows the owner's health only once the first state has arrived.
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp == 80; }));
  bob->DoWorld([&](World& w, NetworkService& n) {
    auto& manager = w.CreateObject("DamageManager").AddComponent<game::DamageManager>();
    Entity* copy = FindEntity(n, id);
    NetworkView& view = copy->gameObject().Get<NetworkView>();
    // A malformed record from a peer is dropped; so is a hit forged in the name of alice's own
    // entity, which bob does not control. The next ones still land.
    const engine::net::ValueArray fifty{0.0f, 0.0f, 50.0f, 0.0f, 0.0f, 1.0f};
    view.RPC("SyncSubmitDamage", CallTarget::Others, engine::net::Value(), fifty, std::int32_t(0x10), std::string("{"));
    view.RPC("SyncSubmitDamage", CallTarget::Others, engine::net::Value(), engine::net::ValueArray{50.0f}, std::int32_t(2),
             std::string());
    view.RPC("SyncSubmitDamage", CallTarget::Others, engine::net::Value(1.5f), fifty, std::int32_t(2), std::string());
    game::DamageInfo forged(copy->gameObject().handle(), copy->gameObject().handle());
    forged.damage = 30;
    forged.damageComputeInfo.emplace();
    manager.OnDamage(forged, false);
    game::DamageInfo hit(n.FindView(bobsView)->gameObject().handle(), copy->gameObject().handle());
    hit.damage = 10;
    hit.damageComputeInfo.emplace();
    manager.OnDamage(hit, false);
    game::DamageInfo orphan({}, copy->gameObject().handle());  // the shooter is already gone
    orphan.damage = 5;
    manager.OnDamage(orphan, false);
    EXPECT_EQ(copy->groupStats.currentStats.hp, 80);  // the copy waits for the owner's state
    // An attacker's hook comes from whoever applied the hit, so it must name a target of the
    // sender's: alice's own entity as target is forged, bob's attacker is not.
    const game::DamageMessage m = game::WriteDamageMessage(hit);
    for (const engine::net::Value& target : {game::EntityRefOf(&copy->gameObject()), engine::net::Value(bobsId)})
      view.RPC("SyncSubmitDamageAction", CallTarget::Others, target, static_cast<std::int32_t>(game::BuffHook::OnHit),
               m.numbers, m.flags, m.color);
  });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp < 80; }));
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp == 65; }));
  alice->DoWorld([&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, id);
    EXPECT_EQ(e->groupStats.currentStats.hp, 65);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(e->entityThreat.lastDamageTarget, n.FindView(bobsView)->gameObject().handle());
  });
}

}  // namespace

namespace {

// The hooks a frame's hits owe an attacker owned elsewhere reach it in one call, each with its
// own hit's numbers and target; a pack that names a target not the sender's, or does not
// unpack, is dropped with one line.
TEST_F(EntitySync, AFramesHooksForAnAttackerElsewhereGoAsOneCall) {
  // Touched on alice's thread only.
  std::vector<std::string> hooks, warnings;
  alice->DoWorld([&](World& w, NetworkService& n) {
    w.log().AddListener([&warnings](std::string_view m, engine::LogType, std::string_view) { warnings.emplace_back(m); });
    Entity* e = FindEntity(n, id);
    auto& recorder = e->gameObject().AddComponent<combat_test::HookRecorder>("Synced", nullptr);
    recorder.actions[game::BuffHook::OnHit] = [&hooks](game::DamageInfo* hit) {
      const GameObject* target = hit->target.Get();
      const auto* view = target ? target->TryGet<NetworkView>() : nullptr;
      hooks.push_back(fmt::format("{} {} {}", hit->damage, hit->position.x, view ? view->viewId() : 0));
    };
    e->gameObject().Get<game::BuffHandler>().AddBuff(
        game::BuffInfo(game::BuffManager::GetBuffData(combat_test::kRecorderBuff), e->gameObject().handle(), e->gameObject().handle()));
  });
  std::int32_t bobsView = 0;
  std::string bobsId;
  ASSERT_NO_FATAL_FAILURE(MakeBobsOwn(bobsView, bobsId));
  alice->DoWorld([&](World&, NetworkService& n) { n.client().ResetTraffic(); });
  bob->DoWorld([&](World& w, NetworkService& n) {
    auto& manager = w.CreateObject("DamageManager").AddComponent<game::DamageManager>();
    GameObject& attacker = n.FindView(id)->gameObject();
    GameObject& target = n.FindView(bobsView)->gameObject();
    game::DamageInfo hit(attacker.handle(), target.handle());
    hit.damageComputeInfo.emplace();
    for (const float damage : {10.0f, 10.0f, 12.5f}) {
      hit.damage = damage;
      hit.position = {damage == 12.5f ? 3.0f : 1.0f, 0, 0};
      manager.OnDamage(hit, false);
    }
  });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService&) { return hooks.size() == 3; }));
  alice->DoWorld([&](World&, NetworkService& n) {
    const std::string on = " " + std::to_string(bobsView);
    EXPECT_EQ(hooks, (std::vector<std::string>{"10 1" + on, "10 1" + on, "12.5 3" + on}));
    EXPECT_EQ(n.client().receivedTraffic().Call("SyncSubmitDamageActions").messages, 1u);
    EXPECT_EQ(n.client().receivedTraffic().Call("SyncSubmitDamageAction").messages, 0u);
  });
  bob->DoWorld([&](World&, NetworkService& n) {
    NetworkView& view = n.FindView(id)->gameObject().Get<NetworkView>();
    game::DamageInfo hit(view.gameObject().handle(), n.FindView(bobsView)->gameObject().handle());
    hit.damage = 7;
    hit.damageComputeInfo = game::DamageComputeInfo{.isOnDamage = true};
    const game::DamageActionBatch::Entry own{engine::net::Value(bobsView), std::int32_t(game::BuffHook::OnHit),
                                              game::WriteDamageMessage(hit)};
    game::DamageActionBatch::Entry forged = own;
    forged.target = engine::net::Value(id);  // alice's own entity: not bob's to speak for
    const std::vector<game::DamageActionBatch::Entry> packs[] = {{forged}, {own, own}};
    for (const auto& pack : packs)
      view.Send("SyncSubmitDamageActions", CallTarget::Others,
                {engine::net::Value(game::DamageActionBatch::Pack(pack, 0, pack.size()))});
    view.Send("SyncSubmitDamageActions", CallTarget::Others, {engine::net::Value(engine::net::ValueArray(9))});
  });
  const auto containing = [&warnings](std::string_view part) {
    return std::count_if(warnings.begin(), warnings.end(), [part](const std::string& w) { return w.find(part) != w.npos; });
  };
  // The malformed pack goes last, and calls arrive in order.
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService&) { return containing("hooks of") == 1; }));
  alice->DoWorld([&](World&, NetworkService&) {
    EXPECT_EQ(hooks.size(), 5u);
    EXPECT_EQ(hooks.back(), "7 0 " + std::to_string(bobsView));
    EXPECT_EQ(containing("the target is not the sender's"), 1);
  });
}

TEST_F(EntitySync, RewardsReachOnlyTheReceiversOwnerAndComeOnlyFromTheGiversOwner) {
  std::int32_t giverView = 0;
  std::string giverId, aliceOwnId;
  ASSERT_NO_FATAL_FAILURE(MakeBobsOwn(giverView, giverId));
  alice->DoWorld([&](World&, NetworkService& n) { aliceOwnId = FindEntity(n, id)->gameObject().Get<game::UUID>().ID(); });
  bob->DoWorld([&](World&, NetworkService& n) {
    NetworkView& view = n.FindView(id)->gameObject().Get<NetworkView>();
    // Paid in the name of an entity bob does not own (by view or identity), of none, or of a
    // reference of no such form: dropped.
    view.RPC("SyncGiveExpOrGold", CallTarget::All, engine::net::Value(id), std::int32_t(2), false, 1000.0f);
    view.RPC("SyncGiveExpOrGold", CallTarget::All, engine::net::Value(aliceOwnId), std::int32_t(2), false, 1000.0f);
    view.RPC("SyncGiveExpOrGold", CallTarget::All, engine::net::Value(), std::int32_t(2), false, 1000.0f);
    view.RPC("SyncGiveExpOrGold", CallTarget::All, engine::net::Value(true), std::int32_t(2), false, 1000.0f);
    view.RPC("SyncGiveExpOrGold", CallTarget::All, engine::net::Value(giverView), std::int32_t(2), false, 12.7f);
    view.RPC("SyncGiveExpOrGold", CallTarget::All, engine::net::Value(giverView), std::int32_t(3), false, 5.0f);
    view.RPC("SyncGiveExpOrGold", CallTarget::All, engine::net::Value(giverId), std::int32_t(4), false, 0.0f);
    view.RPC("SyncGiveExpOrGold", CallTarget::All, engine::net::Value(giverId), std::int32_t(4), false, 3.0f);
    // The run state's call goes the same way.
    game::CoeffManager::GiveExpOrGold(n.FindView(giverView)->gameObject(), view.gameObject(), game::GiveType::Exp, false,
                                      7.0f);
    EXPECT_EQ(FindEntity(n, id)->entityLevel.exp, 0);  // the copy gains nothing
  });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->entityLevel.exp == 19; }));
  alice->DoWorld([&](World&, NetworkService& n) { EXPECT_EQ(FindEntity(n, id)->groupStats.currentStats.money, 3); });
}

}  // namespace

namespace {

// A frame's rewards for another client's entity go as one call per kind and add up there as the
// single rewards would, level-up included; a reward for an entity owned here is paid at once.
TEST_F(EntitySync, AFramesRewardsGoAsOneCallPerKindAndAddUpAsSingleRewards) {
  std::int32_t giverView = 0;
  std::string giverId;
  ASSERT_NO_FATAL_FAILURE(MakeBobsOwn(giverView, giverId));
  alice->DoWorld([&](World&, NetworkService& n) { n.client().ResetTraffic(); });
  bob->DoWorld([&](World& w, NetworkService& n) {
    w.CreateObject("CoeffManager").AddComponent<game::CoeffManager>();
    GameObject& giver = n.FindView(giverView)->gameObject();
    GameObject& target = n.FindView(id)->gameObject();
    using game::GiveType;
    game::CoeffManager::GiveExpOrGold(giver, target, GiveType::Exp, false, 15.0f);
    game::CoeffManager::GiveExpOrGold(giver, target, GiveType::Exp, false, 10.9f);  // 10, as one call pays
    game::CoeffManager::GiveExpOrGold(giver, target, GiveType::Exp, false, -4.0f);  // nothing, as one call pays
    game::CoeffManager::GiveExpOrGold(giver, target, GiveType::Gold, false, 3.0f);
    game::CoeffManager::GiveExpOrGold(giver, target, GiveType::Gold, false, 4.0f);
    game::CoeffManager::GiveExpOrGold(giver, giver, GiveType::Exp, false, 6.0f);
    EXPECT_EQ(FindEntity(n, giverView)->entityLevel.exp, 6);
    EXPECT_EQ(FindEntity(n, id)->entityLevel.exp, 0) << "the copy gains nothing";
  });
  // 25 experience at level 1, which needs 20: level 2 with 5 over, as 15 and then 10 give.
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) {
    const Entity* e = FindEntity(n, id);
    return e->entityLevel.level == 2 && e->groupStats.currentStats.money == 7;
  }));
  alice->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(FindEntity(n, id)->entityLevel.exp, 5);
    EXPECT_EQ(n.client().receivedTraffic().Call("SyncGiveExpOrGold").messages, 2u);
  });
}

TEST_F(EntitySync, AHealOnTheOtherWorldsEntityIsAppliedByItsOwnerOnly) {
  std::int32_t healerId = 0;
  bob->DoWorld([&](World& w, NetworkService& n) {
    // Both Worlds start from one seed: a draw first keeps the healer's identity apart from
    // the one alice made for her entity.
    w.random().Range(0.0f, 1.0f);
    GameObject* o = n.Instantiate("Entity/Enemy/Synced", {-2, 0, 0}, 0);
    ASSERT_NE(o, nullptr);
    healerId = o->Get<NetworkView>().viewId();
  });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, healerId);
    return e && !e->gameObject().Get<game::UUID>().ID().empty();
  }));
  alice->DoWorld([&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, id);
    e->groupStats.baseStats.healing = 0;
    e->groupStats.entityStats.healing = 0;
    e->groupStats.currentStats.hp = 40;
  });
  bob->DoWorld([&](World&, NetworkService& n) {
    Entity* copy = FindEntity(n, id);
    Entity* healer = FindEntity(n, healerId);
    // Healing with an entity that is not the sender's own is refused by the owner.
    game::RecoveryInfo forged(copy->gameObject().handle(), copy->gameObject().handle());
    forged.hpRecovery = 30;
    game::RecoveryManager::OnRecovery(forged);
    // A malformed map is dropped; the heal after it still lands.
    copy->gameObject().Get<NetworkView>().RPC(
        "SyncSubmitRecovery", CallTarget::All, healer->gameObject().Get<game::UUID>().ID(), std::string(),
        engine::net::ValueMap{{"hpRecovery", engine::net::Value(std::string("30"))}}, true);
    game::RecoveryInfo heal(healer->gameObject().handle(), copy->gameObject().handle());
    heal.hpRecovery = 25;
    game::RecoveryManager::OnRecovery(heal);
    EXPECT_EQ(copy->groupStats.currentStats.hp, 80);  // the copy waits for the owner's state
  });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp != 40; }));
  alice->DoWorld([&](World&, NetworkService& n) { EXPECT_EQ(FindEntity(n, id)->groupStats.currentStats.hp, 65); });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, id)->groupStats.currentStats.hp == 65; }));
}

}  // namespace

namespace {

std::deque<std::string> BarLines() { return game::UIManager::instance()->messageHandler->messages; }

TEST_F(EntitySync, MessagesAndTheScoreScreenComeOnlyFromTheViewsOwner) {
  // The other client cannot speak for alice's entity.
  bob->DoWorld([&](World&, NetworkService& n) {
    NetworkView& view = n.FindView(id)->gameObject().Get<NetworkView>();
    view.RPC("SyncSendMessages", CallTarget::All, std::string("forged"));
    view.RPC("SyncDeathMenu", CallTarget::All);
  });
  alice->DoWorld([&](World&, NetworkService& n) {
    NetworkView& view = n.FindView(id)->gameObject().Get<NetworkView>();
    view.RPC("SyncSendMessages", CallTarget::All, std::string("<color=#cc5460>alice倒下了...</color>"));
    view.RPC("SyncDeathMenu", CallTarget::All);
    EXPECT_EQ(BarLines(), (std::deque<std::string>{"<color=#cc5460>alice倒下了...</color>"}));
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService&) { return game::UIManager::GetFinishMenu()->isOpen; }));
  bob->DoWorld([&](World&, NetworkService&) {
    EXPECT_EQ(BarLines(), (std::deque<std::string>{"<color=#cc5460>alice倒下了...</color>"}));
  });
  alice->DoWorld([&](World&, NetworkService&) { EXPECT_TRUE(game::UIManager::GetFinishMenu()->isOpen); });
}

TEST_F(EntitySync, TheItemListArrivesOnTheOtherWorldInTheOwnersOrder) {
  auto give = [&](const char* item, int amount) {
    alice->DoWorld([&](World&, NetworkService& n) {
      GameObject& o = FindEntity(n, id)->gameObject();
      o.Get<game::ItemHandler>().GiveItem(game::ItemInfo(game::ItemManager::GetItemData(item), o.handle()), amount);
    });
  };
  auto copyItems = [&](World&, NetworkService& n) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& item : FindEntity(n, id)->gameObject().Get<game::ItemHandler>().itemList)
      out.emplace_back(item->itemData->id, item->curAmount);
    return out;
  };
  using Items = std::vector<std::pair<std::string, int>>;
  give("Zeta", 1);
  give("Alpha", 2);
  give("Zeta", 3);
  // The map sorts its keys, but the copy keeps the order in which the owner gained the items.
  ASSERT_TRUE(bob->WaitWorld([&](World& w, NetworkService& n) { return copyItems(w, n) == Items{{"Zeta", 4}, {"Alpha", 2}}; }));

  alice->DoWorld([&](World&, NetworkService& n) {
    GameObject& o = FindEntity(n, id)->gameObject();
    auto& items = o.Get<game::ItemHandler>();
    items.TakeItem(*items.FindItem("Zeta"), 4);
  });
  ASSERT_TRUE(bob->WaitWorld([&](World& w, NetworkService& n) { return copyItems(w, n) == Items{{"Alpha", 2}}; }));

  bob->DoWorld([&](World& w, NetworkService& n) {
    auto& items = FindEntity(n, id)->gameObject().Get<game::ItemHandler>();
    const engine::net::ValueMap peer{{"Alpha", engine::net::Value(2.5f)},
                                     {"Nope", engine::net::Value(std::int32_t{3})},
                                     {"Zeta", engine::net::Value(std::int32_t{1000000000})}};
    // Only the view's controller speaks for the entity.
    items.SyncUpdateEntityItem(engine::net::RemoteCallInfo{.sender = 2, .senderControlsView = false}, peer);
    EXPECT_EQ(copyItems(w, n), (Items{{"Alpha", 2}}));
    // Unknown ids and counts that are not whole are skipped; a huge count is cut.
    items.SyncUpdateEntityItem(engine::net::RemoteCallInfo{.sender = 1, .senderControlsView = true}, peer);
    EXPECT_EQ(copyItems(w, n), (Items{{"Zeta", game::ItemHandler::kMaxPeerAmount}}));
  });
  // The owner's list is its own.
  alice->DoWorld([&](World&, NetworkService& n) {
    auto& items = FindEntity(n, id)->gameObject().Get<game::ItemHandler>();
    ASSERT_EQ(items.itemList.size(), 1u);
    EXPECT_EQ(items.itemList[0]->itemData->id, "Alpha");
  });
}

}  // namespace

namespace {

// bob's entity summons on bob; alice owns the enemy (the fixture's) that the summon kills.
TEST_F(EntitySync, ASummonsCreatorReachesTheOtherWorldAndItsKillPaysTheCreator) {
  const std::string networked = R"({"type": "NetworkView"}, {"type": "UUID"}, {"type": "BuffHandler"},
      {"type": "ModifiedStatsHandler"}, )";
  assets.Write("Character/Caller.json", R"({"name": "Caller", "tag": "Entity", "components": [)" + networked +
                                            R"({"type": "Entity", "fields": {"entityName": "Caller",
          "groupStats": {"baseStats": {"maxHp": 200}}}}]})");
  assets.Write("Entity/Summon/Wisp.json", R"({"name": "Wisp", "tag": "Entity", "components": [)" + networked +
                                              R"({"type": "Entity", "fields": {"entityName": "Wisp",
          "groupStats": {"baseStats": {"maxHp": 30}}}}, {"type": "SummonHandler"}]})");
  std::int32_t callerId = 0, wispId = 0;
  bob->DoWorld([&](World& w, NetworkService& n) {
    w.random().Range(0.0f, 1.0f);  // bob's identities apart from alice's (one seed)
    GameObject* caller = n.Instantiate("Character/Caller", {0, 0, 0}, 0);
    ASSERT_NE(caller, nullptr);
    callerId = caller->Get<NetworkView>().viewId();
  });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) {
    Entity* e = FindEntity(n, callerId);
    return e && !e->gameObject().Get<game::UUID>().ID().empty();
  }));
  bob->DoWorld([&](World&, NetworkService& n) {
    GameObject* wisp = n.Instantiate("Entity/Summon/Wisp", {1, 0, 0}, 0);
    ASSERT_NE(wisp, nullptr);
    wispId = wisp->Get<NetworkView>().viewId();
    auto& link = wisp->Get<game::SummonHandler>();
    link.creator = FindEntity(n, callerId)->gameObject().handle();
    link.Initialize();
  });
  auto creatorOnAlice = [&](NetworkService& n) -> GameObject* {
    Entity* wisp = FindEntity(n, wispId);
    return wisp ? wisp->gameObject().Get<game::SummonHandler>().creator.Get() : nullptr;
  };
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) {
    return creatorOnAlice(n) && creatorOnAlice(n) == &FindEntity(n, callerId)->gameObject();
  }));
  alice->DoWorld([&](World& w, NetworkService& n) {
    // The copy's creator is not alice's to change.
    FindEntity(n, wispId)->gameObject().Get<NetworkView>().RPC("SyncSummonCreator", CallTarget::All,
                                                                FindEntity(n, id)->gameObject().Get<game::UUID>().ID());
    EXPECT_EQ(creatorOnAlice(n), &FindEntity(n, callerId)->gameObject());
    w.CreateObject("DamageManager").AddComponent<game::DamageManager>();
    game::CoeffManager::statics().PlayerCount = 2;
    Entity* enemy = FindEntity(n, id);
    enemy->groupStats.baseStats.healing = 0;
    enemy->groupStats.entityStats.healing = 0;
    enemy->groupStats.baseStats.value = 8;
    enemy->groupStats.entityStats.value = 8;
    enemy->groupStats.currentStats.hp = 1;
  });
  bob->DoWorld([&](World& w, NetworkService& n) {
    auto& manager = w.CreateObject("DamageManager").AddComponent<game::DamageManager>();
    game::DamageInfo hit(FindEntity(n, wispId)->gameObject().handle(), FindEntity(n, id)->gameObject().handle());
    hit.damage = 5;
    hit.damageComputeInfo.emplace();
    manager.OnDamage(hit, false);
  });
  // In co-op the killer's half share goes to the creator: 8 x 0.5 of each.
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return FindEntity(n, callerId)->entityLevel.exp == 4; }));
  bob->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(FindEntity(n, callerId)->groupStats.currentStats.money, 4);
    EXPECT_EQ(FindEntity(n, wispId)->entityLevel.exp, 0);
  });
  alice->DoWorld([&](World&, NetworkService& n) { EXPECT_FALSE(FindEntity(n, id)->gameObject().activeSelf()); });
}

}  // namespace
