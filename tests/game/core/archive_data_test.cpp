/*
 * Checks how a player profile becomes YAML text and is read back, and how the manager keeps that
 * text in data.yml. The plain tests call the conversion and the name rule directly, without a
 * World; the fixture tests run a started manager on a temporary folder and look at its results,
 * its log and the file. Creating, loading and saving are separate steps there: creating only
 * writes the file, a load brings the profile into memory, and a save needs a loaded profile. A
 * second Start builds a new World on the same folder, so what it then loads came from the file.
 */
#include <gtest/gtest.h>

#include "game/core/archive_data.h"
#include "tests/game/core/archive_fixture.h"

using game::ArchiveData;
using game::ArchiveLoad;
using game::ArchiveManager;
using testing_support::ArchiveFixture;

namespace {

// Puts Chinese text both in lists and in map keys, where an encoding or quoting slip would show.
// One test searches the written text for "point: 1234", so a different point here breaks that test
// too.
ArchiveData ChineseProfile() {
  ArchiveData d;
  d.version = 1;
  d.id = "Player_01";
  d.point = 1234;
  d.foundItem = {"苦无", "士兵的注射器", "备用弹匣"};
  d.unlockItem = {"苦无"};
  d.unlockCharacter = {"泰斯莉", "米尔图"};
  d.statistics = {{"关卡首领_击败次数", 3}, {"宝箱_开启次数", 41}};
  d.CurCharacterType = 2;
  return d;
}

}  // namespace

TEST(ArchiveDataYaml, RoundTripKeepsChineseAndTextsThatLookLikeOtherValues) {
  ArchiveData d = ChineseProfile();
  std::string yaml = d.ToYaml();
  EXPECT_NE(yaml.find("士兵的注射器"), std::string::npos) << "UTF-8 is written as is:\n" << yaml;
  EXPECT_LT(yaml.find("version"), yaml.find("id:"));
  EXPECT_LT(yaml.find("unlockCharacter"), yaml.find("statistics"));
  std::string error;
  // A refused text gives an empty optional, which never equals a profile, so this one comparison
  // covers both a failed parse and a changed value.
  EXPECT_EQ(ArchiveData::FromYaml(yaml, error), d) << error;
  // Written without quotes, null, 0123 and true could be read as a null, a number and a boolean,
  // and so could "yes" and "1.5" in the list. They must come back as the same strings.
  for (const char* id : {"null", "0123", "true", "~abc", "Tab_1"}) {
    ArchiveData t;
    t.id = id;
    t.foundItem = {"yes", "1.5"};
    EXPECT_EQ(ArchiveData::FromYaml(t.ToYaml(), error), t) << id << ": " << t.ToYaml();
  }
}

TEST(ArchiveDataYaml, DamagedTextsAreRefusedWithAReason) {
  // The second column is only a piece of the expected message. A bad value is named by its path:
  // the inner list in [[a]] gives 'unlockItem[0]', and the text under kills gives
  // 'statistics.kills'. An empty text and a top-level list both fail at the root, and 99999999999,
  // too large for a 32-bit int, is refused instead of wrapping.
  const std::pair<const char*, const char*> cases[] = {
      {"version: [1", "not YAML"},
      {"", "root"},
      {"- a\n- b\n", "root"},
      {"version: 1\nlevel: 3\n", "unknown key 'level'"},
      {"point: lots\n", "'point'"},
      {"point: 99999999999\n", "'point'"},
      {"id: [a, b]\n", "'id'"},
      {"foundItem: kunai\n", "'foundItem'"},
      {"unlockItem: [[a]]\n", "'unlockItem[0]'"},
      {"statistics: [1, 2]\n", "'statistics'"},
      {"statistics: {kills: many}\n", "'statistics.kills'"},
      {"CurCharacterType: Mirt\n", "'CurCharacterType'"},
  };
  for (const auto& [text, reason] : cases) {
    std::string error;
    EXPECT_FALSE(ArchiveData::FromYaml(text, error).has_value()) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << text << " gave: " << error;
  }
  // Missing keys keep their defaults and a key without a value is an empty list, so this text
  // parses. Its version stays 0, which IsDataVersion rejects: being readable and having a valid
  // version are separate checks.
  std::string error;
  auto partial = ArchiveData::FromYaml("id: Abcd\nfoundItem:\n", error);
  ASSERT_TRUE(partial.has_value()) << error;
  EXPECT_EQ(partial->version, 0);
  EXPECT_EQ(partial->id, "Abcd");
  EXPECT_TRUE(partial->foundItem.empty());
  EXPECT_FALSE(ArchiveManager::IsDataVersion(partial->version));
}

