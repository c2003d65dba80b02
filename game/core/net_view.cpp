/*
 * Answers ownership questions and sends calls for one view id through the current session's
 * client.
 */
#include "game/core/net_view.h"

#include "game/core/network_session.h"

namespace game {

std::int32_t NetView::Owner() const {
  NetworkSession* s = NetworkSession::Current();
  return s ? s->client().ControllerOf(viewId) : 0;
}

bool NetView::IsMine() const {
  NetworkSession* s = NetworkSession::Current();
  if (!s) return false;
  const auto& c = s->client();
  // ControllerOf gives 0 for an unknown view. Without the check for a zero local actor, a client
  // with no actor number would appear to own such a view.
  return c.IsOfflineMode() || (c.localActor() != 0 && c.ControllerOf(viewId) == c.localActor());
}

bool NetView::Call(const std::string& method, engine::net::CallTarget target, engine::net::ValueArray args) const {
  NetworkSession* s = NetworkSession::Current();
  return s && s->client().Call(viewId, method, target, std::move(args));
}

}  // namespace game
