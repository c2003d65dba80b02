/*
 * Starts the buff manager ahead of the skill manager in a world with one skill and two buffs, and
 * checks that a hook entry naming a skill by id ends up as that skill's record, while an unknown
 * id is reported and costs its buff.
 */
#include <gtest/gtest.h>

#include "engine/timeline/timeline_service.h"
#include "game/combat/buff_manager.h"
#include "game/combat/combat_types.h"
#include "game/skills/skill_manager.h"
#include "tests/engine/core/temp_assets.h"

namespace {

// The buff registry is made and started first: its hook lists still find the skills, which load
// on the first lookup.
TEST(SkillModelKind, BuffHookListsNameSkillsWhicheverRegistryStartsFirst) {
  testing_support::TempAssets assets;
  assets.Write("Data/Skill/shot.json", R"({"id": "射击", "skillModelType": "Primary"})");
  assets.Write("Data/Buff/a.json", R"({"id": "Echo", "OnHit": [{"type": "SkillModel", "id": "射击"}]})");
  assets.Write("Data/Buff/b.json", R"({"id": "Lost", "OnKill": [{"type": "SkillModel", "id": "未知"}]})");
  engine::World world(engine::WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
  world.MakeCurrent();
  // Collects error messages only, and listens before either manager exists so that whatever they
  // report while loading is caught.
  std::vector<std::string> errors;
  world.log().AddListener([&](std::string_view m, engine::LogType t, std::string_view) {
    if (t == engine::LogType::Error) errors.emplace_back(m);
  });
  game::RegisterCombatTypes(world.registry());
  world.AddService<engine::timeline::TimelineService>(world);
  world.CreateObject("BuffManager").AddComponent<game::BuffManager>();
  world.CreateObject("SkillManager").AddComponent<game::SkillManager>();
  world.Tick();

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Data/Buff/b.json: OnKill[0]: no SkillModel record has the id '未知'"), std::string::npos)
      << errors[0];
  auto echo = game::BuffManager::GetBuffData("Echo");
  ASSERT_NE(echo, nullptr);
  ASSERT_EQ(echo->OnHit.size(), 1u);
  // The hook entry must equal what the skill manager returns for the id, so both sides lead to one
  // record.
  EXPECT_EQ(echo->OnHit[0], game::SkillManager::GetSkillModelData("射击"));
  // One unresolved entry in OnKill keeps the whole buff out of the registry.
  EXPECT_EQ(game::BuffManager::GetBuffData("Lost"), nullptr);
  EXPECT_EQ(game::SkillManager::Instance()->SkillDatasList.size(), 1u) << "loaded once";
}

}  // namespace
