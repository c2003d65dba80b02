/*
 * Checks the import of CSV sheets into the game's JSON records, from the marks on the row types to
 * the values the running game returns. The fixture copies the shipped assets to a temporary
 * folder, and ImportSheets reads the CSV files from a second one and writes into that copy. The
 * success test then builds a game World on the copy and asks the managers for the records by id.
 * The refusal test runs one faulty sheet after another against the same copy and expects an error
 * that names the place, with no record written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/buff_manager.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/combat_types.h"
#include "game/combat/config_excel.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/item_manager.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_types.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"
#include "tools/sheetimport/sheet_import.h"

namespace {

namespace fs = std::filesystem;

// Builds the type registry the importer and the checks share. Row types, their field marks and
// their enums are looked up in it, so both registrations must have run before it is used.
struct GameRegistry {
  engine::reflect::Registry registry;
  GameRegistry() {
    game::RegisterCombatTypes(registry);
    game::RegisterSkillTypes(registry);
  }
};

// Reads in binary mode so that contents compare byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pins the set of marked fields. A field added to a row type, or one that gains or loses its mark,
// changes a count here, and for bullets a reordering changes the list as well.
TEST(SheetRows, RowsMarkEveryFieldInDeclarationOrderExceptTheModifierRow) {
  GameRegistry g;
  std::vector<std::string> names;
  for (const auto* f : game::BulletDataEntity::GetStatsFields(g.registry)) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "prefab", "damageRatio", "procCoefficient", "radius", "moveSpeed",
                                             "maxHitCount", "hitTargetDelay", "removeOnGround", "hitFoe", "hitAlly",
                                             "tags", "duration", "bulletTween", "effectType", "OnCreate", "OnRemove",
                                             "OnHit"}));
  const struct {
    const char* type;
    std::size_t marked;
  } rows[] = {{"AoeDataEntity", 19},          {"BuffDataEntity", 26},       {"BulletDataEntity", 18},
              {"ModifiedStatsDataEntity", 0}, {"SkillModelDataEntity", 9}, {"ItemDataEntity", 8}};
  for (const auto& r : rows) {
    const auto* type = g.registry.FindByName(r.type);
    ASSERT_NE(type, nullptr) << r.type;
    std::size_t marked = 0;
    // HasMark adds 1 for a marked field and 0 for the rest, so the sum is the number of marked
    // fields; BulletDataEntity must reach 18, the length of the list above.
    for (const auto* f : g.registry.AllFields(*type)) marked += f->HasMark(game::kStatsFieldMark);
    EXPECT_EQ(marked, r.marked) << r.type;
  }
  // The count of 0 above comes from missing marks, not from an empty type: the modifier row still
  // has its eight fields.
  EXPECT_EQ(g.registry.FindByName("ModifiedStatsDataEntity")->fields.size(), 8u);
}

// The importer writes into a copy of the game's assets; the game's own start-up then loads it.
class SheetImport : public testing::Test {
 protected:
  // Each test gets its own full copy, because the import changes the data folder and the World
  // started later needs the rest of the assets too.
  void SetUp() override {
    fs::copy(engine::DefaultAssetsRoot(), assets.root(), fs::copy_options::recursive);
    dataDir = assets.root() / "Data";
  }
  void Sheet(const std::string& name, const std::string& text) { sheets.Write(name + ".csv", text); }

  // Three separate folders: the game assets that are written to, the CSV input, and the user data
  // of the World. The sheets stay outside the assets, so the importer's input is not mixed with
  // its output.
  testing_support::TempAssets assets, sheets, userData;
  fs::path dataDir;
  GameRegistry g;
};

// Each sheet carries a different cell form, and the checks further down follow the same order as
// the sheets. A value changed here has to be changed there as well.
TEST_F(SheetImport, GoodSheetsBecomeRecordsTheGameLoadsWithTheSameValues) {
  Sheet("AoeData",
        "id,prefab,damageRatio,radius,hitAlly,duration,tickTime,aoeTween,OnTick\n"
        "表格区域,TestAoe,1.5,3,TRUE,4,0.25,AT_NoneMove,ModifiedStats:力量祝福\n");
  // The tags cell holds two entries parted by a semicolon, and the space after it must not end up
  // in the second tag. The duration 2*3 stays an expression and is not worked out to 6. OnCreate
  // names the same modifier twice, and both entries must survive.
  Sheet("BuffData",
        "id,buffName,maxStack,tags,damageColor,isForever,duration,buffUpdateTime,buffRemoveStackUpdate,OnCreate\n"
        "表格增益,表格增益,7,\"甲; 乙\",#FF0000,false,2*3,Replace,Reduce,\"ModifiedStats:力量祝福;ModifiedStats:力量祝福\"\n");
  // The tween is given as inline JSON, with its quotes doubled as CSV requires inside a quoted
  // cell, while the area sheet above gives its tween by bare name.
  Sheet("BulletData",
        "id,prefab,damageRatio,radius,moveSpeed,maxHitCount,removeOnGround,tags,duration,bulletTween,effectType\n"
        "表格子弹,TestBullet,0.5,0.2,12,3,false,火箭,1.5,\"{\"\"type\"\": \"\"BT_NormalMove\"\"}\",EntityHit\n");
  // This row is flat, but the record nests: statsType, expression and the stat list end up
  // together in a single modifiedStats entry.
  Sheet("ModifiedStatsData",
        "id,statsName,isForever,duration,key,statsType,expression,modifiedStats\n"
        "表格修正,表格修正,false,1.5,表格修正,Percent,10,attack=1;moveSpeed=0.5\n");
  // Written under Data because the timeLine cell below gives its path relative to that folder.
  assets.Write("Data/SheetTimelines/dodge.json",
               R"({"duration": 0.5, "tracks": [{"name": "Skill", "type": "Skill", "clips": []}]})");
  // The first description has a comma and a line break inside its quotes, so one record spans two
  // lines of text. The two rows also cover both ways to give a timeline: a file path and inline
  // JSON.
  Sheet("SkillModelData",
        "id,skillName,description,skillModelType,timeLine,cooldown,continuous,tags\n"
        "表格技能,闪避,\"向前闪避,\n很快\",Utility,SheetTimelines/dodge.json,6,0.25,位移\n"
        "表格技能二,射击,,Primary,\"{\"\"duration\"\": 0.2, \"\"tracks\"\": []}\",0,0,\n");
  // The row of bare commas has no id and must be passed over without an error; the record after it
  // is still imported.
  Sheet("ItemData", "id,itemName,maxAmount,rarity,tags,buffID\n,,,,,\n表格物品,表格物品,5,Yellow,,复苏的岚缇湖神秘石\n");
  // This sheet has no id column: its cells become a plain list of strings in the container and not
  // records of their own.
  Sheet("chestPreform", "chestPreform\nRoom/Interactables/Chest\n");

  // The trailing slash leaves the path without a last file name, yet the scratch folder is still
  // looked for below as .sheetimport-Data, beside Data.
  const auto result = tools::ImportSheets(g.registry, sheets.root(), dataDir.string() + "/");
  ASSERT_FALSE(result.error) << *result.error;
  EXPECT_FALSE(fs::exists(assets.root() / ".sheetimport-Data"));
  // The header counts as row 1, so the first record is row 2. The logged target path is relative
  // to the data folder.
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "[SheetImport] AoeData.csv row 2: 表格区域 -> Aoe/表格区域.json"),
            result.log.end());

  // The container reads back through the registry with the rows as written.
  game::ConfigExcel container;
  engine::reflect::ReadContext ctx{"ConfigExcel.json", "", false, {}};
  g.registry.Read(typeid(game::ConfigExcel), &container,
                  nlohmann::ordered_json::parse(ReadFile(dataDir / "ConfigExcel.json")), ctx);
  ASSERT_EQ(container.SkillModelDatas.size(), 2u);
  EXPECT_EQ(container.SkillModelDatas[0].description, "向前闪避,\n很快");
  EXPECT_EQ(container.BuffDatas.at(0).buffRemoveStackUpdate, game::BuffRemoveStackUpdateEnum::Reduce);
  EXPECT_EQ(container.chestPreform, (std::vector<std::string>{"Room/Interactables/Chest"}));

  // Declared before the World because the listener keeps a reference to it, and locals are
  // destroyed in reverse order.
  std::vector<std::string> errors;
  auto world = game_testing::MakeGameWorld(
      userData.root(),
      [&](engine::World& w) {
        w.log().AddListener([&](std::string_view m, engine::LogType t, std::string_view) {
          if (t == engine::LogType::Error) errors.emplace_back(m);
        });
      },
      assets.root());
  world->Tick();
  // The message is evaluated only on failure, so front() is not called on an empty vector.
  EXPECT_TRUE(errors.empty()) << errors.front();

  const auto aoe = game::AoeManager::GetAoeData("表格区域");
  ASSERT_NE(aoe, nullptr);
  EXPECT_FLOAT_EQ(aoe->damageRatio, 1.5f);
  EXPECT_FLOAT_EQ(aoe->radius, 3);
  EXPECT_TRUE(aoe->hitAlly);
  EXPECT_TRUE(aoe->hitFoe) << "a missing column keeps the row's default";
  EXPECT_FLOAT_EQ(aoe->tickTime, 0.25f);
  EXPECT_NE(aoe->aoeTween, nullptr);
  EXPECT_EQ(aoe->OnTick.size(), 1u);

  const auto buff = game::BuffManager::GetBuffData("表格增益");
  ASSERT_NE(buff, nullptr);
  EXPECT_EQ(buff->maxStack, 7);
  EXPECT_EQ(buff->tags, (std::vector<std::string>{"甲", "乙"}));
  EXPECT_EQ(buff->damageColor, "#FF0000");
  EXPECT_EQ(buff->duration, "2*3");
  EXPECT_EQ(buff->buffUpdateTime, game::BuffUpdateTimeEnum::Replace);
  EXPECT_EQ(buff->OnCreate.size(), 2u);

  const auto bullet = game::BulletManager::GetBulletData("表格子弹");
  ASSERT_NE(bullet, nullptr);
  // A bullet keeps its damage ratio as text, so 0.5 is compared as a string, unlike the numeric
  // ratio of the area above.
  EXPECT_EQ(bullet->damageRatio, "0.5");
  EXPECT_FLOAT_EQ(bullet->radius, 0.2f);
  EXPECT_EQ(bullet->maxHitCount, 3);
  EXPECT_FALSE(bullet->removeOnGround);
  EXPECT_EQ(bullet->tags, (std::vector<std::string>{"火箭"}));
  EXPECT_EQ(bullet->effectType, game::EffectType::EntityHit);
  EXPECT_NE(bullet->bulletTween, nullptr);

  const auto modifier = game::EntityStatsManager::GetModifiedStatsData("表格修正");
  ASSERT_NE(modifier, nullptr);
  EXPECT_EQ(modifier->duration, "1.5");
  ASSERT_EQ(modifier->modifiedStats.size(), 1u);
  EXPECT_EQ(modifier->modifiedStats[0].statsType, game::ModifiedStatsType::Percent);
  EXPECT_EQ(modifier->modifiedStats[0].expression, "10");
  EXPECT_FLOAT_EQ(modifier->modifiedStats[0].entityStats.attack, 1);
  EXPECT_FLOAT_EQ(modifier->modifiedStats[0].entityStats.moveSpeed, 0.5f);

  const auto skill = game::SkillManager::GetSkillModelData("表格技能");
  ASSERT_NE(skill, nullptr);
  EXPECT_EQ(skill->skillModelType, game::SkillModelType::Utility);
  ASSERT_NE(skill->timeLine, nullptr);
  EXPECT_FLOAT_EQ(skill->timeLine->duration, 0.5f);
  EXPECT_FLOAT_EQ(skill->cooldown, 6);
  EXPECT_EQ(skill->tags, (std::vector<std::string>{"位移"}));
  const auto inlineSkill = game::SkillManager::GetSkillModelData("表格技能二");
  ASSERT_NE(inlineSkill, nullptr);
  ASSERT_NE(inlineSkill->timeLine, nullptr);
  EXPECT_FLOAT_EQ(inlineSkill->timeLine->duration, 0.2f);

  const auto item = game::ItemManager::GetItemData("表格物品");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->maxAmount, 5);
  EXPECT_EQ(item->rarity, game::ItemRarity::Yellow);
  // An empty tags cell gives an empty list, not a list with one empty string.
  EXPECT_TRUE(item->tags.empty());
  EXPECT_EQ(item->buffID, "复苏的岚缇湖神秘石");
}

// Every case must fail as a whole. In the nan case row 2 is valid and row 3 is not, and the record
// from row 2 must not appear either.
TEST_F(SheetImport, ABadSheetIsRefusedByPlaceAndNothingIsWritten) {
  // The messages are matched as substrings, so some stop early. Faults in the CSV structure give
  // the column by number, as in column 2 for an unclosed quote or a cell beyond the header; faults
  // in a header name or a cell's value give it by name. The id and path cases keep a sheet from
  // naming files outside the data folder.
  const struct {
    const char* sheet;
    const char* text;
    const char* message;
  } cases[] = {
      {"AoeData", "id,radiuss\nA,1\n", "AoeData.csv row 1 column radiuss: no such field"},
      {"AoeData", "id,radius\nA,abc\n", "AoeData.csv row 2 column radius: \"abc\" is not a number"},
      {"AoeData", "id,radius\nA,1\nB,nan\n", "AoeData.csv row 3 column radius: \"nan\" is not a number"},
      {"BuffData", "id,maxStack\nB,2.5\n", "BuffData.csv row 2 column maxStack: \"2.5\" is not a whole number"},
      {"ItemData", "id,rarity\nI,Gold\n", "ItemData.csv row 2 column rarity: \"Gold\" is not a ItemRarity"},
      {"BulletData", "id,hitFoe\nB,yes\n", "BulletData.csv row 2 column hitFoe: \"yes\" is not true or false"},
      {"SkillModelData", "id,cooldown\nS,1\nS,2\n", "SkillModelData.csv row 3 column id: the id \"S\" appears twice"},
      {"AoeData", "id,prefab\nA,\"Test\n", "AoeData.csv row 2 column 2: the quoted cell never closes"},
      {"AoeData", "id,prefab\nA,Te\"st\n", "AoeData.csv row 2 column 2: a quote inside a cell that did not start"},
      {"AoeData", "id,prefab\nA,\"Test\"x\n", "AoeData.csv row 2 column 2: text after the closing quote"},
      {"AoeData", "id\nA,extra\n", "AoeData.csv row 2 column 2: a cell beyond the header"},
      {"AoeData", "id,OnTick\nA,ModifiedStats\n", "AoeData.csv row 2 column OnTick: \"ModifiedStats\" is not Kind:id"},
      {"ModifiedStatsData", "id,modifiedStats\nM,power=1\n",
       "ModifiedStatsData.csv row 2 column modifiedStats: \"power\" is not a stat"},
      {"ItemData", "id\n../../escape\n", "ItemData.csv row 2 column id: \"../../escape\" cannot name a record file"},
      {"ItemData", "id,icon\nI,../../../etc/passwd\n", "ItemData.csv row 2 column icon: \"../../../etc/passwd\" leaves"},
      {"SkillModelData", "id,timeLine\nS,../Entity/x.json\n",
       "SkillModelData.csv row 2 column timeLine: \"../Entity/x.json\" leaves the data folder"},
      {"BuffData", "id,buffName\nB,\xff\xfe\n", "BuffData.csv row 2 column buffName: the cell is not UTF-8 text"},
      {"chestPreform", "chestPreform\n/tmp/x\n", "chestPreform.csv row 2 column chestPreform: \"/tmp/x\" leaves"},
  };
  // Taken before the first import, as the reference for a shipped record that no case may alter.
  const auto before = ReadFile(dataDir / "Aoe" / "MirtBlast.json");
  for (const auto& c : cases) {
    // A new input folder for each case keeps an earlier bad sheet from causing the error that this
    // case expects.
    testing_support::TempAssets folder;
    // A good sheet beside the bad one: it is not written either.
    folder.Write("ItemData.csv", "id,buffID\n好物品,复苏的岚缇湖神秘石\n");
    // For the ItemData cases this is the same file name as the good sheet's.
    folder.Write(std::string(c.sheet) + ".csv", c.text);
    // The data folder is shared by all cases, so a file left by one of them would also fail the
    // checks of those that follow.
    const auto result = tools::ImportSheets(g.registry, folder.root(), dataDir);
    ASSERT_TRUE(result.error) << c.text;
    EXPECT_NE(result.error->find(c.message), std::string::npos) << *result.error;
    // The container is a product of the import and is absent from the copied assets, so finding it
    // here would mean that a refused import had written it.
    EXPECT_FALSE(fs::exists(dataDir / "ConfigExcel.json")) << c.text;
    EXPECT_FALSE(fs::exists(dataDir / "Item" / "好物品.json")) << c.text;
    EXPECT_FALSE(fs::exists(dataDir / "Aoe" / "A.json")) << c.text;
  }
  EXPECT_EQ(ReadFile(dataDir / "Aoe" / "MirtBlast.json"), before);
  EXPECT_FALSE(fs::exists(assets.root() / ".sheetimport-Data")) << "the scratch folder is gone";
}

}  // namespace
