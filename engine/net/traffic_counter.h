#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/protocol.h"

namespace engine::net {

/// Bytes and messages of one kind of traffic. Bytes are frame bytes as the codec makes them
/// (message id and fields), before the transport adds its headers.
struct TrafficTally {
  std::uint64_t bytes = 0;
  std::uint64_t messages = 0;
  void Add(std::size_t frameBytes) {
    bytes += frameBytes;
    ++messages;
  }
  bool operator==(const TrafficTally&) const = default;
};

/// One direction of a client's traffic, split by name: a remote call by its method, an event
/// by its code, every other message by its kind. Always on: a message costs a fixed-table add,
/// a call a lookup among the method names seen so far, which allocates only for a new name.
class TrafficCounter {
 public:
  void CountMessage(MessageId id, std::size_t frameBytes) { messages_[static_cast<std::uint8_t>(id)].Add(frameBytes); }
  void CountCall(std::string_view method, std::size_t frameBytes) {
    auto it = calls_.find(method);
    if (it == calls_.end()) it = calls_.emplace(std::string(method), TrafficTally{}).first;
    it->second.Add(frameBytes);
  }
  void CountEvent(std::uint8_t code, std::size_t frameBytes) { events_[code].Add(frameBytes); }

  /// The tally of one call's method; zero when none went.
  TrafficTally Call(std::string_view method) const {
    auto it = calls_.find(method);
    return it == calls_.end() ? TrafficTally{} : it->second;
  }
  TrafficTally Event(std::uint8_t code) const { return events_[code]; }
  /// The tally of one message kind, calls and events excluded.
  TrafficTally Message(MessageId id) const { return messages_[static_cast<std::uint8_t>(id)]; }
  /// Every kind seen, by name: the method of a call, "event <code>" for an event, the message
  /// kind for the rest ("TransformState", "Instantiate"). Calls first, by name; O(kinds).
  std::vector<std::pair<std::string, TrafficTally>> ByName() const;
  TrafficTally Total() const;
  /// Zeroes every tally; the method names stay known, so counting on allocates nothing.
  void Reset();

 private:
  std::map<std::string, TrafficTally, std::less<>> calls_;
  std::array<TrafficTally, 256> events_{};
  std::array<TrafficTally, 256> messages_{};
};

}  // namespace engine::net
