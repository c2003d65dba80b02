/*
 * Checks how skill records are read and how their conditions, modules and timeline clips then run.
 * The Check, Pick and Record kinds write a line to the caster's recorder when they act, so most
 * tests compare an ordered list of lines with the one they expect. Timeline tests add a skill,
 * fire it with the caster as the hit's creator, and tick the world to move the playhead over the
 * clips. The last test does without casters and plays a timeline asset directly, reading the
 * world's log instead.
 */
#include <gtest/gtest.h>

#include "game/combat/combat_types.h"
#include "game/skills/skill_cast.h"
#include "tests/game/skills/skill_game.h"

namespace {

using skill_test::AddSkill;
using skill_test::SkillGame;
using skill_test::SkillTimeline;
using Strings = std::vector<std::string>;

// Loads one good skill next to a table of bad ones, each in its own file, so an error can be
// matched to its row by file name.
TEST(SkillKinds, SkillListsAndTimelinesReadTheRegisteredKindsAndNameTheBadField) {
  testing_support::TempAssets assets;
  // The kind spelled "Recrod", with its label field, is expected to load as well: both entries of
  // the skills list are counted below.
  assets.Write("Data/Skill/good.json", R"({"id": "好", "conditions": [{"type": "Check", "name": "c"}],
      "skills": [{"type": "Recrod", "label": "aliased"}, {"type": "Pick", "pick": ["a"]}],
      "timeLine": )" + SkillTimeline(R"([{"kind": "Record", "start": 0, "isSync": true, "name": "r"}])") + "}");
  // Fields is spliced into a record after its id, and error is the text that must follow the file
  // name in the log. Row 0 becomes bad0.json with the id 坏0, and must log "Data/Skill/bad0.json:
  // conditions[0]: 'Record' is not a kind of condition module".
  const struct {
    std::string fields;
    const char* error;
  } bad[] = {
      {R"("conditions": [{"type": "Record"}])", "conditions[0]: 'Record' is not a kind of condition module"},
      {R"("skills": [{"type": "Check"}])", "skills[0]: 'Check' is not a kind of skill module"},
      {R"("skills": [{"type": "Record", "volume": 1}])", "skills[0].volume: unknown field"},
      {R"("skills": [{"type": "Record", "skillTargetType": "Everyone"}])", "skills[0].skillTargetType"},
      {R"("conditions": [{"type": "Check", "skillConditionType": "Maybe"}])", "conditions[0].skillConditionType"},
      {R"("timeLine": )" + SkillTimeline(R"([{"kind": "Hidden", "start": 0}])"),
       "timeLine.tracks[0].clips[0].kind: a \"Skill\" track does not take \"Hidden\" clips"},
      {R"("timeLine": )" + SkillTimeline(R"([{"kind": "NewPlayableAsset", "start": 0}])"),
       "timeLine.tracks[0].clips[0].kind: a \"Skill\" track does not take \"NewPlayableAsset\" clips"},
      {R"("timeLine": )" + SkillTimeline(R"([{"kind": "Record", "start": 0, "volume": 2}])"),
       "timeLine.tracks[0].clips[0].volume: unknown field"},
  };
  for (std::size_t i = 0; i < std::size(bad); ++i)
    assets.Write("Data/Skill/bad" + std::to_string(i) + ".json",
                 R"({"id": "坏)" + std::to_string(i) + "\", " + bad[i].fields + "}");
  skill_test::SkillWorld sw(assets.root(), skill_test::AddRecordingKinds);
  const auto& errors = sw.errors;

  for (std::size_t i = 0; i < std::size(bad); ++i) {
    const std::string want = "Data/Skill/bad" + std::to_string(i) + ".json: " + bad[i].error;
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(want) != e.npos; }))
        << want;
  }
  // The loop finds an error for every bad file; the equal count adds that no file reports a second
  // one and that good.json reports none.
  EXPECT_EQ(errors.size(), std::size(bad));
  auto good = game::SkillManager::GetSkillModelData("好");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->conditions.size(), 1u);
  EXPECT_EQ(good->skills.size(), 2u);
  // A rejected file leaves no record behind, so the good skill stands alone in the list.
  EXPECT_EQ(game::SkillManager::Instance()->SkillDatasList.size(), 1u);
}

