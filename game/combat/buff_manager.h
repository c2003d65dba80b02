#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/combat/buff_data.h"
#include "game/core/id_numbers.h"
#include "game/core/manager_instances.h"

namespace engine::reflect {
class Registry;
struct ReadContext;
}  // namespace engine::reflect

namespace game {

class ActionModuleResolver;

/// The registry of buff definitions: every record of "Data/Buff", loaded when the manager
/// starts, after the modifier registry that its hook lists name.
class BuffManager : public BoundManager<BuffManager> {
 public:
  static constexpr std::string_view kDataKind = "Buff";

  /// In load order; definitions added before the load (tests, tools) stay ahead of the loaded ones.
  std::vector<std::shared_ptr<const BuffData>> BuffDatasList;

  /// The first definition with that id, or null. Linear.
  static std::shared_ptr<const BuffData> GetBuffData(std::string_view id);
  /// How a remote call names a buff: its number among the registered ids, or its id text.
  static engine::net::Value BuffRef(std::string_view id);
  /// The id a received BuffRef names, or null for an unknown number or another type.
  static const std::string* BuffIdOfRef(const engine::net::Value& ref);

  void Start() override;
  /// Loads the records once; items check their buff ids against them, whichever starts first.
  void Load();

  /// Reads one buff record: the hook lists through `modules`, every other field through the
  /// registry. Throws AssetError naming the file and field.
  static void ReadBuffData(const nlohmann::ordered_json& json, BuffData& record, const engine::reflect::Registry& registry,
                           const ActionModuleResolver& modules, engine::reflect::ReadContext& ctx);

 private:
  bool loaded_ = false;
  IdNumbers buffNumbers_;
};

}  // namespace game
