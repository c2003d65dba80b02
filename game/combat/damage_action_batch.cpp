/*
 * Collects the hooks owed to remotely owned attackers during a frame and sends them packed at its
 * end. Queue stores each hook under the attacker's view id; EndFrame groups them by view, and Pack
 * flattens a group into lists where repeated elements shrink to marks. Unpack reverses this on
 * receipt, checking the list's length and some element types as it rebuilds entries. Elements,
 * Pack and Unpack must agree on the element order.
 */
#include "game/combat/damage_action_batch.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"

namespace game {

namespace net = engine::net;

namespace {

constexpr std::size_t kNumbers = 6;
// Target and hook take elements 0 and 1 and the six numbers 2 to 7, so the flags sit at 8 and the
// colour at 9, which fills kStride.
constexpr std::size_t kFlagsAt = 2 + kNumbers;
constexpr std::size_t kColorAt = kFlagsAt + 1;

// The entry's elements in packed order.
net::ValueArray Elements(const DamageActionBatch::Entry& e) {
  net::ValueArray v;
  v.reserve(DamageActionBatch::kStride);
  v.push_back(e.target);
  v.emplace_back(e.hook);
  v.insert(v.end(), e.message.numbers.begin(), e.message.numbers.end());
  v.emplace_back(e.message.flags);
  v.emplace_back(e.message.color);
  return v;
}

}  // namespace

DamageActionBatch& DamageActionBatch::Of(engine::World& world) {
  if (auto* batch = world.FindService<DamageActionBatch>()) return *batch;
  return world.AddService<DamageActionBatch>(world);
}

void DamageActionBatch::Queue(std::int32_t attackerViewId, Entry entry) {
  queued_.push_back({attackerViewId, std::move(entry)});
}

void DamageActionBatch::EndFrame() {
  if (queued_.empty()) return;
  auto* service = world_.FindService<net::NetworkService>();
  // Brings each view's entries together, which the run scan below relies on; a stable sort keeps
  // one attacker's hooks in the order queued.
  std::stable_sort(queued_.begin(), queued_.end(), [](const Queued& a, const Queued& b) { return a.viewId < b.viewId; });
  for (std::size_t begin = 0; begin < queued_.size();) {
    std::size_t end = begin;
    sending_.clear();
    while (end < queued_.size() && queued_[end].viewId == queued_[begin].viewId) sending_.push_back(std::move(queued_[end++].entry));
    net::NetworkView* view = service ? service->FindView(queued_[begin].viewId) : nullptr;
    // Ownership may have changed since Queue, so it is tested again. 300 entries go out as calls
    // of 128, 128 and 44.
    if (view && !view->isMine())
      for (std::size_t first = 0; first < sending_.size(); first += kMaxEntries)
        view->Send("SyncSubmitDamageActions", net::CallTarget::Others,
                   net::ValueArray{net::Value(Pack(sending_, first, std::min(sending_.size(), first + kMaxEntries)))});
    begin = end;
  }
  queued_.clear();
}

net::ValueArray DamageActionBatch::Pack(const std::vector<Entry>& entries, std::size_t begin, std::size_t end) {
  net::ValueArray packed;
  packed.reserve((end - begin) * kStride);
  net::ValueArray before;
  for (std::size_t i = begin; i < end; ++i) {
    net::ValueArray now = Elements(entries[i]);
    for (std::size_t k = 0; k < kStride; ++k) {
      // The first entry of each call is written in full, so a call can be unpacked without the one
      // before it.
      const bool same = i != begin && now[k] == before[k];
      packed.push_back(!same ? now[k] : k == 0 ? net::Value(true) : net::Value());
    }
    before = std::move(now);
  }
  return packed;
}

bool DamageActionBatch::Unpack(const net::ValueArray& packed, std::vector<Entry>& out, std::string& error) {
  out.clear();
  if (packed.empty() || packed.size() % kStride != 0 || packed.size() / kStride > kMaxEntries) {
    error = fmt::format("{} elements, expected 1 to {} entries of {}", packed.size(), kMaxEntries, kStride);
    return false;
  }
  net::ValueArray before(kStride);
  for (std::size_t i = 0; i < packed.size(); i += kStride) {
    const std::size_t entry = i / kStride;
    net::ValueArray now(packed.begin() + static_cast<std::ptrdiff_t>(i),
                        packed.begin() + static_cast<std::ptrdiff_t>(i + kStride));
    for (std::size_t k = 0; k < kStride; ++k) {
      // A null target is no mark here and stays null; only true repeats the target before.
      const bool chained = k == 0 ? now[k] == net::Value(true) : now[k].IsNull();
      if (!chained) continue;
      if (entry == 0) {
        error = fmt::format("entry 0 element {} refers to an entry before it", k);
        return false;
      }
      now[k] = before[k];
    }
    const std::int32_t* hook = now[1].TryGet<std::int32_t>();
    const std::int32_t* flags = now[kFlagsAt].TryGet<std::int32_t>();
    const std::string* color = now[kColorAt].TryGet<std::string>();
    if (!hook || !flags || !color) {
      error = fmt::format("entry {}: the hook and flags are not integers or the colour is no text", entry);
      return false;
    }
    Entry& e = out.emplace_back();
    e.target = now[0];
    e.hook = *hook;
    e.message.numbers.assign(now.begin() + 2, now.begin() + 2 + kNumbers);
    e.message.flags = *flags;
    e.message.color = *color;
    // Keeps the resolved values, not the marks, so a run of repeats can chain through many
    // entries.
    before = std::move(now);
  }
  return true;
}

}  // namespace game
