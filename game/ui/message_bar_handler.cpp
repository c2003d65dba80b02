/*
 * Queues a line on the local bar or, when asked to sync, hands it to a call that reaches the whole
 * room.
 */
#include "game/ui/message_bar_handler.h"

#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/core/network_manager.h"

namespace game {

void MessageBarHandler::SendMessages(const std::string& message, bool isSync) {
  if (isSync) {
    engine::net::NetworkView* view = NetworkManager::GetMineView();
    auto* service = engine::net::NetworkService::Current();
    if (view && service && service->client().InRoom()) {
      // Returning here keeps the sender from queuing its own line twice.
      view->RPC("SyncSendMessages", engine::net::CallTarget::All, message);
      return;
    }
  }
  SendSyncMessages(message);
}

}  // namespace game