// Mended: a file cut short often read as a smaller profile ("point: 1234" cut to "point: 12").
TEST(ArchiveDataYaml, ACutOrChangedFileIsRefusedAndAnOldWholeOneStillReads) {
  const std::string whole = ChineseProfile().ToYaml();
  std::string error;
  // For a text of 100 bytes this tries the lengths 1 to 98, including cuts inside a multi-byte
  // character. Length 99 lacks only the last line break and must still read, as checked below.
  for (std::size_t size = 1; size < whole.size() - 1; ++size) {
    EXPECT_FALSE(ArchiveData::FromYaml(whole.substr(0, size), error).has_value()) << whole.substr(0, size);
  }
  EXPECT_EQ(ArchiveData::FromYaml(whole.substr(0, whole.size() - 1), error), ChineseProfile())
      << "only the final line break is lost";
  std::string changed = whole;
  // Both texts are 11 characters and the result is still valid YAML with a valid number, so only
  // the checksum can reveal the change.
  changed.replace(changed.find("point: 1234"), 11, "point: 9999");
  EXPECT_FALSE(ArchiveData::FromYaml(changed, error).has_value());
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
  // A profile written before the checksum line existed starts with its first key.
  const std::string old = "version: 1\nid: \"Player_01\"\npoint: 1234\nfoundItem: [\"苦无\"]\n";
  const auto read = ArchiveData::FromYaml(old, error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(read->point, 1234);
  EXPECT_EQ(read->foundItem, std::vector<std::string>{"苦无"});
}

// The id becomes the nick name in rooms, which the server refuses when it is not clean text.
TEST(ArchiveDataYaml, AnIdThatIsNotCleanTextIsADamagedProfile) {
  // The first four texts hold YAML escapes, so the control character appears only once the parser
  // has decoded them. The last two hold raw bytes: FF and FE never occur in UTF-8, and E4 B8 is a
  // three-byte character without its last byte.
  for (const char* text : {"id: \"Wren\\x01\"\n", "id: \"Wren\\t1\"\n", "id: \"Wren\\x7f\"\n", "id: \"Wren\\x85\"\n",
                           "id: Wren\xff\xfe\n", "id: Wren\xe4\xb8\n"}) {
    std::string error;
    EXPECT_FALSE(ArchiveData::FromYaml(text, error).has_value()) << text;
    EXPECT_NE(error.find("'id'"), std::string::npos) << text << " gave: " << error;
  }
}

TEST(ArchiveNames, EffectiveIdTable) {
  // A name has 4 to 12 ASCII letters, digits or underscores; the table tries 3, 4, 12 and 13
  // characters. A trailing line break is not ignored, and four Chinese characters fail although
  // their count would fit.
  const std::pair<const char*, bool> cases[] = {
      {"abcd", true},      {"A_b_9", true},      {"abcdefghijkl", true}, {"abc", false},
      {"abcdefghijklm", false}, {"ab-cd", false}, {"ab cd", false},     {"abcd\n", false},
      {"名字名字", false},  {"", false},
  };
  for (const auto& [id, ok] : cases) EXPECT_EQ(ArchiveManager::IsEffectiveID(id), ok) << id;
}

TEST_F(ArchiveFixture, CreateWritesANewProfileWithoutLoadingIt) {
  EXPECT_FALSE(archive->IsArchiveData());
  EXPECT_EQ(archive->LoadArchiveData(), ArchiveLoad::Missing);
  ASSERT_TRUE(archive->CreateArchiveData("Wren_1"));
  EXPECT_TRUE(Logged("存储文件"));
  EXPECT_TRUE(Logged("Wren_1 True"));
  EXPECT_EQ(archive->GetArchiveData(), nullptr);
  ASSERT_EQ(archive->LoadArchiveData(), ArchiveLoad::Loaded);
  // Fields not set here must have their defaults in a new profile; the one counter it starts with
  // is at 0.
  ArchiveData expected;
  expected.version = 1;
  expected.id = "Wren_1";
  expected.statistics = {{"关卡首领_击败次数", 0}};
  EXPECT_EQ(*archive->GetArchiveData(), expected);
  EXPECT_TRUE(Logged("加载数据"));
  EXPECT_TRUE(Logged("statistics: {关卡首领_击败次数: 0}"));
}

TEST_F(ArchiveFixture, CreateRefusesVisiblyWhenAFileExistsOrTheNameIsBad) {
  ASSERT_TRUE(archive->CreateArchiveData("First"));
  const std::string before = Read("data.yml");
  // Clears the log so that the refusal found below can only come from the second call.
  lines.clear();
  EXPECT_FALSE(archive->CreateArchiveData("Second"));
  EXPECT_TRUE(Logged("a profile exists"));
  EXPECT_EQ(Read("data.yml"), before);
  // With the file gone, the two-letter name is the only reason left to refuse.
  ASSERT_TRUE(archive->DeleteArchiveData());
  EXPECT_FALSE(archive->CreateArchiveData("no"));
  EXPECT_FALSE(archive->IsArchiveData());
}

TEST_F(ArchiveFixture, SaveWritesOnlyALoadedProfileAndStatisticsCount) {
  ASSERT_TRUE(archive->CreateArchiveData("Wren_1"));
  const std::string before = Read("data.yml");
  // Nothing is loaded yet, so neither the save nor the counter may touch the file.
  EXPECT_FALSE(archive->SaveArchiveData());
  archive->AddStatistics("宝箱_开启次数");
  EXPECT_EQ(Read("data.yml"), before);
  ASSERT_EQ(archive->LoadArchiveData(), ArchiveLoad::Loaded);
  // The test makes no save call before the restart, so the counts must reach the file without one.
  // The first key is absent from a new profile and goes to 1; the second starts at 0 and goes to
  // 2.
  archive->AddStatistics("宝箱_开启次数");
  archive->AddStatistics("关卡首领_击败次数");
  archive->AddStatistics("关卡首领_击败次数");
  Start();
  ASSERT_EQ(archive->LoadArchiveData(), ArchiveLoad::Loaded);
  EXPECT_EQ(archive->GetArchiveData()->statistics.at("宝箱_开启次数"), 1);
  EXPECT_EQ(archive->GetArchiveData()->statistics.at("关卡首领_击败次数"), 2);
  // Saving goes through this temporary file, which must not remain after a save that succeeded.
  EXPECT_FALSE(std::filesystem::exists(data.root() / "data.yml.tmp"));
}

TEST_F(ArchiveFixture, ChineseProfileSurvivesTheFile) {
  ASSERT_TRUE(archive->CreateArchiveData("Player_01"));
  ASSERT_EQ(archive->LoadArchiveData(), ArchiveLoad::Loaded);
  *archive->GetArchiveData() = ChineseProfile();
  ASSERT_TRUE(archive->SaveArchiveData());
  // Drops the profile in memory, so the comparison below tests the file and not the object just
  // assigned.
  Start();
  ASSERT_EQ(archive->LoadArchiveData(), ArchiveLoad::Loaded);
  EXPECT_EQ(*archive->GetArchiveData(), ChineseProfile());
}

TEST_F(ArchiveFixture, DamagedFileIsReportedAndKept) {
  ASSERT_TRUE(archive->CreateArchiveData("Wren_1"));
  ASSERT_EQ(archive->LoadArchiveData(), ArchiveLoad::Loaded);
  // The list opened after point is never closed, so the whole text fails to parse, not just one
  // field.
  const std::string damaged = "version: 1\nid: Wren_1\npoint: [\n";
  data.Write("data.yml", damaged);
  EXPECT_EQ(archive->LoadArchiveData(), ArchiveLoad::Damaged);
  EXPECT_TRUE(archive->IsArchiveDamaged());
  EXPECT_TRUE(Logged("is damaged"));
  ASSERT_NE(archive->GetArchiveData(), nullptr) << "the profile in memory stays as it was";
  EXPECT_EQ(archive->GetArchiveData()->id, "Wren_1");
  EXPECT_EQ(Read("data.yml"), damaged);
  // The title screen then offers deletion: afterwards nothing is loaded and a new profile can be made.
  ASSERT_TRUE(archive->DeleteArchiveData());
  EXPECT_FALSE(archive->IsArchiveDamaged());
  EXPECT_TRUE(archive->CreateArchiveData("Wren_2"));
}

TEST_F(ArchiveFixture, DeleteRemovesTheFileAndTheProfileInMemory) {
  ASSERT_TRUE(archive->CreateArchiveData("Wren_1"));
  ASSERT_EQ(archive->LoadArchiveData(), ArchiveLoad::Loaded);
  ASSERT_TRUE(archive->DeleteArchiveData());
  EXPECT_FALSE(archive->IsArchiveData());
  EXPECT_EQ(archive->GetArchiveData(), nullptr);
  EXPECT_FALSE(archive->SaveArchiveData()) << "a deleted profile must not come back on the next save";
  EXPECT_FALSE(archive->IsArchiveData());
  // Deleting when no file is left still counts as success.
  EXPECT_TRUE(archive->DeleteArchiveData());
}

// A save that cannot complete leaves the old file whole and says so.
TEST_F(ArchiveFixture, FailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(archive->CreateArchiveData("Wren_1"));
  ASSERT_EQ(archive->LoadArchiveData(), ArchiveLoad::Loaded);
  const std::string before = Read("data.yml");
  // A folder with something in it now holds the temporary file's name, so the save cannot write
  // there.
  std::filesystem::create_directories(data.root() / "data.yml.tmp" / "blocked");
  // Without this change a save that went through would write the same text, and the comparison
  // below would prove nothing.
  archive->GetArchiveData()->point = 50;
  EXPECT_FALSE(archive->SaveArchiveData());
  EXPECT_TRUE(Logged("the profile was not saved"));
  EXPECT_EQ(Read("data.yml"), before);
}

TEST_F(ArchiveFixture, ManagerIsBoundInItsWorld) {
  EXPECT_EQ(ArchiveManager::instance(), archive);
  EXPECT_EQ(archive->filePath, data.root() / "data.yml");
}
