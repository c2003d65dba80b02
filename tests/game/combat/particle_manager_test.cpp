/*
 * Runs the particle manager in one offline world, from looking up a record, through the event that
 * comes straight back, to the pooled copy that plays and is parked again. The fixture starts the
 * game, adds a record for each movement strategy on one shared template, and keeps the log lines
 * for counting. Tests ask for a particle, tick the world and inspect the handlers whose
 * `particleInfo` is set. Order matters: the copy exists once CreateParticle returns, but its
 * strategy acts only in a later tick. The test of bad records instead reads JSON against assets of
 * its own.
 */
#include "game/combat/particle_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/read_context.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/modified_stats_handler.h"
#include "game/combat/particle_handler.h"
#include "game/combat/pt_auto_destroy_move.h"
#include "game/combat/pt_none_move.h"
#include "game/combat/pt_normal_move.h"
#include "game/combat/pt_trace_auto_destroy_move.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/core/uuid.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vec3;
using engine::World;
using game::ParticleData;
using game::ParticleHandler;
using game::ParticleManager;

constexpr const char* kAuthored = "测试粒子";
constexpr const char* kTemplateKey = "TestParticle";

// The game as it starts, offline in the hub, with a record of each strategy on the authored
// template and every log line kept.
struct Particles : ::testing::Test {
  // Declared before `world`, so it is destroyed after it and the world's data root outlives the
  // world.
  testing_support::TempAssets data;
  std::unique_ptr<World> world;
  std::vector<std::string> lines;

  void SetUp() override {
    world = game_testing::MakeGameWorld(data.root(), [this](World& w) {
      // The message arrives as a view, so its text is copied into a string of its own. Listening
      // begins in the setup callback, which lets lines logged during start-up be kept too.
      w.log().AddListener([this](std::string_view m, engine::LogType, std::string_view) { lines.emplace_back(m); });
    });
    game::NetworkManager::StartOfflineMode();
    // Waits for both the scene load and the player's character, for at most 30 ticks; the
    // assertion below turns a start that never finishes into a failure.
    for (int i = 0; i < 30 && (game::SceneLoadManager::instance()->isLoading() || !game::NetworkManager::GetMinePlayer());
         ++i)
      world->Tick();
    ASSERT_NE(game::NetworkManager::GetMinePlayer(), nullptr);
    // A reference to the manager's own list: records pushed here are the ones that CreateParticle
    // finds by id.
    auto& list = ParticleManager::instance()->ParticleDatasList;
    // Records are built by hand and skip ReadParticleData, so none of its checks on the template
    // or the strategy apply to them.
    const auto add = [&](std::string id, std::shared_ptr<const game::ParticleTween> tween) {
      auto record = std::make_shared<ParticleData>();
      record->id = std::move(id);
      record->prefab = kTemplateKey;
      record->particleTween = std::move(tween);
      list.push_back(record);
    };
    add("normal", std::make_shared<game::PT_NormalMove>());
    add("trace", std::make_shared<game::PT_TraceAutoDestroyMove>());
    add("auto", std::make_shared<game::PT_AutoDestroyMove>());
    add("none", std::make_shared<game::PT_NoneMove>());
    // A record with no strategy: its particle stays where it was sent. It is added last, and the
    // start-up test relies on finding it at the end of the list.
    add("still", nullptr);
  }

