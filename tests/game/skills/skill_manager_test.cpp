/*
 * Checks how skill records get from JSON files into the skill manager and what its static lookups
 * then return. The loading tests write or reuse asset files, start a world on them, collect the
 * logged errors and read the manager's list and its lookup by id. Two smaller tests need no files:
 * one checks that target lists are handed out as copies, the other compares the reflected fields
 * of a skill record with a fixed list of names.
 */
#include <gtest/gtest.h>

#include "engine/reflect/registry.h"
#include "engine/timeline/timeline_service.h"
#include "game/combat/combat_types.h"
#include "game/skills/skill_manager.h"
#include "game/skills/time_line_model.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"
#include "tests/game/skills/skill_test_support.h"

namespace {

using skill_test::SkillWorld;

// Lasts 0.5 s where the Dash file lasts 0.8 s, so a test can tell by the duration whether a record
// got its inline timeline or the named one.
constexpr const char* kEmptyTimeline = R"({"duration": 0.5, "tracks": [{"name": "Skill", "type": "Skill", "clips": []}]})";

TEST(SkillManager, RecordsLoadInPathOrderAndBadOnesFailAloneNamingFileAndField) {
  testing_support::TempAssets assets;
  assets.Write("TimeLine/Dash.json", R"({"duration": 0.8, "tracks": [{"name": "Skill", "type": "Skill", "clips": []}]})");
  // This record and b.json share an id on purpose. This one gives its slot as the number 3, which
  // must load as Utility, while c.json gives its slot by name.
  assets.Write("Data/Skill/a.json", std::string(R"({"id": "冲刺", "skillModelType": 3, "cooldown": 2, "continuous": 0.25,
      "tags": ["蓄力技能"], "timeLine": )") + kEmptyTimeline + "}");
  assets.Write("Data/Skill/b.json", R"({"id": "冲刺", "skillName": "second", "timeLine": "Dash"})");
  assets.Write("Data/Skill/c.json", R"({"id": "射击", "skillModelType": "Primary", "conditions": [], "skills": []})");
  // Each row is one faulty field, spliced in after a valid id, and the start of the text that must
  // follow the file name in the log. The first and fifth rows check just the path and leave the
  // wording open.
  const struct {
    const char* fields;
    const char* where;
  } bad[] = {
      {R"("skillModelType": "Sideways")", "skillModelType"},
      {R"("skillModelType": 9)", "skillModelType: no member of SkillModelType has the number 9"},
      {R"("timeLine": "Missing")", "timeLine: no timeline 'TimeLine/Missing' loads"},
      {R"("timeLine": 3)", "timeLine: expected a timeline object or the id"},
      {R"("timeLine": {"tracks": [{"name": "T", "type": "Skill", "clips": [{"start": 0, "kind": "Nope"}]}]})",
       "timeLine.tracks[0].clips[0]"},
      {R"("conditions": [{"type": "Ammunition"}])", "conditions[0]: 'Ammunition' is not a kind of condition module"},
      {R"("skills": [{"type": "Dash"}])", "skills[0]: 'Dash' is not a kind of skill module"},
      {R"("skills": [{"kind": "x"}])", "skills[0]: a skill module entry needs a text \"type\""},
      {R"("skills": {})", "skills: expected an array"},
      {R"("speed": 1)", "speed: unknown field"},
  };
  for (std::size_t i = 0; i < std::size(bad); ++i)
    assets.Write("Data/Skill/bad" + std::to_string(i) + ".json",
                 std::string(R"({"id": "Bad)") + std::to_string(i) + "\", " + bad[i].fields + "}");
  // All files must be on disk before this line, since the errors of loading are read straight
  // after it.
  SkillWorld sw(assets.root());

  // Ten bad records give eleven errors: one for each, and one more for the timeline file that the
  // third row names.
  ASSERT_EQ(sw.errors.size(), std::size(bad) + 1) << "the missing timeline file logs once more";
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    const std::string file = "Data/Skill/bad" + std::to_string(i) + ".json: ";
    const bool found = std::any_of(sw.errors.begin(), sw.errors.end(), [&](const std::string& e) {
      return e.find(file + bad[i].where) != std::string::npos;
    });
    EXPECT_TRUE(found) << file << bad[i].where;
  }
  auto* manager = game::SkillManager::Instance();
  // Three entries are a, b and c: the list keeps both records with the shared id, although the
  // lookup by id returns just one of them.
  ASSERT_EQ(manager->SkillDatasList.size(), 3u);
  auto dash = game::SkillManager::GetSkillModelData("冲刺");
  // Files load in path order, so a.json comes before b.json and its record is the one found by id.
  ASSERT_EQ(dash, manager->SkillDatasList[0]) << "the first of two records with one id wins";
  EXPECT_EQ(dash->skillModelType, game::SkillModelType::Utility);
  EXPECT_FLOAT_EQ(dash->cooldown, 2);
  ASSERT_NE(dash->timeLine, nullptr);
  EXPECT_DOUBLE_EQ(dash->timeLine->duration, 0.5);
  // The second record with the id is out of reach of the lookup, so it is taken by its place in
  // the list.
  EXPECT_DOUBLE_EQ(manager->SkillDatasList[1]->timeLine->duration, 0.8) << "a timeline named by its file id";
  auto shot = game::SkillManager::GetSkillModelData("射击");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->skillModelType, game::SkillModelType::Primary);
  // A record without a timeLine field is valid and keeps a null timeline, so code that plays a
  // skill has to allow for that.
  EXPECT_EQ(shot->timeLine, nullptr);
  EXPECT_EQ(game::SkillManager::GetSkillModelData("Bad0"), nullptr);
}

