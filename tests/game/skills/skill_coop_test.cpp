// A skill cast on one client replays on the other, over the real room server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/network_view.h"
#include "game/combat/damage_info.h"
#include "game/combat/entity.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/core/uuid.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/time_line_model.h"
#include "tests/game/combat/two_games.h"
#include "tests/game/skills/skill_test_support.h"

using engine::GameObject;
using engine::World;
using game::NetworkManager;
using game::TimeLineModel;
using game_testing::WorldThread;

namespace {

using Strings = std::vector<std::string>;

// Plays 0.5 s: a clip that acts on every client, then one that acts only on the owner.
const std::string kSkill = R"({"id": "联机", "timeLine": )" +
                           skill_test::SkillTimeline(R"([{"kind": "Record", "start": 0, "duration": 0.05, "isSync": true, "name": "sync"},
    {"kind": "Record", "start": 0.1, "duration": 0.05, "name": "owner"}])", 0.5) + "}";
// Shakes the camera once, at its caster.
const std::string kShake = R"({"id": "震", "timeLine": )" +
                           skill_test::SkillTimeline(R"([{"kind": "CameraImpulse", "start": 0, "duration": 0.05, "force": 1, "time": 0.2}])", 0.3) + "}";
// A timeline of 30 s without clips: its copy stays up while a test works on it, and it records
// nothing by itself.
const std::string kLong = R"({"id": "长", "timeLine": )" + skill_test::SkillTimeline("[]", 30) + "}";

// Runs a host and a guest game and gives the host's character a recorder in both worlds, so each
// side logs what it saw that one character do. Tests reach a world through the lambdas they hand
// to host or guest, and casts start on the host.
struct SkillCoop : combat_test::TwoGames {
  std::unique_ptr<World> MakeWorld(const std::filesystem::path& dataDir) override {
    auto world = game_testing::MakeGameWorld(dataDir);
    // The skills added in Loaded use Record clips, so the kind has to be known to the world before
    // they are parsed.
    skill_test::AddRecordingKinds(*world);
    return world;
  }
  void Loaded(World& world) override {
    // The guest needs these records too: it is told which skill was cast and looks the record up
    // for itself.
    for (const std::string* s : {&kSkill, &kLong, &kShake}) skill_test::AddSkill(world, nlohmann::ordered_json::parse(*s));
  }
  void SetUp() override {
    MeetAndSettle("skills", [](World& w) { return HostsCharacter(w) != nullptr; }, "the host's character, in the hub");
    // A fatal failure inside MeetAndSettle leaves only that function, so SetUp has to stop here
    // itself, before it uses a player that may be missing.
    if (HasFatalFailure()) return;
    hostId = host->Get<std::string>([](World&) { return NetworkManager::GetMinePlayer()->Get<game::UUID>().ID(); });
    for (WorldThread* w : {host.get(), guest.get()})
      w->Do([](World& w) { HostsCharacter(w)->AddComponent<skill_test::Recorder>(); });
  }

  // The host's character: its own on the host, the copy under its identity on the guest.
  static GameObject* HostsCharacter(World&) {
    // The same call works in either world. The master client returns its own player; the guest
    // looks for a player whose UUID is filled in, and gets null until there is one, which is what
    // SetUp waits for.
    if (NetworkManager::IsMasterClient()) return NetworkManager::GetMinePlayer();
    for (GameObject* p : NetworkManager::GetPlayers())
      if (!p->Get<game::UUID>().ID().empty()) return p;
    return nullptr;
  }
  // Returns a copy, so a test can compare the lines after the call into the world is over.
  static Strings Lines(World& w) { return HostsCharacter(w)->Get<skill_test::Recorder>().lines; }
  // The active skill-timeline objects whose creator is the host's character.
  static std::vector<TimeLineModel*> Shown(World& w) {
    std::vector<TimeLineModel*> out;
    for (GameObject* o : w.FindGameObjectsWithTag(TimeLineModel::kTag))
      if (auto* m = o->TryGet<TimeLineModel>(); m && m->creator == HostsCharacter(w)->handle()) out.push_back(m);
    return out;
  }
  // The count runs from the start of the client and is not reset between steps, so an expected
  // value covers the whole test.
  static std::uint64_t ShowsSent(World& w) {
    return game::NetworkServiceOf(w).client().sentTraffic().Call("SyncShowTimeLine").messages;
  }
  // Meant for the host's world: the caster is the player owned by the game it runs in. The skill
  // is applied as the action of a hit that this player created.
  static void HostFires(World&, const std::string& id) {
    GameObject* hero = NetworkManager::GetMinePlayer();
    game::DamageInfo hit(hero->handle(), {});
    game::SkillManager::GetSkillModelData(id)->Apply({}, nullptr, &hit);
  }
  std::string hostId;
};

