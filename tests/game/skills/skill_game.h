#pragma once
// The game as it starts, offline in the hub, with the recording skill kinds, and a caster of
// its own that records what the kinds did.
#include <memory>

#include <gtest/gtest.h>

#include "game/combat/damage_info.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/time_line_model.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"
#include "tests/game/skills/skill_test_support.h"

namespace skill_test {

struct SkillGame : ::testing::Test {
  testing_support::TempAssets data;
  std::unique_ptr<engine::World> world;
  std::vector<std::string> warnings;

  void SetUp() override {
    world = game_testing::MakeGameWorld(data.root(), [this](engine::World& w) {
      w.log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
        if (t == engine::LogType::Warning || t == engine::LogType::Error) warnings.emplace_back(m);
      });
    });
    AddRecordingKinds(*world);
    game::NetworkManager::StartOfflineMode();
    for (int i = 0; i < 30 && (game::SceneLoadManager::instance()->isLoading() || !game::NetworkManager::GetMinePlayer());
         ++i)
      world->Tick();
    ASSERT_NE(game::NetworkManager::GetMinePlayer(), nullptr);
  }

  /// A caster with a skill handler and a recorder.
  engine::GameObject& Caster(const std::string& name) {
    engine::GameObject& o = world->CreateObject(name);
    o.AddComponent<Recorder>();
    o.AddComponent<game::SkillModelHandler>();
    return o;
  }
  static std::vector<std::string>& Lines(engine::GameObject& caster) { return caster.Get<Recorder>().lines; }

  /// Fires the skill as a hit's action would, with `caster` as the hit's creator.
  static void Fire(const game::SkillModelData& skill, engine::GameObject& caster, const game::SkillTargets& targets = {}) {
    game::DamageInfo hit(caster.handle(), {});
    skill.Apply(targets, nullptr, &hit);
  }

  /// The active skill-timeline objects playing for `caster`.
  std::vector<game::TimeLineModel*> Running(const engine::GameObject& caster) const {
    std::vector<game::TimeLineModel*> out;
    for (auto* o : world->FindGameObjectsWithTag(game::TimeLineModel::kTag))
      if (auto* m = o->TryGet<game::TimeLineModel>(); m && m->creator == caster.handle()) out.push_back(m);
    return out;
  }
};

}  // namespace skill_test