  // An entity with an identity, standing still where it is put.
  GameObject& Target(Vec3 at) {
    GameObject& o = world->CreateObject("Target");
    o.SetTag("Entity");
    o.SetPosition(at);
    // This identity is what the event carries for a target. An object without one goes out as no
    // target, as `bare` shows further down.
    o.AddComponent<game::UUID>();
    o.AddComponent<game::BuffHandler>();
    o.AddComponent<game::ModifiedStatsHandler>();
    o.AddComponent<game::Entity>();
    return o;
  }
  // The particles shown here and still playing.
  std::vector<ParticleHandler*> Shown() const {
    std::vector<ParticleHandler*> out;
    for (ParticleHandler* h : world->FindObjectsOfType<ParticleHandler>())
      if (h->particleInfo) out.push_back(h);
    return out;
  }
  // EXPECT_EQ records a failure but does not stop the test, so anything but exactly one particle
  // gives null and callers assert on the result before using it.
  ParticleHandler* Only() const {
    auto shown = Shown();
    EXPECT_EQ(shown.size(), 1u);
    return shown.size() == 1 ? shown.front() : nullptr;
  }
  // The authored particle, made to loop, as a looping template would.
  void Loop(ParticleHandler& handler) { handler.gameObject().Get<engine::particles::ParticleSystem>().settings.loop = true; }
  // Counts log lines, not occurrences: a line that holds the text twice still counts once.
  int Count(const std::string& part) const {
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
};

TEST_F(Particles, TheAuthoredRecordLoadsAtStartUpAndShowsWhereItIsSent) {
  // SetUp adds no record with this id, so finding it shows that the game loaded it from its own
  // data.
  auto authored = ParticleManager::GetParticleData(kAuthored);
  ASSERT_NE(authored, nullptr);
  // The cast gives null for a missing strategy as well as for one of another type, so one check
  // covers both.
  EXPECT_NE(dynamic_cast<const game::PT_NormalMove*>(authored->particleTween.get()), nullptr);
  EXPECT_EQ(ParticleManager::GetParticleDataList().back()->id, "still");
  std::vector<std::string> names;
  for (const auto* f : ParticleData::GetStatsFields(world->registry())) names.push_back(f->name);
  // The comparison includes the order of the fields, not only their names.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "prefab", "particleTween"}));

  // With no target to follow, the normal strategy leaves the particle at the position sent, so (3,
  // 4, 0) must still hold after a tick.
  ParticleManager::CreateParticle(kAuthored, {3, 4, 0}, {});
  world->Tick();
  ParticleHandler* shown = Only();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->gameObject().Position(), (Vec3{3, 4, 0}));
  ASSERT_NE(shown->mainModule(), nullptr);
  EXPECT_GT(shown->particle.Get()->particleCount(), 0);
}

