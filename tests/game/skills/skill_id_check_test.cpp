/*
 * Writes skill records with broken ids into a temporary copy of the game's assets, starts a game
 * world on that copy and compares the logged errors with the expected file and field paths.
 * Records must be written before Start, because the world reads the asset root it is given there.
 * A listener collects messages of type Error into a list, and the skill manager's static lookups
 * then show which records were kept. The second test writes nothing and checks that the authored
 * skills load without an error.
 */
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "game/skills/skill_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace {

// A copy of the game's assets with skill records of its own, started as the game starts.
struct IdCheckGame {
  testing_support::TempAssets assets;
  testing_support::TempAssets data;
  std::vector<std::string> errors;
  // Declared last so that it is destroyed first: the log listener inside the world writes to
  // errors through the captured this.
  std::unique_ptr<engine::World> world;

  void Start() {
    world = game_testing::MakeGameWorld(
        data.root(),
        [this](engine::World& w) {
          w.log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
            if (t == engine::LogType::Error) errors.emplace_back(m);
          });
        },
        assets.root());
    world->Tick();
  }
  IdCheckGame() {
    std::filesystem::copy(engine::DefaultAssetsRoot(), assets.root(), std::filesystem::copy_options::recursive);
  }
};

// Puts the given clip text after a fixed Self clip, so the clip under test has index 1 and the
// expected paths read clips[1]. The text may hold several clips separated by commas.
std::string Timeline(const std::string& clip) {
  return R"({"duration": 1, "tracks": [{"name": "Skill", "type": "Skill", "clips": [)"
         R"({"kind": "Self", "start": 0, "duration": 0.1}, )" +
         clip + "]}]}";
}

TEST(SkillIdCheck, ARecordNamingAnUnknownIdIsDroppedAloneNamingFileAndFieldPath) {
  IdCheckGame game;
  const struct {
    const char* fields;
    const char* where;
  } bad[] = {
      {R"("skills": [{"type": "Buff", "buffs": ["力量祝福", "无此增益"]}])", "skills[0].buffs[1]: no buff '无此增益'"},
      {R"("conditions": [{"type": "HasBuff", "buffID": "无此增益"}])", "conditions[0].buffID: no buff '无此增益'"},
      {R"("skills": [{"type": "CastSkillModelSkill", "skillID": "无此技能"}])", "skills[0].skillID: no skill '无此技能'"},
      {"\"timeLine\": CLIP{\"kind\": \"BulletCreate\", \"start\": 0, \"duration\": 0.1, \"bullets\": [\"测试子弹\", \"x\"]}",
       "timeLine.tracks[0].clips[1].bullets[1]: no bullet 'x'"},
      {"\"timeLine\": CLIP{\"kind\": \"AoeCreate\", \"start\": 0, \"duration\": 0.1, \"aoes\": [\"x\"]}",
       "timeLine.tracks[0].clips[1].aoes[0]: no area 'x'"},
      {"\"timeLine\": CLIP{\"kind\": \"ParticleCreate\", \"start\": 0, \"duration\": 0.1, \"particleID\": \"x\"}",
       "timeLine.tracks[0].clips[1].particleID: no particle 'x'"},
      {"\"timeLine\": CLIP{\"kind\": \"SoundCreate\", \"start\": 0, \"duration\": 0.1, \"audioClip\": [\"x\"]}",
       "timeLine.tracks[0].clips[1].audioClip[0]: no sound 'x'"},
  };
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    std::string fields = bad[i].fields;
    // The text before CLIP is kept and everything after its four letters goes through Timeline, so
    // "timeLine": CLIP{...} becomes "timeLine": {"duration": 1, "tracks": ...}. Rows without the
    // marker are used as they are.
    if (auto at = fields.find("CLIP"); at != std::string::npos)
      fields = fields.substr(0, at) + Timeline(fields.substr(at + 4));
    game.assets.Write("Data/Skill/IdCheck/bad" + std::to_string(i) + ".json",
                      R"({"id": "Bad)" + std::to_string(i) + "\", " + fields + "}");
  }
  // Known ids of every registry pass, a buff removal by tag names no buff, and a skill may name
  // one loaded after it.
  game.assets.Write("Data/Skill/IdCheck/good.json", R"({"id": "Good", "conditions": [{"type": "HasBuff", "buffID": "测试叠层"}],
    "skills": [{"type": "Buff", "skillHandleType": "RemoveTag", "buffs": ["no such tag"]},
               {"type": "CastSkillModelSkill", "skillID": "测试主攻击"}],
    "timeLine": )" + Timeline(R"({"kind": "BulletCreate", "start": 0, "duration": 0.1, "bullets": ["测试子弹"]},
      {"kind": "AoeCreate", "start": 0, "duration": 0.1, "aoes": ["测试区域"]},
      {"kind": "ParticleCreate", "start": 0, "duration": 0.1, "particleID": "测试粒子"},
      {"kind": "SoundCreate", "start": 0, "duration": 0.1, "audioClip": ["Mirtu Shot"]})") + "}");
  game.Start();

  // Seven bad records must give exactly seven errors. As the loop below finds a message for each
  // of them, nothing is left over for the good record or the authored ones.
  EXPECT_EQ(game.errors.size(), std::size(bad));
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    // For i = 1 this is "Data/Skill/IdCheck/bad1.json: conditions[0].buffID: no buff '无此增益'". It
    // is searched for as a part of the message, so the log may add text around it.
    const std::string expected = "Data/Skill/IdCheck/bad" + std::to_string(i) + ".json: " + bad[i].where;
    EXPECT_TRUE(std::any_of(game.errors.begin(), game.errors.end(),
                            [&](const std::string& e) { return e.find(expected) != std::string::npos; }))
        << expected;
    EXPECT_EQ(game::SkillManager::GetSkillModelData("Bad" + std::to_string(i)), nullptr) << i;
  }
  EXPECT_NE(game::SkillManager::GetSkillModelData("Good"), nullptr);
  EXPECT_NE(game::SkillManager::GetSkillModelData("测试主攻击"), nullptr);
}

TEST(SkillIdCheck, EveryAuthoredSkillLoads) {
  IdCheckGame game;
  game.Start();
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(game.errors.empty()) << game.errors.front();
  std::size_t files = 0;
  // Counts the .json files under both roots, the comparison adding 0 or 1 per entry. The list must
  // hold one record per file, so a skill file added to either root needs no change here.
  for (const auto& root : {game.assets.root(), testing_support::FixtureAssetsRoot()})
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "Data/Skill"))
      files += e.path().extension() == ".json";
  EXPECT_EQ(game::SkillManager::Instance()->SkillDatasList.size(), files);
}

}  // namespace
