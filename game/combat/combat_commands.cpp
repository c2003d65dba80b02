/*
 * Declares the console commands for entity queries, player actions and scene changes on the
 * registrar it is given. The combat types go into the registry first, then each command class is
 * recorded and its methods are attached with a name, a description, a tag, parameter names and
 * default values.
 */
#include "game/combat/combat_commands.h"

#include <cstdint>
#include <string>

#include "console/command_registrar.h"
#include "engine/core/game_object.h"
#include "game/combat/combat_types.h"
#include "game/combat/entity_command.h"
#include "game/combat/player_command.h"
#include "game/combat/scene_command.h"

namespace game {
namespace {

// The constructor takes only the name, so the description and tag are filled in afterwards.
console::CommandAttribute Attribute(std::string name, std::string desc, std::string tag) {
  console::CommandAttribute attribute(std::move(name));
  attribute.Desc = std::move(desc);
  attribute.Tag = std::move(tag);
  return attribute;
}

using ObjectHandle = engine::Handle<engine::GameObject>;

}  // namespace

void RegisterCombatCommands(console::CommandRegistrar& registrar) {
  auto& registry = registrar.registry();
  // The queries take a FactionsType.
  RegisterCombatTypes(registry);

  // The values after each name list belong to the last names in it: 100 goes with `distance`,
  // Hostile with `factionsType`, and an empty handle with `target`. Reordering parameters means
  // reordering names and values too.
  registrar.Commands(registry.Record<EntityCommand>("EntityCommand", "game.EntityCommand"))
      .Command<&EntityCommand::GetEntityThreat>(
          "GetEntityThreat", Attribute("getEntityThreat", "获取目标威胁度列表 (目标)", "entity"), {"target"},
          ObjectHandle{})
      .Command<&EntityCommand::GetNearEntity>(
          "GetNearEntity", Attribute("getNearEntity", "获取距离最近的实体对象 (查找名称,目标)", "entity"),
          {"name", "target"}, std::string{}, ObjectHandle{})
      .Command<&EntityCommand::GetNearEnemy>(
          "GetNearEnemy", Attribute("getNearEnemy", "获取距离最近的敌人 (查找名称,目标,最大距离)", "entity"),
          {"name", "target", "distance"}, std::string{}, ObjectHandle{}, 100.0f)
      .Command<&EntityCommand::GetNearEnemyTarget>(
          "GetNearEnemyTarget",
          Attribute("getNearEnemyTarget", "获取距离最近的某个阵营的目标 (目标,阵营)", "entity"),
          {"target", "factionsType", "distance"}, ObjectHandle{}, FactionsType::Hostile, 100.0f);

  // The method name and the attribute name can differ, as with GetGiveItem and giveItem. Its
  // single value, 1, belongs to `amount`, which leaves `itemID` without a default.
  registrar.Commands(registry.Record<PlayerCommand>("PlayerCommand", "game.PlayerCommand"))
      .Command<&PlayerCommand::GetMinePlayer>("GetMinePlayer", Attribute("getMinePlayer", "获取自身玩家对象", "player"),
                                              {})
      .Command<&PlayerCommand::GetNearPlayer>(
          "GetNearPlayer", Attribute("getNearPlayer", "获取距离最近的玩家对象 (目标,下标)", "player"),
          {"target", "index"}, ObjectHandle{}, std::int32_t{0})
      .Command<&PlayerCommand::GetGiveItem>(
          "GetGiveItem", Attribute("giveItem", "给予自身物品 (物品ID,数量)", "player"), {"itemID", "amount"},
          std::int32_t{1});

  registrar.Commands(registry.Record<SceneCommand>("SceneCommand", "game.SceneCommand"))
      .Command<&SceneCommand::ToggleScene>("ToggleScene", Attribute("toggleScene", "切换场景 (场景ID)", "scene"),
                                           {"sceneID"});
}

}  // namespace game