// Conditions are handled in two passes, first testing and then committing, so a skill that cannot
// be cast spends nothing.
TEST_F(SkillGame, InstantModulesTestEveryConditionThenSpendOnlyWhenAllHeld) {
  auto& caster = Caster("Caster");
  world->CreateObject("Foe");
  // The failing condition sits in the middle: the line for "c" shows that testing goes on after a
  // failure, and the missing commit for "a" shows that a condition which passed is not spent
  // early.
  auto skill = AddSkill(*world, nlohmann::ordered_json::parse(R"({"id": "m",
      "conditions": [{"type": "Check", "name": "a"}, {"type": "Check", "name": "b", "pass": false},
                     {"type": "Check", "name": "c"}],
      "skills": [{"type": "Record", "name": "before", "skillTargetType": "Track"}, {"type": "Pick", "pick": ["Foe"]},
                 {"type": "Record", "name": "after", "skillTargetType": "Track"}]})"));
  // A context built by hand with just a creator is enough here, since the recorder is found
  // through the caster.
  game::TimeLineModel context;
  context.creator = caster.handle();
  EXPECT_FALSE(game::TestSkillConditions(*skill, context));
  EXPECT_EQ(Lines(caster), (Strings{"test a", "test b", "test c"})) << "every condition asked, none spent";

  Lines(caster).clear();
  auto held = AddSkill(*world, nlohmann::ordered_json::parse(
                                   R"({"id": "h", "conditions": [{"type": "Check", "name": "a"}, {"type": "Check", "name": "b"}]})"));
  EXPECT_TRUE(game::TestSkillConditions(*held, context));
  // Both tests come before either commit; committing while testing would give "test a", "commit
  // a", "test b".
  EXPECT_EQ(Lines(caster), (Strings{"test a", "test b", "commit a", "commit b"}));

  Lines(caster).clear();
  // Runs the modules of the skill whose conditions have just failed, as this call does not ask
  // them. "before" has no name after it because nothing has been picked yet.
  game::RunSkillModules(*skill, context);
  EXPECT_EQ(Lines(caster), (Strings{"before ", "pick Foe", "after Foe"})) << "a target module makes Track work after it";
}

TEST_F(SkillGame, ClipsActOnceEachAndACancellingConditionStopsTheRest) {
  auto& caster = Caster("Caster");
  // The two failing checks differ in skillConditionType: "soft" has None and lets the timeline go
  // on, while "hard" leaves the field out and its failure cancels the cast.
  auto skill = AddSkill(*world, nlohmann::ordered_json::parse(R"({"id": "t", "timeLine": )" + SkillTimeline(R"([
      {"kind": "Record", "duration": 0.05, "start": 0, "name": "first"},
      {"kind": "Check", "duration": 0.05, "start": 0.1, "name": "soft", "pass": false, "skillConditionType": "None"},
      {"kind": "Record", "duration": 0.05, "start": 0.2, "name": "second"},
      {"kind": "Check", "duration": 0.05, "start": 0.3, "name": "hard", "pass": false},
      {"kind": "Record", "duration": 0.05, "start": 0.4, "name": "third"}])") + "}"));
  Fire(*skill, caster);
  ASSERT_EQ(Running(caster).size(), 1u);
  game::TimeLineModel& model = *Running(caster)[0];
  EXPECT_EQ(Lines(caster), (Strings{"first Caster"})) << "time 0 acts within the cast";
  world->Tick(3);
  // Takes the playhead back over "first" while the cast is still running, so a clip that acted on
  // each pass would log a second time.
  model.playableDirector.Get()->SetTime(0);
  world->Tick(40);
  // "third" is missing because the cast ended at "hard", 0.1 s before its start.
  EXPECT_EQ(Lines(caster), (Strings{"first Caster", "test soft", "second Caster", "test hard"}));
  EXPECT_TRUE(Running(caster).empty()) << "the cancelled timeline is pooled";
}