TEST(SkillManager, SkillTargetsAreFreshCopiesOfTheContextsLists) {
  engine::World world(engine::WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  auto a = world.CreateObject("a").handle();
  auto b = world.CreateObject("b").handle();
  game::TimeLineModel context;
  context.creator = a;
  // The creator is in the list too, and after b, so the comparison also shows that the order is
  // kept.
  context.target = {b, a};

  auto targets = game::SkillManager::GetSkillTarget(game::SkillTargetType::Target, context);
  EXPECT_EQ(targets, (std::vector{b, a}));
  targets.clear();
  EXPECT_EQ(context.target.size(), 2u);
  EXPECT_EQ(game::SkillManager::GetSkillTarget(game::SkillTargetType::Creator, context), (std::vector{a}));
  auto track = game::SkillManager::GetSkillTarget(game::SkillTargetType::Track, context);
  EXPECT_TRUE(track.empty());
  context.trackTarget.push_back(b);
  EXPECT_TRUE(track.empty()) << "a list handed out does not follow the context";
  // A number outside the handled target types gives an empty list instead of an error.
  EXPECT_TRUE(game::SkillManager::GetSkillTarget(static_cast<game::SkillTargetType>(7), context).empty());
}

TEST(SkillModelData, EveryFieldIsAMarkedStatFieldInDeclarationOrder) {
  engine::reflect::Registry registry;
  game::RegisterCombatTypes(registry);
  game::SkillModelData::Register(registry);
  std::vector<std::string> names;
  // The comparison is by order as well as by name, so adding, renaming or moving a field of the
  // record means changing this list too.
  for (const auto* f : game::SkillModelData::GetStatsFields(registry)) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "skillName", "description", "icon", "skillModelType", "timeLine",
                                             "cooldown", "continuous", "tags", "conditions", "skills"}));
}

TEST(SkillManager, TheGamesStartUpLoadsTheAuthoredTestSkills) {
  testing_support::TempAssets data;
  std::vector<std::string> errors;
  // The listener holds errors by reference, so errors is declared before the world and outlives
  // it.
  auto world = game_testing::MakeGameWorld(data.root(), [&](engine::World& w) {
    w.log().AddListener([&](std::string_view m, engine::LogType t, std::string_view) {
      if (t == engine::LogType::Error) errors.emplace_back(m);
    });
  });
  world->Tick();
  EXPECT_TRUE(errors.empty()) << errors.front();
  const struct {
    const char* id;
    game::SkillModelType slot;
  } skills[] = {{"测试主攻击", game::SkillModelType::Primary},   {"测试副攻击", game::SkillModelType::Secondary},
                {"测试位移", game::SkillModelType::Utility},     {"测试大招", game::SkillModelType::Special},
                {"测试换弹", game::SkillModelType::ReloadAmmo},  {"测试敌人攻击", game::SkillModelType::Primary}};
  for (const auto& s : skills) {
    auto skill = game::SkillManager::GetSkillModelData(s.id);
    ASSERT_NE(skill, nullptr) << s.id;
    EXPECT_EQ(skill->skillModelType, s.slot) << s.id;
    ASSERT_NE(skill->timeLine, nullptr) << s.id;
    EXPECT_GT(skill->timeLine->duration, 0) << s.id;
    // at(0) throws on a timeline without tracks, so an authored skill whose timeline is empty
    // fails here too.
    EXPECT_EQ(skill->timeLine->tracks.at(0).type->binding, engine::timeline::BindingKind::Object);
  }
}

}  // namespace
