#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/combat/aoe_data_entity.h"
#include "game/combat/buff_data_entity.h"
#include "game/combat/bullet_data_entity.h"
#include "game/combat/item_data_entity.h"
#include "game/combat/modified_stats_data_entity.h"
#include "game/skills/skill_model_data_entity.h"

namespace game {

/// The container of spreadsheet rows, one list per kind, filled by the sheet import tool. The
/// running game never loads it: the tool writes the game's own records beside it.
struct ConfigExcel {
  /// The kinds of rows, in the order of the lists.
  enum class ExcelAssetsType : std::int32_t {
    AoeData = 0,
    BuffData = 1,
    BulletData = 2,
    ModifiedStatsData = 3,
    SkillModelData = 4,
    ItemData = 5,
  };

  std::vector<AoeDataEntity> AoeDatas;
  std::vector<BuffDataEntity> BuffDatas;
  std::vector<BulletDataEntity> BulletDatas;
  std::vector<ModifiedStatsDataEntity> ModifiedStatsDatas;
  std::vector<SkillModelDataEntity> SkillModelDatas;
  std::vector<ItemDataEntity> ItemDatas;
  /// Scene-object templates (paths under assets/Entity/) that chests may hold.
  std::vector<std::string> chestPreform;

  /// The type mark that tells the import tool this record is its container; its argument
  /// switches on one log line per imported row.
  static constexpr std::string_view kImportMark = "ExcelAsset";
  static constexpr std::string_view kLogEachImport = "LogEachImport";

  /// Registers the six row records, `ExcelAssetsType` and the container.
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
