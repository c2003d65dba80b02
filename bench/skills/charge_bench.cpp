// Speed of the clips that act in every frame (charges looping, paced timelines, stopped bodies)
// and of the test primary's cast with its ammunition and a chance condition.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/input/input_service.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/timeline/timeline_player.h"
#include "engine/timeline/timeline_service.h"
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

struct Hub {
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("charge_bench_" + std::to_string(::getpid()));
  std::unique_ptr<engine::World> world;
  engine::GameObject* hero = nullptr;

  Hub() {
    std::filesystem::create_directories(data);
    world = game_testing::MakeGameWorld(data);
    hero = game_testing::StartInHub(*world);
    if (hero) world->Tick();
  }
  ~Hub() {
    world.reset();
    std::filesystem::remove_all(data);
  }

  std::shared_ptr<const game::SkillModelData> Skill(const std::string& text) {
    auto record = std::make_shared<game::SkillModelData>();
    engine::reflect::ReadContext ctx{"bench", "", false, {}};
    game::SkillManager::ReadSkillModelData(nlohmann::ordered_json::parse(text), *record, world->registry(),
                                           *engine::timeline::TimelineService::Find(*world),
                                           game::SkillKinds::Of(*world), ctx);
    auto& list = game::SkillManager::Instance()->SkillDatasList;
    list.insert(list.begin(), record);
    return record;
  }
};

// A long timeline of `first` and nine self selections that act once.
std::string TenClips(const std::string& id, const std::string& first) {
  std::string clips = first;
  for (int i = 0; i < 9; ++i) clips += R"(, {"kind": "Self", "start": 0, "duration": 1e6})";
  return R"({"id": ")" + id + R"(", "timeLine": {"duration": 1e6, "tracks": [{"name": "Skill", "type": "Skill", "clips": [)" +
         clips + "]}]}}";
}

// 50 timelines of ten clips in one frame: 10 charges of the character looping with its bar
// shown (modifier restarted and cooldown held every frame), 10 paced at action speed 0.5, 10
// dashing a body (velocity, gravity and facing every frame) and 20 stopping their caster's body
// every frame.
void BM_FiftyTimelinesWithPerFrameClips(benchmark::State& state) {
  Hub hub;
  if (!hub.hero) {
    state.SkipWithError("no character");
    return;
  }
  engine::World& world = *hub.world;
  auto charge = hub.Skill(TenClips("蓄力", R"({"kind": "Accumulation", "start": 0, "duration": 0.55,
      "clipTime": [0.1, 0.5], "keyTime": 1e9, "isDisplayBar": true, "color": [1, 1, 1, 1]})"));
  auto paced = hub.Skill(TenClips("慢放", R"({"kind": "ActionSpeed", "start": 0, "duration": 1e6})"));
  auto stop = hub.Skill(TenClips("定身", R"({"kind": "StopMove", "start": 0, "duration": 1e6})"));
  auto dash = hub.Skill(TenClips("冲刺", R"({"kind": "Dash", "start": 0, "duration": 1e6, "dashSpeed": 10})"));
  auto& walker = world.CreateObject("Walker");
  walker.AddComponent<engine::physics::Rigidbody2D>();
  auto& runner = world.CreateObject("Runner");
  auto& runnerBody = runner.AddComponent<engine::physics::Rigidbody2D>();
  std::vector<game::TimeLineModel*> models;
  for (int i = 0; i < 50; ++i) {
    auto& o = world.CreateObject("TimeLine" + std::to_string(i));
    auto& player = o.AddComponent<engine::timeline::TimelinePlayer>();
    auto& model = o.AddComponent<game::TimeLineModel>();
    const auto& skill = i < 10 ? charge : i < 20 ? paced : i < 30 ? dash : stop;
    model.creator = i < 10 ? hub.hero->handle() : i >= 20 && i < 30 ? runner.handle() : walker.handle();
    model.skillModelData = skill;
    model.skillCastType = i < 10 ? game::SkillModelType::Secondary : game::SkillModelType::None;
    player.SetAsset(skill->timeLine);
    model.Initialize();
    model.actionSpeed = 0.5f;
    models.push_back(&model);
  }
  world.Tick();
  auto& timelines = *engine::timeline::TimelineService::Find(world);
  for (auto _ : state) timelines.Update();
  for (auto* m : models)
    if (!m->playableDirector.Get() || !m->playableDirector.Get()->isPlaying()) state.SkipWithError("a timeline ended");
  if (models.front()->accumulation <= 0) state.SkipWithError("the charge did not run");
  if (std::abs(runnerBody.velocity().x) != 10 || runnerBody.gravityScale != 0) state.SkipWithError("the dash did not run");
}
BENCHMARK(BM_FiftyTimelinesWithPerFrameClips)->Unit(benchmark::kMicrosecond);

// The character's test primary with a chance condition added, cast from the held button: the
// poll, the ammunition and chance tests, the round spent, a pooled timeline and its time-0
// clips (a bullet among them, returned to its pool outside the timing).
void BM_CastPrimaryWithAmmoAndChance(benchmark::State& state) {
  constexpr int kSettleFrames = 60;
  Hub hub;
  if (!hub.hero) {
    state.SkipWithError("no character");
    return;
  }
  auto primary = game::SkillManager::GetSkillModelData("测试主攻击");
  nlohmann::ordered_json text = nlohmann::ordered_json::parse(R"({"id": "测试主攻击 几率",
      "skillModelType": "Primary", "cooldown": 0, "continuous": 0.3,
      "conditions": [{"type": "Ammo", "hasAmmo": 1, "takeAmmo": 1}, {"type": "Chance", "expression": "100"}]})");
  auto skill = hub.Skill(text.dump());
  auto record = std::make_shared<game::SkillModelData>(*skill);
  record->timeLine = primary->timeLine;
  auto& handler = hub.hero->Get<game::SkillModelHandler>();
  handler.skillModelInfos.assign(1, game::SkillModelInfo(record, hub.hero->handle()));
  auto& entity = hub.hero->Get<game::Entity>();
  hub.world->FindService<engine::input::InputService>()->devices().Inject("<Mouse>/leftButton", 1);
  hub.world->Tick();
  benchmark::IterationCount casts = 0;
  for (auto _ : state) {
    entity.groupStats.currentStats.ammo = 10;
    handler.castTimer = 0;
    handler.continuousTimer = 0;
    handler.skillModelInfos[0].curStack = 1;
    handler.skillModelInfos[0].continuousTimer = 0;
    handler.Update();
    casts += entity.groupStats.currentStats.ammo == 9;
    game::SkillManager::DequeueTimeLineQueue();
    state.PauseTiming();
    // The shot's bullet, particle, effect and sound end and go back to their pools, so every
    // cast takes warm ones and the World does not grow.
    for (auto* bullet : hub.world->FindObjectsOfType<game::BulletHandler>()) bullet->OnRemove(false);
    hub.world->Tick(kSettleFrames);
    state.ResumeTiming();
  }
  if (casts != state.iterations()) state.SkipWithError("a poll did not cast");
}
BENCHMARK(BM_CastPrimaryWithAmmoAndChance)->Unit(benchmark::kMicrosecond);

}  // namespace