TEST_F(Particles, ABadRecordFailsNamingItsFileAndField) {
  testing_support::TempAssets files;
  // Bare has a handler but no ParticleSystem, which makes it unusable as a template. Good carries
  // its system on a child object, and that is accepted.
  files.Write("Particle/Bare.json", R"({"name": "Bare", "components": [{"type": "ParticleHandler"}]})");
  files.Write("Particle/Good.json", R"({"name": "Good", "components": [{"type": "ParticleHandler"}],
      "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem"}]}]})");
  engine::Assets assets(files.root());
  // "../Particle/Good" leads to a template that exists but is still refused, so `prefab` has to be
  // a plain key. A fault inside the strategy, such as a text for `offset`, is reported under
  // `particleTween`.
  const struct {
    const char* json;
    const char* field;  // null: loads
  } cases[] = {
      {R"({"id": "a", "prefab": "Missing"})", "prefab"},
      {R"({"id": "a", "prefab": "../Particle/Good"})", "prefab"},
      {R"({"id": "a", "prefab": "Bare"})", "prefab"},
      {R"({"id": "a", "prefab": "Good", "particleTween": {"type": "PT_NoSuchMove"}})", "particleTween"},
      {R"({"id": "a", "prefab": "Good", "particleTween": {"type": "PT_NormalMove", "offset": "up"}})", "particleTween"},
      {R"({"id": "a", "prefab": "Good", "particleTween": {"type": "PT_TraceAutoDestroyMove", "offset": [1, 2, 3]}})",
       nullptr},
      {R"({"id": "a", "prefab": "Good"})", nullptr},
  };
  for (const auto& c : cases) {
    ParticleData record;
    // The context supplies the file name that the error text must repeat; no such file is read
    // here.
    engine::reflect::ReadContext ctx{"Data/Particle/Bad.json", "", false, {}};
    try {
      ParticleManager::ReadParticleData(nlohmann::ordered_json::parse(c.json), record, world->registry(), assets,
                                        world->layers(), ctx);
      // Reached only when nothing was thrown, which is right only for the cases whose `field` is
      // null.
      EXPECT_EQ(c.field, nullptr) << c.json << " loaded";
    } catch (const engine::AssetError& e) {
      const std::string what = e.what();
      // Has to stop the test here: the search below would otherwise be given a null `field`.
      ASSERT_NE(c.field, nullptr) << what;
      EXPECT_NE(what.find("Data/Particle/Bad.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
  }
}

// Each strategy with a target that stays, one deactivated after the particle is shown, and
// one that is gone when the particle is asked for (which sends no identity).
TEST_F(Particles, EachStrategyFollowsStaysOrReturnsByItsTarget) {
  enum class TargetIs { Active, Deactivated, Gone };
  const struct {
    const char* id;
    TargetIs target;
    bool shown;    // after the step that follows
    Vec3 at;       // where, with the target at (3, 4) and the particle sent to (10, 10)
    bool follows;  // keeps up with the target when it moves
  } cases[] = {
      {"normal", TargetIs::Active, true, {3, 4.5f, 0}, true},
      {"normal", TargetIs::Deactivated, true, {3, 4.5f, 0}, false},
      {"normal", TargetIs::Gone, true, {10, 10, 0}, false},
      {"trace", TargetIs::Active, true, {3, 4, 0}, true},
      {"trace", TargetIs::Deactivated, false, {}, false},
      {"trace", TargetIs::Gone, false, {}, false},
      {"auto", TargetIs::Active, true, {10, 10, 0}, false},
      {"auto", TargetIs::Deactivated, false, {}, false},
      {"auto", TargetIs::Gone, false, {}, false},
      {"none", TargetIs::Active, true, {10, 10, 0}, false},
      {"none", TargetIs::Deactivated, true, {10, 10, 0}, false},
      {"still", TargetIs::Active, true, {10, 10, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(int(c.target)));
    GameObject& target = Target({3, 4, 0});
    // The reference is no use once the target is destroyed, so the clean-up at the end of the loop
    // goes through this handle, which can be asked whether the object still exists.
    const Handle<GameObject> kept = target.handle();
    world->Tick();
    // No tick runs before the next call, so the target is only pending destruction and can still
    // give its handle.
    if (c.target == TargetIs::Gone) world->Destroy(target);
    // Offline, the event comes back at once: the copy is placed before any step has run.
    ParticleManager::CreateParticle(c.id, {10, 10, 0}, target.handle());
    // Also shows that the case before left no particle playing, which makes front() the new one.
    ASSERT_EQ(Shown().size(), 1u);
    ParticleHandler* shown = Shown().front();
    EXPECT_EQ(shown->gameObject().Position(), (Vec3{10, 10, 0}));
    EXPECT_EQ(shown->particleInfo->particleMovement.followingTarget.IsNull(), c.target == TargetIs::Gone);
    // Switched off only after the particle has taken hold of it, so the strategy meets an inactive
    // target in its first step instead of none at all.
    if (c.target == TargetIs::Deactivated) target.SetActive(false);
    world->Tick();
    // A returned particle is parked inactive and not destroyed, so `shown` can still be read.
    EXPECT_EQ(shown->gameObject().activeSelf(), c.shown);
    if (c.shown) {
      EXPECT_EQ(shown->gameObject().Position(), c.at);
      if (c.target == TargetIs::Active) target.SetPosition({-2, 1, 0});
      world->Tick();
      // The target went from (3, 4) to (-2, 1), a change of (-5, -3). A normal particle at (3,
      // 4.5) must therefore be at (-2, 1.5), while one that does not follow keeps its place.
      EXPECT_EQ(shown->gameObject().Position(), (c.follows ? c.at + Vec3(-5, -3, 0) : c.at));
    }
    // Particles that keep playing are put back by hand, or the next case would count two.
    if (shown->gameObject().activeSelf()) game::NetworkManager::PushObject(shown->gameObject());
    // A target already gone gives null here, and one still pending is not destroyed a second time.
    if (GameObject* t = kept.Get(); t && !t->isDestroyPending()) world->Destroy(*t);
    world->Tick();
  }
}

// A target that is gone, being destroyed or without an identity goes out as no target at all.
TEST_F(Particles, ATargetThatIsGoneSendsAnEmptyIdentity) {
  auto& onEvent = game::NetworkServiceOf(*world).callbacks().onEvent;
  std::vector<std::string> sent;
  // `forward` takes a copy of the old callback before the assignment replaces it. Passing each
  // event on keeps the game's own handling in place while the test listens.
  onEvent = [&sent, forward = onEvent](std::uint8_t code, const engine::net::Value& payload, std::int32_t sender) {
    if (code == game::NetworkManager::Event_CreateParticle)
      if (const auto* items = payload.TryGet<engine::net::ValueArray>(); items && items->size() == 3)
        if (const auto* id = (*items)[1].TryGet<std::string>()) sent.push_back(*id);
    forward(code, payload, sender);
  };
  GameObject& dying = Target({0, 0, 0});
  GameObject& destroyed = Target({0, 0, 0});
  // Taken while the object is alive, because the reference must not be used after the tick that
  // removes it.
  const Handle<GameObject> destroyedHandle = destroyed.handle();
  GameObject& bare = world->CreateObject("No identity");
  world->Tick();
  world->Destroy(destroyed);
  world->Tick();
  // Destroyed after the last tick, so `dying` is still pending when it is passed on, whereas
  // `destroyed` has already been removed.
  world->Destroy(dying);
  ParticleManager::CreateParticle("normal", {}, dying.handle());
  ParticleManager::CreateParticle("normal", {}, destroyedHandle);
  ParticleManager::CreateParticle("normal", {}, bare.handle());
  ParticleManager::CreateParticle("normal", {}, {});
  // Four entries also prove that each call still sent its event; losing the target does not cancel
  // the particle.
  EXPECT_EQ(sent, (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(Particles, AStoppedParticleGoesBackToItsPoolAndIsTakenAgain) {
  ParticleManager::CreateParticle(kAuthored, {}, {});
  world->Tick();
  ParticleHandler* first = Only();
  ASSERT_NE(first, nullptr);
  const Handle<GameObject> copy = first->gameObject().handle();
  auto* pool = &game::NetworkManager::instance()->objectPool;
  // The authored burst is over well within 2 s.
  for (int i = 0; i < 100 && copy.Get()->activeSelf(); ++i) world->Tick();
  EXPECT_FALSE(copy.Get()->activeSelf());
  // The pool is keyed by template, not by record id, so records that share a template also share
  // its parked copies.
  EXPECT_EQ(pool->QueuedCount(kTemplateKey), 1u);
  ParticleManager::CreateParticle(kAuthored, {1, 1, 0}, {});
  world->Tick();
  ParticleHandler* again = Only();
  ASSERT_NE(again, nullptr);
  // An equal handle means the very same object was taken again, not a new one made from the
  // template.
  EXPECT_EQ(again->gameObject().handle(), copy);
  EXPECT_EQ(pool->QueuedCount(kTemplateKey), 0u);
}

TEST_F(Particles, AnUnknownOrEmptyIdShowsNothingWithOneLine) {
  ParticleManager::CreateParticle("no such particle", {}, {});
  ParticleManager::CreateParticle("", {}, {});
  world->Tick();
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Count("no particle record \"no such particle\""), 1);
  // This shorter text would also match a line about the empty id, so a count of 1 shows that the
  // empty id logged no such line.
  EXPECT_EQ(Count("no particle record"), 1);
}

// Looping particles that follow nothing gone would otherwise play on in every later scene.
TEST_F(Particles, ASceneArrivalStopsAndParksEveryParticleStillPlaying) {
  GameObject& target = Target({0, 0, 0});
  world->Tick();
  ParticleManager::CreateParticle("normal", {}, target.handle());
  ParticleManager::CreateParticle("none", {}, {});
  world->Tick();
  ASSERT_EQ(Shown().size(), 2u);
  std::vector<Handle<GameObject>> copies;
  for (ParticleHandler* h : Shown()) {
    // Looping is set on these two copies after they are shown, not on the template.
    Loop(*h);
    copies.push_back(h->gameObject().handle());
  }
  world->Tick(100);
  // Guards the rest of the test: had the particles ended by themselves, their absence after the
  // scene change would prove nothing.
  ASSERT_EQ(Shown().size(), 2u) << "looping particles play on by themselves";
  game::SceneLoadManager::OnLoadScene(game::SceneLoadManager::GetSceneData("LevelScene"), false);
  ASSERT_TRUE(game_testing::SettleScenes(*world));
  EXPECT_TRUE(Shown().empty());
  // Either outcome is accepted, a copy destroyed with its scene or one left inactive.
  for (auto h : copies) EXPECT_TRUE(!h.Get() || !h.Get()->activeSelf());
  // The next particle is shown as ever.
  ParticleManager::CreateParticle(kAuthored, {}, {});
  world->Tick();
  EXPECT_EQ(Shown().size(), 1u);
}

}  // namespace
