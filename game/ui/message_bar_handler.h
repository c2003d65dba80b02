#pragma once
#include <deque>
#include <string>

#include "engine/core/component.h"

namespace game {

/// The message bar: the queue of rich-text lines it shows, until the canvas UI draws it.
class MessageBarHandler : public engine::Component {
 public:
  /// The bar keeps the newest lines only.
  static constexpr std::size_t kMaxMessages = 30;

  std::deque<std::string> messages;

  /// Longest line taken from a peer, in bytes; longer ones are cut on a character boundary.
  static constexpr std::size_t kMaxPeerMessageBytes = 512;

  /// With `isSync` clear queues the rich-text line here only; with it set sends
  /// "SyncSendMessages" (the line) to all clients, this one included, on the local character's
  /// view. Without a character or a room the line is queued here.
  void SendMessages(const std::string& message, bool isSync);
  /// Queues a line on this client's bar, dropping the oldest when full.
  void SendSyncMessages(const std::string& message) {
    messages.push_back(message);
    if (messages.size() > kMaxMessages) messages.pop_front();
  }
  /// Empties the bar.
  void ClearMessages() { messages.clear(); }
};

}  // namespace game
