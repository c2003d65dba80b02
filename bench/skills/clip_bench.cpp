// Speed of the game's own skill clips: the test primary cast from a held button, and a frame in
// which 50 timelines with the Special's circle, record and damage clips all act.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/input/input_service.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/timeline/timeline_player.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/time_line_model.h"
#include "tests/game/core/game_world.h"

namespace {

struct HubGame {
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("clip_bench_" + std::to_string(::getpid()));
  std::unique_ptr<engine::World> world;
  engine::GameObject* hero = nullptr;

  HubGame() {
    std::filesystem::create_directories(data);
    world = game_testing::MakeGameWorld(data);
    game::NetworkManager::StartOfflineMode();
    for (int i = 0; i < 60 && (game::SceneLoadManager::instance()->isLoading() || !game::NetworkManager::GetMinePlayer()); ++i)
      world->Tick();
    hero = game::NetworkManager::GetMinePlayer();
  }
  ~HubGame() {
    world.reset();
    std::filesystem::remove_all(data);
  }
  // A child chain at `path` under `parent`, the way character templates hold their muzzle.
  void Chain(engine::GameObject& parent, const std::string& path) {
    engine::GameObject* at = &parent;
    std::size_t from = 0;
    while (from <= path.size()) {
      const std::size_t slash = std::min(path.find('/', from), path.size());
      auto& child = world->CreateObject(path.substr(from, slash - from));
      child.SetParent(at, false);
      at = &child;
      from = slash + 1;
    }
  }
};

// The hero's primary is the test primary (a bullet from the muzzle toward the reticle and a
// muzzle particle). One iteration: the poll, the cast, a pooled timeline and its time-0 clips.
void BM_CastTestPrimary(benchmark::State& state) {
  HubGame game;
  if (!game.hero) {
    state.SkipWithError("no character");
    return;
  }
  game.Chain(*game.hero, std::string(game::SkillManager::GetGunFirePoint()));
  game.Chain(game.world->CreateObject("@UI"), "FrontSight Canvas/FrontSight");
  auto primary = game::SkillManager::GetSkillModelData("测试主攻击");
  auto& handler = game.hero->Get<game::SkillModelHandler>();
  handler.skillModelInfos.assign(1, game::SkillModelInfo(primary, game.hero->handle()));
  game.world->FindService<engine::input::InputService>()->devices().Inject("<Mouse>/leftButton", 1);
  game.world->Tick();
  for (auto* bullet : game.world->FindObjectsOfType<game::BulletHandler>()) bullet->OnRemove(false);
  benchmark::IterationCount shots = 0;
  for (auto _ : state) {
    handler.castTimer = 0;
    handler.continuousTimer = 0;
    handler.skillModelInfos[0].curStack = 1;
    handler.skillModelInfos[0].continuousTimer = 0;
    handler.Update();
    game::SkillManager::DequeueTimeLineQueue();
    state.PauseTiming();
    // A full magazine for the next shot: the primary spends a round a cast.
    auto& current = game.hero->Get<game::Entity>().groupStats.currentStats;
    current.ammo = std::max(current.ammo, 1.0f);
    // Back to their pools, so every cast takes a warm one.
    for (auto* bullet : game.world->FindObjectsOfType<game::BulletHandler>()) {
      ++shots;
      bullet->OnRemove(false);
    }
    // A frame passes between casts, as in the game: the muzzle flashes, sounds and particles of
    // earlier casts run out and go back to their pools.
    game.world->Tick();
    state.ResumeTiming();
  }
  if (shots != state.iterations()) state.SkipWithError("a cast did not shoot");
}
BENCHMARK(BM_CastTestPrimary)->Unit(benchmark::kMicrosecond);

// 50 timelines of ten clips (a circle over 20 enemies, a damage record, the damage, seven self
// selections), all acting in one frame.
void BM_FiftyTimelinesOfSpecialClips(benchmark::State& state) {
  HubGame game;
  if (!game.hero) {
    state.SkipWithError("no character");
    return;
  }
  engine::World& world = *game.world;
  auto& caster = world.CreateObject("Caster");
  caster.SetPosition({500, 0, 0});
  caster.AddComponent<game::Entity>().groupStats.baseStats.attack = 10;
  for (int i = 0; i < 20; ++i) {
    auto& foe = world.CreateObject("Foe" + std::to_string(i));
    foe.SetTag("Entity");
    foe.SetLayer(9);
    foe.SetPosition({500.0f + static_cast<float>(i % 5) - 2, static_cast<float>(i / 5) - 1.5f, 0});
    foe.AddComponent<engine::physics::BoxCollider2D>().SetSize({0.5f, 0.5f});
    auto& e = foe.AddComponent<game::Entity>();
    e.factionsType = game::FactionsType::Hostile;
    e.groupStats.baseStats.maxHp = 1e9f;
  }
  engine::physics::Physics2D::SyncTransforms();
  world.Tick();
  std::string clips = R"({"kind": "EntitiesNearOrigin", "start": 0, "duration": 0.05, "radius": 4},
    {"kind": "SetDamageInfo", "start": 0, "duration": 0.05, "damageCreateType": "Creator"},
    {"kind": "Damage", "start": 0, "duration": 0.05, "skillTargetType": "Track"})";
  for (int i = 0; i < 7; ++i) clips += R"(, {"kind": "Self", "start": 0, "duration": 0.05})";
  auto record = std::make_shared<game::SkillModelData>();
  engine::reflect::ReadContext ctx{"bench", "", false, {}};
  game::SkillManager::ReadSkillModelData(
      nlohmann::ordered_json::parse(R"({"id": "圆", "timeLine": {"duration": 1, "tracks": [{"name": "Skill", "type": "Skill", "clips": [)" +
                                    clips + "]}]}}"),
      *record, world.registry(), *engine::timeline::TimelineService::Find(world), game::SkillKinds::Of(world), ctx);
  std::vector<game::TimeLineModel*> models;
  for (int i = 0; i < 50; ++i) {
    auto& o = world.CreateObject("TimeLine" + std::to_string(i));
    o.AddComponent<engine::timeline::TimelinePlayer>().SetAsset(record->timeLine);
    auto& model = o.AddComponent<game::TimeLineModel>();
    model.creator = caster.handle();
    model.skillModelData = record;
    models.push_back(&model);
  }
  for (auto _ : state)
    for (auto* m : models) m->Initialize();
  if (models.front()->trackTarget.size() != 1 || !models.front()->damageInfo)
    state.SkipWithError("the clips did not act");
}
BENCHMARK(BM_FiftyTimelinesOfSpecialClips)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