// Dirties a timeline object in one cast, lets it return to the pool, and checks that the next cast
// sees none of it.
TEST_F(SkillGame, APooledTimelineStartsEachCastFromAFreshContext) {
  auto& caster = Caster("Caster");
  world->CreateObject("Foe");
  auto picks = AddSkill(*world, nlohmann::ordered_json::parse(R"({"id": "p", "timeLine": )" +
                                                                 SkillTimeline(R"([{"kind": "Pick", "start": 0, "pick": ["Foe"]}])", 0.1) + "}"));
  auto reads = AddSkill(*world, nlohmann::ordered_json::parse(
                                    R"({"id": "r", "timeLine": )" +
                                    SkillTimeline(R"([{"kind": "Record", "start": 0.05, "name": "track", "skillTargetType": "Track"}])", 0.1) + "}"));
  // This cast carries a target and a hit, and its clip picks Foe, so the context has something to
  // leak in several fields.
  Fire(*picks, caster, {caster.handle()});
  game::TimeLineModel* first = Running(caster).at(0);
  // Values the cast would not set by itself are put in by hand, for the reset to clear.
  first->accumulation = 0.75f;
  first->buffDamageInfos.emplace_back();
  world->Tick(10);
  ASSERT_TRUE(Running(caster).empty());

  game::BuffInfo buff(nullptr, caster.handle(), caster.handle());
  // The second cast comes from a buff, not a hit: buffInfo must be filled, and a damageInfo could
  // only be left over from the first cast.
  reads->Apply({}, &buff, nullptr);
  ASSERT_EQ(Running(caster).size(), 1u);
  game::TimeLineModel* second = Running(caster)[0];
  // The checks that follow mean something only if the pool really handed the same object out
  // again.
  EXPECT_EQ(second, first) << "the same pooled object";
  EXPECT_TRUE(second->target.empty());
  EXPECT_FALSE(second->damageInfo.has_value());
  EXPECT_TRUE(second->buffInfo.has_value());
  EXPECT_FLOAT_EQ(second->accumulation, 0);
  EXPECT_TRUE(second->buffDamageInfos.empty());
  world->Tick(3);
  // "track " ends without a name, as the new context has no picked target; a stale one would give
  // "track Foe".
  EXPECT_EQ(Lines(caster), (Strings{"pick Foe", "track "}));
}

TEST_F(SkillGame, TwoCastersOfOneSkillKeepTheirOwnLists) {
  auto& a = Caster("A");
  auto& b = Caster("B");
  world->CreateObject("X");
  world->CreateObject("Y");
  auto skill = AddSkill(*world, nlohmann::ordered_json::parse(R"({"id": "two", "timeLine": )" + SkillTimeline(R"([
      {"kind": "Record", "start": 0.1, "name": "hit", "skillTargetType": "Target"}])") + "}"));
  // Both casts are started before any tick, so the two timelines are under way together when their
  // clips act at 0.1 s. Targets kept on the shared skill record would make both casters log the
  // same name.
  Fire(*skill, a, {world->Find("X")->handle()});
  Fire(*skill, b, {world->Find("Y")->handle()});
  world->Tick(10);
  EXPECT_EQ(Lines(a), (Strings{"hit X"}));
  EXPECT_EQ(Lines(b), (Strings{"hit Y"}));
}

// The test clip logs its time and sends its player back to 0 past 2 s, so its timeline loops.
TEST(NewPlayableAsset, LogsItsTimeAndLoopsEveryTwoSeconds) {
  engine::World world(engine::WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  std::vector<std::string> lines;
  world.log().AddListener([&](std::string_view m, engine::LogType, std::string_view) { lines.emplace_back(m); });
  game::RegisterCombatTypes(world.registry());
  auto& timelines = world.AddService<engine::timeline::TimelineService>(world);
  world.CreateObject("SkillManager").AddComponent<game::SkillManager>();
  // The track type has to be registered before Read, which is given these kinds to check the asset
  // against.
  timelines.kinds().AddTrackType({"Test", engine::timeline::BindingKind::Object, {"NewPlayableAsset"}});
  auto asset = engine::timeline::TimelineAsset::Read(
      nlohmann::ordered_json::parse(R"({"tracks": [{"name": "T", "type": "Test",
          "clips": [{"kind": "NewPlayableAsset", "start": 0, "duration": 2.5}]}]})"),
      "test", timelines.kinds(), world.registry());
  auto& player = world.CreateObject("Player").AddComponent<engine::timeline::TimelinePlayer>();
  player.SetAsset(asset);
  player.Play();
  // 150 frames of 0.02 s make 3 s. The clip sends the player back just past 2 s, so about 1 s has
  // been played since; without the jump it would have run out at 2.5 s.
  world.Tick(150);
  EXPECT_TRUE(player.isPlaying()) << "3 s into a 2.5 s timeline";
  EXPECT_LT(player.time(), 1.1);
  ASSERT_FALSE(lines.empty());
  // The long number is 0.02 held as a float and printed as a double; 2.5 is the duration given in
  // the asset.
  EXPECT_EQ(lines.front(), "0.019999999552965164/2.5") << "the first frame: one frame of float game time";
  EXPECT_NE(std::find(lines.begin(), lines.end(), ">2s"), lines.end());
}

}  // namespace
