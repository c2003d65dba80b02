/*
 * Describes the spreadsheet container and its contents to the registry. The six row records
 * register themselves first, then the row kinds get their names, and last the container's fields
 * are bound, whose lists hold those rows.
 */
#include "game/combat/config_excel.h"

#include "engine/reflect/registry.h"

namespace game {

void ConfigExcel::Register(engine::reflect::Registry& registry) {
  AoeDataEntity::Register(registry);
  BuffDataEntity::Register(registry);
  BulletDataEntity::Register(registry);
  ModifiedStatsDataEntity::Register(registry);
  SkillModelDataEntity::Register(registry);
  ItemDataEntity::Register(registry);
  using T = ExcelAssetsType;
  registry.Enum<T>("ExcelAssetsType",
                   {{"AoeData", T::AoeData},
                    {"BuffData", T::BuffData},
                    {"BulletData", T::BulletData},
                    {"ModifiedStatsData", T::ModifiedStatsData},
                    {"SkillModelData", T::SkillModelData},
                    {"ItemData", T::ItemData}},
                   "game.ConfigExcel.ExcelAssetsType");
  // The mark's argument makes the import tool log each imported row; without the mark the tool
  // would not take this record for its container.
  registry.Record<ConfigExcel>("ConfigExcel", "game.ConfigExcel")
      .Marks({{std::string(kImportMark), {std::string(kLogEachImport)}}})
      .Field("AoeDatas", &ConfigExcel::AoeDatas)
      .Field("BuffDatas", &ConfigExcel::BuffDatas)
      .Field("BulletDatas", &ConfigExcel::BulletDatas)
      .Field("ModifiedStatsDatas", &ConfigExcel::ModifiedStatsDatas)
      .Field("SkillModelDatas", &ConfigExcel::SkillModelDatas)
      .Field("ItemDatas", &ConfigExcel::ItemDatas)
      .Field("chestPreform", &ConfigExcel::chestPreform);
}

}  // namespace game
