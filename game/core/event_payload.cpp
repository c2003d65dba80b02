/*
 * Reads a received array in order, one typed call per element, and remembers the first thing that
 * did not fit. A failed read returns an empty or zero value, so a caller can read all its elements
 * in a row and check ok() once before using them. The order of the calls must match the order in
 * which the sender wrote the elements.
 */
#include "game/core/event_payload.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/core/id_numbers.h"
#include "game/core/uuid.h"

namespace game {

namespace net = engine::net;

// Keeps a pointer into `payload` instead of a copy, so the payload must outlive this reader.
EventPayload::EventPayload(const net::Value& payload, std::size_t expectedCount) {
  items_ = payload.TryGet<net::ValueArray>();
  if (!items_) {
    error_ = fmt::format("payload is {}, expected an array", payload.TypeName());
  } else if (items_->size() != expectedCount) {
    error_ = fmt::format("payload has {} elements, expected {}", items_->size(), expectedCount);
  }
}

void EventPayload::Fail(const net::Value* got, const char* expected) {
  if (!error_.empty()) return;
  // Next has already moved on, hence the minus 1 to name the element just read.
  error_ = fmt::format("element {} is {}, expected {}", next_ - 1, got ? got->TypeName() : "missing", expected);
}

const net::Value* EventPayload::Next(const char*) {
  // ok() comes first because items_ is null when the payload was no array. The index advances on
  // failure too, which keeps the position in Fail's message right.
  if (!ok() || next_ >= items_->size()) {
    ++next_;
    return nullptr;
  }
  return &(*items_)[next_++];
}

std::string EventPayload::Text() {
  const net::Value* v = Next("text");
  if (const std::string* s = v ? v->TryGet<std::string>() : nullptr) return *s;
  Fail(v, "text");
  return {};
}

std::string EventPayload::Name(const IdNumbers& names) {
  const net::Value* v = Next("name");
  if (const std::string* s = v ? names.Resolve(*v) : nullptr) return *s;
  Fail(v, "a known name number or text");
  return {};
}

std::string EventPayload::Identity() {
  const net::Value* v = Next("identity");
  if (const std::string* s = v ? v->TryGet<std::string>() : nullptr) return *s;
  // An id that leads to no identity here yields "" and leaves ok() true, so callers must handle an
  // empty identity themselves.
  if (const std::int32_t* viewId = v ? v->TryGet<std::int32_t>() : nullptr) return IdentityOfView(*viewId);
  Fail(v, "an identity or a view id");
  return {};
}

std::string EventPayload::IdentityOfView(std::int32_t viewId) {
  const auto* service = net::NetworkService::Current();
  const net::NetworkView* view = service && viewId != 0 ? service->FindView(viewId) : nullptr;
  const UUID* id = view ? view->gameObject().TryGet<UUID>() : nullptr;
  return id ? id->ID() : std::string();
}

float EventPayload::Number() {
  const net::Value* v = Next("number");
  // Starting from NaN makes a missing element or one of another type fail the same finite check as
  // a bad number.
  double d = NAN;
  if (v) {
    if (auto* f = v->TryGet<float>()) d = *f;
    if (auto* x = v->TryGet<double>()) d = *x;
    if (auto* i = v->TryGet<std::int32_t>()) d = *i;
  }
  // The bound lies just under the largest float, so a big double is refused before the cast could
  // turn it infinite.
  if (std::isfinite(d) && std::fabs(d) <= 3.4e38) return float(d);
  Fail(v, "a finite number");
  return 0;
}

std::int32_t EventPayload::Integer() {
  const net::Value* v = Next("integer");
  if (const std::int32_t* i = v ? v->TryGet<std::int32_t>() : nullptr) return *i;
  Fail(v, "an integer");
  return 0;
}

bool EventPayload::Flag() {
  const net::Value* v = Next("flag");
  if (const bool* b = v ? v->TryGet<bool>() : nullptr) return *b;
  Fail(v, "a flag");
  return false;
}

engine::Vec2 EventPayload::Vector2() {
  const net::Value* v = Next("2D vector");
  if (const net::Vec2* p = v ? v->TryGet<net::Vec2>() : nullptr)
    if (std::isfinite(p->x) && std::isfinite(p->y)) return {p->x, p->y};
  Fail(v, "a finite 2D vector");
  return {};
}

engine::Vec3 EventPayload::Vector3() {
  const net::Value* v = Next("3D vector");
  if (const net::Vec3* p = v ? v->TryGet<net::Vec3>() : nullptr)
    if (std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z)) return {p->x, p->y, p->z};
  if (const net::Vec2* p = v ? v->TryGet<net::Vec2>() : nullptr)
    if (std::isfinite(p->x) && std::isfinite(p->y)) return {p->x, p->y, 0};
  Fail(v, "a finite 3D vector");
  return {};
}

}  // namespace game
