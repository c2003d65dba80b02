#pragma once
// Recording skill kinds for the tests: an action, a target selector and a condition, each
// writing what it did into the `Recorder` on the cast's creator.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/read_context.h"
#include "engine/timeline/timeline_service.h"
#include "game/combat/buff_handler.h"
#include "game/combat/combat_types.h"
#include "game/combat/buff_manager.h"
#include "game/combat/damage_info.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/skill_manager.h"

namespace skill_test {

/// A World with only the timelines and the skill registry, loading the records under `root`;
/// `before` runs once the registry is made and before it loads. Keeps the errors logged.
struct SkillWorld {
  std::vector<std::string> errors;
  std::unique_ptr<engine::World> world;

  explicit SkillWorld(const std::filesystem::path& root, const std::function<void(engine::World&)>& before = {}) {
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetsRoot = root, .logToStderr = false});
    world->MakeCurrent();
    world->log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
      if (t == engine::LogType::Error) errors.emplace_back(m);
    });
    game::RegisterCombatTypes(world->registry());
    world->AddService<engine::timeline::TimelineService>(*world);
    world->CreateObject("SkillManager").AddComponent<game::SkillManager>();
    if (before) before(*world);
    world->Tick();
  }
};

/// What the recording kinds did, on the creator of the cast.
class Recorder : public engine::Component {
 public:
  std::vector<std::string> lines;
};

inline void Record(game::TimeLineModel& context, std::string line) {
  if (engine::GameObject* creator = context.creator.Get())
    if (auto* r = creator->TryGet<Recorder>()) r->lines.push_back(std::move(line));
}

inline std::string Names(const game::SkillTargets& targets) {
  std::string out;
  for (const auto& t : targets) {
    if (!out.empty()) out += ",";
    out += t.Get() ? t.Get()->name() : std::string("-");
  }
  return out;
}

/// "Record": writes "<name> <targets>".
struct RecordAction {
  static constexpr game::SkillFamily kFamily = game::SkillFamily::Action;
  struct Settings {
    game::SkillTargetType skillTargetType = game::SkillTargetType::Creator;
    bool isSync = false;
    std::string name;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b) {
      b.Field("name", &Settings::name).Field("label", &Settings::name);
    }
  };
  static void Act(const Settings& s, game::TimeLineModel& context, const game::SkillTargets& targets) {
    Record(context, s.name + " " + Names(targets));
  }
};

/// "Pick": chooses the active objects of the given names as the track targets.
struct PickTarget {
  static constexpr game::SkillFamily kFamily = game::SkillFamily::Target;
  struct Settings {
    std::vector<std::string> pick;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("pick", &Settings::pick); }
  };
  static game::SkillTargets Select(const Settings& s, game::TimeLineModel& context, const game::SkillTargets&) {
    game::SkillTargets out;
    engine::World* world = engine::World::Current();
    for (const auto& name : s.pick)
      if (engine::GameObject* o = world ? world->Find(name) : nullptr) out.push_back(o->handle());
    Record(context, "pick " + Names(out));
    return out;
  }
};

/// "Check": writes "test <name>" and holds when `pass`; spends with "commit <name>".
struct CheckCondition {
  static constexpr game::SkillFamily kFamily = game::SkillFamily::Condition;
  struct Settings {
    game::SkillTargetType skillTargetType = game::SkillTargetType::Creator;
    game::SkillConditionType skillConditionType = game::SkillConditionType::Cancel;
    bool pass = true;
    std::string name;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b) {
      b.Field("pass", &Settings::pass).Field("name", &Settings::name);
    }
  };
  static bool Test(const Settings& s, game::TimeLineModel& context, const game::SkillTargets&) {
    Record(context, "test " + s.name);
    return s.pass;
  }
  static void Commit(const Settings& s, game::TimeLineModel& context, const game::SkillTargets&) {
    Record(context, "commit " + s.name);
  }
};

/// "Fire": fires the skill `id` as an action, as a hit of the caster would.
struct FireSkill {
  static constexpr game::SkillFamily kFamily = game::SkillFamily::Action;
  struct Settings {
    std::string id;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("id", &Settings::id); }
  };
  static void Act(const Settings& s, game::TimeLineModel& context, const game::SkillTargets&) {
    game::DamageInfo hit(context.creator, {});
    if (auto skill = game::SkillManager::GetSkillModelData(s.id)) skill->Apply({}, nullptr, &hit);
  }
};

/// "Buff": adds (or with `remove`, removes) the buff `id` on the caster.
struct BuffAction {
  static constexpr game::SkillFamily kFamily = game::SkillFamily::Action;
  struct Settings {
    std::string id;
    bool remove = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b) {
      b.Field("id", &Settings::id).Field("remove", &Settings::remove);
    }
  };
  static void Act(const Settings& s, game::TimeLineModel& context, const game::SkillTargets&) {
    engine::GameObject* caster = context.creator.Get();
    auto* buffs = caster ? caster->TryGet<game::BuffHandler>() : nullptr;
    if (!buffs) return;
    Record(context, (s.remove ? "remove " : "add ") + s.id);
    if (s.remove) buffs->RemoveBuff(buffs->FindBuff(s.id));
    else buffs->AddBuff(game::BuffInfo(game::BuffManager::GetBuffData(s.id), context.creator, context.creator));
  }
};

/// "Hidden": a condition that only the instant lists may hold.
struct HiddenCondition : CheckCondition {};

inline void AddRecordingKinds(engine::World& world) {
  auto& kinds = game::SkillKinds::Of(world);
  kinds.Add<RecordAction>("Record", {.stemAliases = {"Recrod"}});
  kinds.Add<PickTarget>("Pick");
  kinds.Add<CheckCondition>("Check");
  kinds.Add<HiddenCondition>("Hidden", {.onSkillTrack = false});
  kinds.Add<FireSkill>("Fire");
  kinds.Add<BuffAction>("Buff");
}

/// A skill read from JSON as the registry reads a file, added ahead of the loaded records.
inline std::shared_ptr<const game::SkillModelData> AddSkill(engine::World& world, const nlohmann::ordered_json& json) {
  auto record = std::make_shared<game::SkillModelData>();
  engine::reflect::ReadContext ctx{"test", "", false, {}};
  game::SkillManager::ReadSkillModelData(json, *record, world.registry(),
                                         *engine::timeline::TimelineService::Find(world), game::SkillKinds::Of(world), ctx);
  auto& list = game::SkillManager::Instance()->SkillDatasList;
  list.insert(list.begin(), record);
  return record;
}

/// A skill timeline of one skill track holding `clips` (a JSON array text).
inline std::string SkillTimeline(const std::string& clips, double duration = 1) {
  return R"({"duration": )" + std::to_string(duration) + R"(, "tracks": [{"name": "Skill", "type": "Skill", "clips": )" +
         clips + "}]}";
}

}  // namespace skill_test
