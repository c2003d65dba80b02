// Speed of the skill system: loading records, a cast from a held button to its first clip, and
// a frame of running skill timelines.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/timeline/timeline_service.h"
#include "game/combat/combat_types.h"
#include "game/combat/record_files.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/time_line_model.h"
#include "tests/game/core/game_world.h"

namespace {

// The cheapest action a clip or a module can hold: it counts its targets.
struct CountAction {
  static constexpr game::SkillFamily kFamily = game::SkillFamily::Action;
  struct Settings {
    game::SkillTargetType skillTargetType = game::SkillTargetType::Creator;
    float amount = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("amount", &Settings::amount); }
  };
  static void Act(const Settings&, game::TimeLineModel& context, const game::SkillTargets& targets) {
    context.accumulation += static_cast<float>(targets.size());
    benchmark::DoNotOptimize(context.accumulation);
  }
};

// A skill of `clips` clips, each 0.1 s long and in play from its start to `last`.
std::string SkillJson(const std::string& id, const std::string& slot, int clips, double clipLength) {
  std::string list;
  for (int i = 0; i < clips; ++i) {
    if (i) list += ", ";
    list += R"({"kind": "Count", "start": )" + std::to_string(i * 0.01) + R"(, "duration": )" + std::to_string(clipLength) +
            R"(, "amount": )" + std::to_string(i) + "}";
  }
  return R"({"id": ")" + id + R"(", "skillModelType": ")" + slot + R"(", "cooldown": 0,
    "conditions": [], "skills": [{"type": "Count", "amount": 1}],
    "timeLine": {"duration": )" + std::to_string(clipLength + clips) + R"(, "tracks": [{"name": "Skill", "type": "Skill", "clips": [)" +
         list + "]}]}}";
}

std::shared_ptr<const game::SkillModelData> AddSkill(engine::World& world, const std::string& text) {
  auto record = std::make_shared<game::SkillModelData>();
  engine::reflect::ReadContext ctx{"bench", "", false, {}};
  game::SkillManager::ReadSkillModelData(nlohmann::ordered_json::parse(text), *record, world.registry(),
                                         *engine::timeline::TimelineService::Find(world), game::SkillKinds::Of(world), ctx);
  auto& list = game::SkillManager::Instance()->SkillDatasList;
  list.insert(list.begin(), record);
  return record;
}

// What a kind's settings need beyond their defaults to load: a charge's stretch lies inside its
// clip, which ends by the stretch's release.
struct KindNeeds {
  const char* stem;
  double duration;
  const char* fields;
};
constexpr KindNeeds kNeeds[] = {{"Accumulation", 0.55, R"(, "clipTime": [0.1, 0.5])"}};

// A generated record: its text and the kinds it names, by where they go.
struct GeneratedSkill {
  std::string id, json;
  std::vector<const game::SkillKind*> clips, conditions, skills;
};

// `count` records of 10 entries each that between them name every kind registered in `world`,
// in turn: a clip at time 0 where the skill track takes the kind, else an entry of the record's
// conditions or skills. Empty when some kind fits none of them.
std::vector<GeneratedSkill> RecordsOfEveryKind(engine::World& world, int count) {
  const auto& all = game::SkillKinds::Of(world).All();
  const auto track = engine::timeline::TimelineService::Find(world)->kinds().FindTrackType(game::SkillManager::kTrackType);
  std::vector<GeneratedSkill> records;
  for (int i = 0; i < count; ++i) {
    GeneratedSkill r;
    r.id = "技能" + std::to_string(i);
    std::string clips, conditions, skills;
    for (int j = 0; j < 10; ++j) {
      const game::SkillKind& kind = *all[(i * 10 + j) % all.size()];
      double duration = 1;
      std::string fields;
      for (const auto& need : kNeeds)
        if (kind.stem == need.stem) duration = need.duration, fields = need.fields;
      auto add = [](std::string& list, const std::string& entry) { list += (list.empty() ? "" : ", ") + entry; };
      if (track && track->Accepts(kind.stem)) {
        add(clips, R"({"kind": ")" + kind.stem + R"(", "start": 0, "duration": )" + std::to_string(duration) + fields + "}");
        r.clips.push_back(&kind);
      } else if (kind.makeConditionModule) {
        add(conditions, R"({"type": ")" + kind.stem + "\"" + fields + "}");
        r.conditions.push_back(&kind);
      } else if (kind.makeSkillModule) {
        add(skills, R"({"type": ")" + kind.stem + "\"" + fields + "}");
        r.skills.push_back(&kind);
      } else {
        return {};
      }
    }
    r.json = R"({"id": ")" + r.id + R"(", "skillModelType": "Secondary", "conditions": [)" + conditions +
             R"(], "skills": [)" + skills + R"(], "timeLine": {"duration": 1, "tracks": [{"name": "Skill", "type": "Skill", "clips": [)" +
             clips + "]}]}}";
    records.push_back(std::move(r));
  }
  return records;
}

// Whether `loaded` holds the clips and modules its record was generated with, in order.
bool LoadedAsGenerated(const game::SkillModelData& loaded, const GeneratedSkill& made, const game::SkillKinds& kinds) {
  const auto& clips = loaded.timeLine->tracks.front().clips;
  if (clips.size() != made.clips.size() || loaded.conditions.size() != made.conditions.size() ||
      loaded.skills.size() != made.skills.size())
    return false;
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (kinds.Find(clips[i].kind->name) != made.clips[i]) return false;
  for (std::size_t i = 0; i < made.conditions.size(); ++i)
    if (loaded.conditions[i]->KindSettingsType() != made.conditions[i]->settingsType) return false;
  for (std::size_t i = 0; i < made.skills.size(); ++i)
    if (loaded.skills[i]->KindSettingsType() != made.skills[i]->settingsType) return false;
  return true;
}

// 100 files that between them use every registered kind, read from disk as the registry reads
// them at start.
void BM_LoadHundredSkillRecords(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / ("skills_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Data" / "Skill");
  {
    engine::World world(engine::WorldOptions{.assetsRoot = root, .logToStderr = false});
    world.MakeCurrent();
    std::vector<std::string> errors;
    world.log().AddListener([&](std::string_view m, engine::LogType t, std::string_view) {
      if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.emplace_back(m);
    });
    game::RegisterCombatTypes(world.registry());
    world.AddService<engine::timeline::TimelineService>(world);
    world.CreateObject("SkillManager").AddComponent<game::SkillManager>();
    auto* timelines = engine::timeline::TimelineService::Find(world);
    const auto& kinds = game::SkillKinds::Of(world);
    const auto records = RecordsOfEveryKind(world, 100);
    for (std::size_t i = 0; i < records.size(); ++i)
      std::ofstream(root / "Data" / "Skill" / ("s" + std::to_string(i) + ".json")) << records[i].json;
    auto load = [&] {
      return game::LoadRecordFiles<game::SkillModelData>(
          world, "Skill", "Skill", [&](const nlohmann::ordered_json& json, game::SkillModelData& r, engine::reflect::ReadContext& ctx) {
            game::SkillManager::ReadSkillModelData(json, r, world.registry(), *timelines, kinds, ctx);
          });
    };
    // Every kind is in what loaded, each record as it was made.
    std::set<const game::SkillKind*> used;
    for (const auto& loaded : load())
      for (const auto& made : records)
        if (made.id == loaded->id && LoadedAsGenerated(*loaded, made, kinds))
          for (const auto* list : {&made.clips, &made.conditions, &made.skills}) used.insert(list->begin(), list->end());
    if (records.size() != 100) {
      state.SkipWithError("a kind is neither a skill-track clip nor a module");
    } else if (!errors.empty()) {
      state.SkipWithError(("the records did not load: " + errors.front()).c_str());
    } else if (used.size() != kinds.All().size()) {
      std::string missing;
      for (const auto& k : kinds.All())
        if (!used.count(k.get())) missing += " " + k->stem;
      state.SkipWithError(("kinds that did not load:" + missing).c_str());
    }
    state.counters["kinds"] = static_cast<double>(kinds.All().size());
    for (auto _ : state) {
      auto loaded = load();
      if (loaded.size() != 100) state.SkipWithError("a record did not load");
      benchmark::DoNotOptimize(loaded);
    }
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadHundredSkillRecords)->Unit(benchmark::kMillisecond);

// The game offline in the hub, the character's primary replaced by a 10-clip skill, the
// primary button held. One iteration: the poll, the cast's module, a pooled timeline (which
// ends the last one) and its first clip acting at time 0.
void BM_CastFromHeldButton(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / ("skills_bench_data_" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  {
    auto world = game_testing::MakeGameWorld(data);
    game::SkillKinds::Of(*world).Add<CountAction>("Count");
    game::NetworkManager::StartOfflineMode();
    for (int i = 0; i < 60 && (game::SceneLoadManager::instance()->isLoading() || !game::NetworkManager::GetMinePlayer()); ++i)
      world->Tick();
    engine::GameObject* hero = game::NetworkManager::GetMinePlayer();
    if (!hero) {
      state.SkipWithError("no character");
      return;
    }
    auto skill = AddSkill(*world, SkillJson("连射", "Primary", 10, 0.1));
    auto& handler = hero->Get<game::SkillModelHandler>();
    handler.skillModelInfos.assign(1, game::SkillModelInfo(skill, hero->handle()));
    world->FindService<engine::input::InputService>()->devices().Inject("<Mouse>/leftButton", 1);
    world->Tick();
    benchmark::IterationCount casts = 0;
    for (auto _ : state) {
      handler.castTimer = 0;
      handler.continuousTimer = 0;
      handler.skillModelInfos[0].curStack = 1;
      handler.Update();
      casts += handler.skillModelInfos[0].curStack == 0;
    }
    if (casts != state.iterations()) state.SkipWithError("a poll did not cast");
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_CastFromHeldButton)->Unit(benchmark::kMicrosecond);

// 50 skill timelines of 10 clips each, all clips in play: one frame advances them all.
void BM_FiftyRunningTimelines(benchmark::State& state) {
  engine::World world(engine::WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  game::RegisterCombatTypes(world.registry());
  auto& timelines = world.AddService<engine::timeline::TimelineService>(world);
  world.CreateObject("SkillManager").AddComponent<game::SkillManager>();
  game::SkillKinds::Of(world).Add<CountAction>("Count");
  world.Tick();
  auto skill = AddSkill(world, SkillJson("常驻", "None", 10, 1e6));
  auto& caster = world.CreateObject("Caster");
  for (int i = 0; i < 50; ++i) {
    auto& o = world.CreateObject("TimeLine" + std::to_string(i));
    auto& player = o.AddComponent<engine::timeline::TimelinePlayer>();
    auto& model = o.AddComponent<game::TimeLineModel>();
    model.creator = caster.handle();
    model.skillModelData = skill;
    player.SetAsset(skill->timeLine);
    model.Initialize();
  }
  world.Tick();
  for (auto _ : state) timelines.Update();
}
BENCHMARK(BM_FiftyRunningTimelines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
