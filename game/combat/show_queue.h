#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "game/combat/acts_here.h"
#include "game/combat/packed_text.h"

namespace game {

/// The shows of one call that a frame queued, sent together at its end: one call, on the first
/// view's object, carries in one packed text each show behind the difference of its view id from
/// the one before, in rising view order (a view's own shows keep their order), so that the call's
/// header goes once a frame rather than once an object. `Show` packs itself with
/// `Write(PackedTextWriter&, Show::Chain&)` and reads back with
/// `Read(PackedTextReader&, Show::Chain&, const char*& error)`.
template <class Show>
class ShowQueue {
 public:
  /// Most shows one call carries (a few KB, well within a text's 16 KB); more go in further calls.
  static constexpr std::size_t kMaxShowsPerCall = 256;

  explicit ShowQueue(const char* call) : call_(call) {}

  void Queue(std::int32_t viewId, const Show& show) {
    queued_.push_back({viewId, static_cast<std::uint32_t>(queued_.size()), show});
  }

  /// Sends what was queued. Shows of objects no longer ours by now are left out: nobody to tell.
  void Send(engine::net::NetworkService* service) {
    if (queued_.empty()) return;
    std::erase_if(queued_, [service](const Entry& e) {
      const auto* view = service ? service->FindView(e.viewId) : nullptr;
      return !view || !view->isMine();
    });
    // Rising views make the differences small. The queue order breaks ties, so each view's shows
    // keep theirs without a stable sort's buffer, in O(n log n) for a burst of hundreds.
    std::sort(queued_.begin(), queued_.end(),
              [](const Entry& a, const Entry& b) { return a.viewId != b.viewId ? a.viewId < b.viewId : a.order < b.order; });
    for (std::size_t begin = 0; begin < queued_.size(); begin += kMaxShowsPerCall)
      SendPart(*service, begin, std::min(queued_.size(), begin + kMaxShowsPerCall));
    queued_.clear();
  }

 private:
  struct Entry {
    std::int32_t viewId = 0;
    std::uint32_t order = 0;  // place in the frame's queue: keeps a view's shows in order
    Show show;
  };

  void SendPart(engine::net::NetworkService& service, std::size_t begin, std::size_t end) {
    PackedTextWriter packed;
    std::int32_t last = queued_[begin].viewId;
    typename Show::Chain chain;
    for (std::size_t i = begin; i < end; ++i) {
      packed.Unsigned(static_cast<std::uint32_t>(queued_[i].viewId - last));
      last = queued_[i].viewId;
      queued_[i].show.Write(packed, chain);
    }
    engine::net::ValueArray args;
    args.emplace_back(std::move(packed.text()));
    service.FindView(queued_[begin].viewId)->Send(call_, engine::net::CallTarget::Others, std::move(args));
  }

  const char* call_;
  std::vector<Entry> queued_;  // reused every frame
};

/// A show a receiver read, for the object it names.
template <class Show>
struct TakenShow {
  engine::Handle<engine::GameObject> object;
  Show show;
};

/// Reads every show of a call that a ShowQueue sent on the view `info` names into `taken`, read
/// and checked whole before any is taken so that a bad entry changes nothing. Each named view must
/// be controlled by the sender (its owner, or the master for a scene object) and pass `check`
/// (`const char* check(const engine::GameObject&, const Show&)`: null to take it, `kPassOver` to
/// pass it over, or what is wrong). A view gone here (destroyed, or not made yet for a late
/// joiner) is passed over. What was wrong, or null.
inline constexpr const char* kPassOver = "";
template <class Show, class Check>
const char* ReadShows(const engine::net::RemoteCallInfo& info, const std::string& shows, engine::net::NetworkService* service,
                      Check check, std::vector<TakenShow<Show>>& taken) {
  const std::int32_t master = info.senderIsMaster ? info.sender : -1;
  std::int64_t viewId = info.viewId;
  typename Show::Chain chain;
  PackedTextReader in(shows);
  while (!in.AtEnd()) {
    std::uint32_t delta = 0;
    if (!in.Unsigned(delta) || (viewId += delta) > std::numeric_limits<std::int32_t>::max())
      return "an entry names no view id";
    Show show;
    const char* error = "";
    if (!show.Read(in, chain, error)) return error;
    auto* view = service ? service->FindView(static_cast<std::int32_t>(viewId)) : nullptr;
    if (!view) continue;
    const std::int32_t owner = view->ownerActor();
    if (owner != 0 ? owner != info.sender : master != info.sender) return "the sender does not control a view it names";
    const char* wrong = check(view->gameObject(), show);
    if (wrong == kPassOver) continue;
    if (wrong) return wrong;
    taken.push_back({view->gameObject().handle(), show});
  }
  return nullptr;
}

/// A receiver's whole work for a call that a ShowQueue sent: reads and checks every show (see
/// ReadShows) on objects of component `T`, whose copies here take them with `T::TakeShow` (its
/// owner, this client, passes over its own), with `check` for what more `T` asks. A bad call is
/// dropped whole with one line, "`what` dropped: ...". `taken` is scratch space, kept for reuse.
template <class T, class Show, class Check>
void TakeShows(const engine::net::RemoteCallInfo& info, const std::string& shows, engine::net::NetworkService* service,
               const char* what, const char* notOfKind, Check check, std::vector<TakenShow<Show>>& taken) {
  taken.clear();
  const auto checkAll = [&](const engine::GameObject& object, const Show& show) -> const char* {
    if (!object.TryGet<T>()) return notOfKind;
    if (ActsHere(object)) return kPassOver;
    return check(show);
  };
  if (const char* error = ReadShows(info, shows, service, checkAll, taken)) {
    engine::LogWarning("{} dropped: {}", what, error);
    return;
  }
  for (const auto& t : taken)
    if (engine::GameObject* o = t.object.Get()) o->Get<T>().TakeShow(t.show);
}

}  // namespace game
