#pragma once
// The game as it starts, offline in the hub, with the hero at (100, 0) over a floor: skills
// built from clip JSON are fired for a caster and their running context is read back.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/combat/buff_info.h"
#include "game/combat/damage_info.h"
#include "game/core/uuid.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/time_line_model.h"
#include "tests/game/combat/shot_world.h"
#include "tests/game/skills/skill_test_support.h"

namespace skill_test {

struct ClipWorld : combat_test::ShotWorld {
  int skillCount = 0;

  /// A target with an identity, as the game's entities have, so calls can name it.
  game::Entity& Target(const std::string& name, engine::Vec2 at, game::FactionsType faction = game::FactionsType::Hostile) {
    game::Entity& e = ShotWorld::Target(name, at, faction);
    e.gameObject().AddComponent<game::UUID>().SetID("id " + name);
    return e;
  }

  /// A skill of one skill track holding `clips`, with the instant `modules` before it.
  std::shared_ptr<const game::SkillModelData> Skill(const std::string& clips, const std::string& modules = "[]") {
    const std::string id = "clip test " + std::to_string(++skillCount);
    return AddSkill(*world, nlohmann::ordered_json::parse(R"({"id": ")" + id + R"(", "skills": )" + modules +
                                                          R"(, "timeLine": )" + SkillTimeline(clips) + "}"));
  }

  /// Fires the skill as a hit of `caster` would (or as the buff's tick, with `buff`) and
  /// returns the context of the timeline it started (its first frame played), null when none runs.
  game::TimeLineModel* Fire(const game::SkillModelData& skill, engine::GameObject& caster,
                            const game::SkillTargets& targets = {}, const game::BuffInfo* buff = nullptr) {
    if (!caster.TryGet<game::SkillModelHandler>()) caster.AddComponent<game::SkillModelHandler>();
    game::DamageInfo hit(caster.handle(), {});
    skill.Apply(targets, buff, buff ? nullptr : &hit);
    world->Tick();
    game::TimeLineModel* found = nullptr;
    for (auto* o : world->FindGameObjectsWithTag(game::TimeLineModel::kTag))
      if (auto* m = o->TryGet<game::TimeLineModel>(); m && m->creator == caster.handle() && m->skillModelData.get() == &skill)
        found = m;
    return found;
  }

  static std::vector<std::string> Names(const game::SkillTargets& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.Get() ? t.Get()->name() : "-");
    return out;
  }
};

}  // namespace skill_test