TEST_F(SkillCoop, ACastReplaysItsSyncedClipsOnceAndHidesAtItsEnd) {
  host->Do([](World& w) { HostFires(w, "联机"); });
  ASSERT_TRUE(guest->TickUntil([](World& w) { return Lines(w).size() == 1; }, "the synced clip on the guest"));
  ASSERT_TRUE(host->TickUntil([](World& w) { return Shown(w).empty(); }, "the host pools at the end"));
  ASSERT_TRUE(guest->TickUntil([](World& w) { return Shown(w).empty(); }, "the guest's copy hidden"));
  // Ticks on after the copy has gone, so that a late second replay would still show up in the
  // exact comparison below.
  guest->TickFor(100);
  EXPECT_EQ(guest->Get<Strings>([](World& w) { return Lines(w); }), (Strings{"sync TestHero(Clone)"}));
  // The second clip has no isSync, so its line belongs on the host alone.
  EXPECT_EQ(host->Get<Strings>([](World& w) { return Lines(w); }),
            (Strings{"sync TestHero(Clone)", "owner TestHero(Clone)"}));
  EXPECT_EQ(host->Get<std::uint64_t>(ShowsSent), 0u) << "a replay hides itself at its end";
}

TEST_F(SkillCoop, AShakeOfASyncedSkillIsFeltOncePerClient) {
  for (WorldThread* w : {host.get(), guest.get()})
    w->Do([](World& w) {
      auto& sinks = game::BroadcastSinks::Of(w);
      // The capture copies the present sink before the assignment replaces it, so the wrapper can
      // log a line and still pass the shake on. Reading the sink inside the body instead would
      // make it call itself.
      sinks.cameraImpulse = [&w, felt = sinks.cameraImpulse](std::int32_t shape, float time, float force, engine::Vec3 v) {
        HostsCharacter(w)->Get<skill_test::Recorder>().lines.push_back("shake");
        if (felt) felt(shape, time, force, v);
      };
    });
  // The shake travels as an event, to the sender too, and a loaded machine may drop one: a cast
  // that some client never felt is made again.
  bool felt = false;
  // Makes up to five casts and waits at most 3 s for each. The lines are cleared before every
  // cast, so a shake felt by one client in a failed attempt does not add to the count of the next.
  for (int attempt = 0; attempt < 5 && !felt; ++attempt) {
    for (WorldThread* w : {host.get(), guest.get()})
      w->Do([](World& world) { HostsCharacter(world)->Get<skill_test::Recorder>().lines.clear(); });
    host->Do([](World& w) { HostFires(w, "震"); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The limit is real time because the event goes through a server. The guest is asked only once
    // the host has a line, and both must have one in the same pass.
    while (!felt && std::chrono::steady_clock::now() < until) {
      const auto feltHere = [](World& w) { return !Lines(w).empty(); };
      felt = host->Get<bool>(feltHere) && guest->Get<bool>(feltHere);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_TRUE(felt) << "the shake on both clients";
  // Gives a repeated shake time to arrive: the lists must hold exactly one line, not at least one.
  host->TickFor(100);
  guest->TickFor(100);
  for (WorldThread* w : {host.get(), guest.get()})
    EXPECT_EQ(w->Get<Strings>([](World& w) { return Lines(w); }), (Strings{"shake"}));
}

TEST_F(SkillCoop, CancelAndInterruptionHideTheCopy) {
  // The character's primary attack, made long: a second primary interrupts the first.
  host->Do([](World&) {
    auto& handler = NetworkManager::GetMinePlayer()->Get<game::SkillModelHandler>();
    // Works on a copy of the record, so that making it a primary does not change the one the skill
    // manager hands out.
    auto longSkill = std::make_shared<game::SkillModelData>(*game::SkillManager::GetSkillModelData("长"));
    longSkill->skillModelType = game::SkillModelType::Primary;
    // Replaces the handler's whole list, leaving the long skill as the one it can cast as a
    // primary.
    handler.skillModelInfos.assign(1, game::SkillModelInfo(longSkill, handler.gameObject().handle()));
    handler.CastSkillModel(game::SkillModelType::Primary);
  });
  ASSERT_TRUE(guest->TickUntil([](World& w) { return Shown(w).size() == 1; }, "the first primary replayed"));
  // One copy is shown both before and after the interruption, so the count cannot tell them apart;
  // the view id can.
  const int firstView = guest->Get<int>([](World& w) { return Shown(w)[0]->gameObject().Get<engine::net::NetworkView>().viewId(); });
  host->Do([](World&) {
    auto& handler = NetworkManager::GetMinePlayer()->Get<game::SkillModelHandler>();
    // Puts back a stack and clears both timers, so the second cast is not held up by what the
    // first one used.
    handler.skillModelInfos[0].curStack = 1;
    handler.skillModelInfos[0].continuousTimer = handler.continuousTimer = 0;
    handler.CastSkillModel(game::SkillModelType::Primary);
  });
  ASSERT_TRUE(guest->TickUntil(
      [firstView](World& w) {
        auto shown = Shown(w);
        return shown.size() == 1 && shown[0]->gameObject().Get<engine::net::NetworkView>().viewId() != firstView;
      },
      "the interrupted primary hidden, the new one shown"));
  host->Do([](World& w) {
    // The interrupted timeline must be gone on the host as well, which makes entry 0 the second
    // cast.
    ASSERT_EQ(Shown(w).size(), 1u);
    Shown(w)[0]->CancelSkillCast(NetworkManager::GetMinePlayer()->handle());
  });
  EXPECT_TRUE(guest->TickUntil([](World& w) { return Shown(w).empty(); }, "the cancelled copy hidden"));
  host->TickFor(10);
  // A cast that runs to its end sends none of these, so the two counted here come from the early
  // endings.
  EXPECT_EQ(host->Get<std::uint64_t>(ShowsSent), 2u) << "one for the interruption, one for the cancel";
}

TEST_F(SkillCoop, TheCopyTakesItsCreatorsActionSpeedFromTheOwnersMessage) {
  host->Do([](World& w) { HostFires(w, "长"); });
  ASSERT_TRUE(guest->TickUntil([](World& w) { return Shown(w).size() == 1; }, "the copy shown"));
  // The owner's value: the guest's copy of the character may not have its stats yet.
  const float speed = host->Get<float>(
      [](World& w) { return HostsCharacter(w)->Get<game::Entity>().groupStats.entityStats.actionSpeed; });
  // Overwrites the copy's speed with a value that is not the owner's. Otherwise the copy might
  // already hold the right speed, and the wait would succeed without any message arriving.
  guest->Do([](World& w) { Shown(w)[0]->actionSpeed = -1; });
  EXPECT_TRUE(guest->TickUntil([speed](World& w) { return Shown(w)[0]->actionSpeed == speed; }, "the owner's update"));
}

// Sends calls that must be refused for two different reasons: from the host, which controls the
// timeline, calls with bad arguments; from the guest, which does not, calls on the host's object.
TEST_F(SkillCoop, ForgedAndMalformedTimelineCallsDoNothing) {
  host->Do([](World& w) { HostFires(w, "长"); });
  ASSERT_TRUE(guest->TickUntil([](World& w) { return Shown(w).size() == 1; }, "the copy shown"));
  // An object of the guest's own that the host does not run.
  guest->Do([](World& w) { w.CreateObject("Gate").AddComponent<game::UUID>().SetID("guest-gate"); });
  // Clears the log so that the count at the end covers only the calls made below.
  guest->log().Clear();
  host->Do([&](World& w) {
    auto& view = Shown(w)[0]->gameObject().Get<engine::net::NetworkView>();
    using engine::net::CallTarget;
    using engine::net::Value;
    // The valid skill reference, used wherever the creator is the bad argument, so each call has a
    // single thing wrong with it.
    const Value known = game::SkillManager::SkillRef("联机");
    ASSERT_TRUE(known.Is<std::int32_t>()) << "a registered skill goes by number";
    // Six bad initialize calls follow: an unknown creator, an unknown skill by name, one by
    // number, a creator the host does not run, a creator id of 300 characters, and a bool in place
    // of the id.
    view.RPC("SyncInitializeTimeLine", CallTarget::Others, Value("no such creator"), known);
    view.RPC("SyncInitializeTimeLine", CallTarget::Others, Value(hostId), Value("未知技能"));
    view.RPC("SyncInitializeTimeLine", CallTarget::Others, Value(hostId), Value(std::int32_t(100000)));
    view.RPC("SyncInitializeTimeLine", CallTarget::Others, Value("guest-gate"), known);
    view.RPC("SyncInitializeTimeLine", CallTarget::Others, Value(std::string(300, 'x')), known);
    view.RPC("SyncInitializeTimeLine", CallTarget::Others, Value(true), known);
    // This call takes a bool, as the guest's call further down shows, and here it gets a string.
    // It is not among the six counted, which are initialize calls.
    view.RPC("SyncShowTimeLine", CallTarget::Others, std::string("x"));
  });
  host->log().Clear();
  guest->Do([](World& w) {
    auto& view = Shown(w)[0]->gameObject().Get<engine::net::NetworkView>();
    // The argument is well formed and would hide the timeline; it has to be refused because of who
    // sends it.
    view.RPC("SyncShowTimeLine", engine::net::CallTarget::Others, false);
    view.RPC("SyncInitializeTimeLine", engine::net::CallTarget::Others, engine::net::Value("x"),
             game::SkillManager::SkillRef("联机"));
  });
  ASSERT_TRUE(host->TickUntil([](World&) { return true; }));
  // Nothing is expected to change, so there is no event to wait for; both sides just tick long
  // enough for the calls to arrive.
  host->TickFor(200);
  guest->TickFor(200);
  EXPECT_EQ(guest->log().CountContaining("SyncInitializeTimeLine on"), 6) << "each dropped with one line";
  // One line for the guest's show call and one for its initialize call.
  EXPECT_EQ(host->log().CountContaining("who does not control it: dropped"), 2);
  guest->Do([](World& w) {
    auto shown = Shown(w);
    ASSERT_EQ(shown.size(), 1u);
    // Had one of the calls with the valid reference been accepted, the copy would now carry 联机,
    // and its synced clip could have left a line.
    EXPECT_EQ(shown[0]->skillModelData->id, "长");
    EXPECT_TRUE(Lines(w).empty());
  });
  host->Do([](World& w) {
    ASSERT_EQ(Shown(w).size(), 1u);
    // Still playing means that the guest's false did not end the owner's cast.
    EXPECT_TRUE(Shown(w)[0]->playableDirector.Get()->isPlaying());
  });
}

}  // namespace
