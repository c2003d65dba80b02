/*
 * Turns the tallies that the header's inline methods fill into one named list, sums that list for
 * a total, and zeroes the tallies.
 */
#include "engine/net/traffic_counter.h"

#include "engine/net/message_codec.h"

namespace engine::net {

std::vector<std::pair<std::string, TrafficTally>> TrafficCounter::ByName() const {
  std::vector<std::pair<std::string, TrafficTally>> out;
  // After Reset a known method stays in the map with a zero tally, so zeros are left out here.
  for (const auto& [method, tally] : calls_)
    if (tally.messages > 0) out.emplace_back(method, tally);
  for (std::size_t code = 0; code < events_.size(); ++code)
    if (events_[code].messages > 0) out.emplace_back("event " + std::to_string(code), events_[code]);
  for (std::size_t id = 0; id < messages_.size(); ++id)
    if (messages_[id].messages > 0) out.emplace_back(detail::MessageName(static_cast<MessageId>(id)), messages_[id]);
  return out;
}

TrafficTally TrafficCounter::Total() const {
  TrafficTally total;
  for (const auto& [name, tally] : ByName()) {
    total.bytes += tally.bytes;
    total.messages += tally.messages;
  }
  return total;
}

void TrafficCounter::Reset() {
  // Not clear(), which would drop the names.
  for (auto& [method, tally] : calls_) tally = {};
  events_.fill({});
  messages_.fill({});
}

}  // namespace engine::net
