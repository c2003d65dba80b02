/*
 * Gathers the end-of-run figures, turns them into the score screen's text and passes them between
 * clients as a key-value map. Each refresh fills the local screen first; only a master in a room
 * then sends its sheet, and ApplyDeathInfo checks and stores such a sheet.
 */
#include "game/ui/finish_menu_handler.h"

#include "engine/core/game_object.h"
#include "engine/expr/numeric_cast.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/core/archive_manager.h"
#include "game/core/game_stats.h"
#include "game/core/network_manager.h"
#include "game/run/coeff_manager.h"

namespace game {

void FinishMenuHandler::UpdateFinishMneuInfo() {
  ArchiveManager* archive = ArchiveManager::instance();
  if (!archive) return;
  const CoeffManager::Statics& run = CoeffManager::statics();
  RunSummary summary;
  // Without a local character, or an Entity on it, the level keeps the summary's default.
  if (const engine::GameObject* mine = NetworkManager::GetMinePlayer())
    if (const auto* entity = mine->TryGet<Entity>()) summary.characterLevel = entity->entityLevel.level;
  summary.isMaster = NetworkManager::IsMasterClient();
  summary.difficulty = engine::expr::TruncateToInt32(run.DifficultyValue);
  summary.timeInSeconds = run.TimeInSeconds;
  summary.stagesCompleted = engine::expr::TruncateToInt32(run.StagesCompleted);
  GameStats& stats = archive->GetGameStats();
  // The rows below are copied from the sheet this call updates, so it has to run first.
  stats.UpdateGameStats(summary);

  rows.clear();
  for (const GameStatsData& row : stats.statsDatas) rows.push_back(row.key + " " + row.value);
  total = "< 总计 " + std::to_string(stats.ComputeGameStatsScore(summary.difficulty, summary.timeInSeconds)) + "分 >";
  lobbyButtonActive = summary.isMaster;

  auto* service = engine::net::NetworkService::Current();
  // The screen is already filled here, so returning skips only the sending.
  if (!summary.isMaster || !service || !service->client().InRoom()) return;
  if (engine::net::NetworkView* view = NetworkManager::GetMineView())
    view->RPC("SyncUpdateDeathInfo", engine::net::CallTarget::Others, DeathInfoMessage(stats));
}

engine::net::ValueMap FinishMenuHandler::DeathInfoMessage(const GameStats& stats) {
  engine::net::ValueMap out;
  for (const GameStatsData& row : stats.statsDatas) out.emplace(row.key, row.value);
  return out;
}

bool FinishMenuHandler::ApplyDeathInfo(GameStats& stats, const engine::net::ValueMap& message) {
  // The whole message is checked before the first write, so one unknown key or a text of 65 bytes
  // leaves the sheet untouched.
  for (const auto& [key, value] : message) {
    const std::string* text = value.TryGet<std::string>();
    if (!stats.Find(key) || !text || text->size() > kMaxPeerValueBytes) return false;
  }
  // The dereference relies on the loop above having found a string in every entry.
  for (const auto& [key, value] : message) stats.SetGameStats(key, *value.TryGet<std::string>(), false);
  return true;
}

}  // namespace game
