/*
 * Gathers a frame's sounds, effects and damage numbers into flat integer lists and sends them when
 * the frame ends. The queue functions check an entry completely before appending it, so a refusal
 * leaves the list unchanged and the caller free to send it another way. On the receiving side,
 * Entries checks the shape of a payload, after which ReadPlace decodes single coordinates.
 */
#include "game/core/event_batch.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "game/combat/fixed_point.h"
#include "game/core/network_manager.h"

namespace game {

namespace net = engine::net;

namespace {

// A place the fixed point would clamp goes in its own event, as it is.
bool InPlace(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxFixed; }

// In steps of 1/64 a coordinate of 1.5 becomes 96.
net::Value Place(float v) { return net::Value(ToFixed(v, EventBatch::kPlaceSteps)); }

}  // namespace

EventBatch& EventBatch::Of(engine::World& world) {
  if (auto* batch = world.FindService<EventBatch>()) return *batch;
  auto& batch = world.AddService<EventBatch>(world);
  batch.sounds_ = {NetworkManager::Event_CreateSounds, kSoundStride, {}};
  batch.effects_ = {NetworkManager::Event_CreateEffects, kEffectStride, {}};
  batch.numbers_ = {NetworkManager::Event_CreateUIDamageInfos, kNumberStride, {}};
  return batch;
}

bool EventBatch::QueueSound(engine::Vec3 position, const net::Value& clip) {
  // Only x and y are sent, so a position with a z other than 0 would lose it and is refused.
  if (!clip.Is<std::int32_t>() || position.z != 0 || !InPlace(position.x) || !InPlace(position.y)) return false;
  sounds_.entries.insert(sounds_.entries.end(), {clip, Place(position.x), Place(position.y)});
  return true;
}

bool EventBatch::QueueEffect(const net::Value& state, engine::Vec3 position, float angle, bool isFlip) {
  if (!state.Is<std::int32_t>() || position.z != 0 || !InPlace(position.x) || !InPlace(position.y) ||
      !std::isfinite(angle) || std::fabs(angle) > kMaxAngle)
    return false;
  // Doubling frees the lowest bit for the mirror flag: 90 degrees is 1440 steps, sent as 2880, or
  // 2881 when mirrored.
  const auto turn = ToFixed(angle, kAngleSteps) * 2 + (isFlip ? 1 : 0);
  effects_.entries.insert(effects_.entries.end(), {state, Place(position.x), Place(position.y), net::Value(turn)});
  return true;
}

bool EventBatch::QueueDamageNumber(const net::Value& entity, float amount, bool isCrit, const net::Value& color,
                                   engine::Vec2 position) {
  const std::int32_t* colorNumber = color.TryGet<std::int32_t>();
  if (!entity.Is<std::int32_t>() || !colorNumber || !std::isfinite(amount) || amount < 0 || !InPlace(position.x) ||
      !InPlace(position.y))
    return false;
  // The number shows the whole part, and "Kill" from 1e8 on.
  const auto shown = static_cast<std::int32_t>(std::min(std::trunc(amount), kMaxShownAmount));
  // The colour sits above two flag bits: colour 3 with real, critical damage gives 3 * 4 + 2 + 1 =
  // 15.
  const std::int32_t flags = *colorNumber * 4 + (amount > 0.1f ? 2 : 0) + (isCrit ? 1 : 0);
  numbers_.entries.insert(numbers_.entries.end(),
                          {entity, net::Value(shown), net::Value(flags), Place(position.x), Place(position.y)});
  return true;
}

void EventBatch::EndFrame() {
  for (Kind* kind : {&numbers_, &sounds_, &effects_}) {
    if (!kind->entries.empty()) Send(*kind);
    // Cleared even when there was no network service to send through, so unsent entries do not
    // pile up or go out late.
    kind->entries.clear();
  }
}

void EventBatch::Send(Kind& kind) {
  auto* service = world_.FindService<net::NetworkService>();
  if (!service) return;
  // A multiple of the stride, so no entry is split between events: 20 sounds are 60 values, sent
  // as 24, 24 and 12.
  const std::size_t chunk = kMaxEntries * kind.stride;
  for (std::size_t begin = 0; begin < kind.entries.size(); begin += chunk) {
    const auto first = kind.entries.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = kind.entries.begin() + static_cast<std::ptrdiff_t>(std::min(kind.entries.size(), begin + chunk));
    service->client().RaiseEvent(kind.code, net::Value(net::ValueArray(first, last)), net::EventReceivers::Others);
  }
}

const net::ValueArray* EventBatch::Entries(const net::Value& payload, std::size_t stride, std::string& error) {
  const auto* items = payload.TryGet<net::ValueArray>();
  if (!items) {
    error = fmt::format("payload is {}, expected an array", payload.TypeName());
    return nullptr;
  }
  // With a stride of 3, 24 values pass as 8 entries, while 25 fail as a broken entry and 27 as one
  // entry too many.
  if (items->empty() || items->size() % stride != 0 || items->size() / stride > kMaxEntries) {
    error = fmt::format("payload has {} elements, expected 1 to {} entries of {}", items->size(), kMaxEntries, stride);
    return nullptr;
  }
  for (std::size_t i = 0; i < items->size(); ++i)
    if (!(*items)[i].Is<std::int32_t>()) {
      error = fmt::format("element {} is {}, expected an integer", i, (*items)[i].TypeName());
      return nullptr;
    }
  return items;
}

// The value must already be known to hold an integer, as Entries ensures, because the pointer is
// used without a check. On false, `out` keeps its old value.
bool EventBatch::ReadPlace(const net::Value& v, float& out) {
  const std::optional<float> place = FromFixed(*v.TryGet<std::int32_t>(), kPlaceSteps);
  if (place) out = *place;
  return place.has_value();
}

}  // namespace game
