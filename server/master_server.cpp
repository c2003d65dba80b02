#include "server/master_server.h"

#include <sys/resource.h>

#include <algorithm>

#include "server/room.h"

namespace roomservice {

namespace net = engine::net;
using net::ErrorCode;
using net::MessageId;

namespace {

constexpr std::uint64_t kLobbyUpdateMs = 100;
constexpr std::uint64_t kLoadLogMs = 10000;
// A client told to make its room on a shard has this long to get there.
constexpr std::uint64_t kReservationMs = 10000;
// What a RoomList frame needs beyond its entries.
constexpr std::size_t kPageOverhead = 16;
// The master pings a quiet peer only this rarely. A client in the lobby pings every 500 ms
// itself, one in a room every 4 s: either way its pings keep the master from pinging, and
// the idle master connection of a playing client costs a datagram each way every 4 s.
constexpr std::uint32_t kPingIntervalMs = 5000;
// What a new room is guessed to cost its shard until the shard has measured it, in thousandths
// of a core: a little more than a measured room of two players each sending 50 calls and 20
// events a second. A burst of new rooms between two measurements is placed by this guess.
constexpr double kNewRoomPermille = 4.0;

std::uint64_t ProcessCpuUs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto us = [](const timeval& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000 + static_cast<std::uint64_t>(t.tv_usec);
  };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

std::size_t EncodedBytes(const net::RoomListEntry& e) {
  net::ByteWriter out;
  net::detail::FieldWriter writer{out};
  writer("entry", e);
  return out.bytes().size();
}

}  // namespace

MasterServer::MasterServer(const ServerSettings& settings, ServerStats& stats, RoomDirectory& directory)
    : settings_(settings),
      stats_(stats),
      directory_(directory),
      log_(settings.logLevel, "master"),
      host_(settings_, stats_, log_, *this) {}

void MasterServer::Start() {
  host_.Start(settings_.port, settings_.maxUsers + PeerHost::kSpareSlots);
  lastLoadLogMs_ = NowMs();
  nextLoadLogMs_ = lastLoadLogMs_ + kLoadLogMs;
  lastCpuUs_ = ProcessCpuUs();
  log_.Write(LogLevel::Info, "listening on {}:{}, at most {} users, {} shards", settings_.bindAddress, port(),
             settings_.maxUsers, directory_.shardCount());
}

void MasterServer::Service(std::uint32_t timeoutMs) {
  host_.Service(timeoutMs);
  stats_.masterDatagramsIn = host_.datagramsIn();
  stats_.masterDatagramsOut = host_.datagramsOut();
  const std::uint64_t now = NowMs();
  FlushLobbyUpdates(now);
  if (now >= nextLoadLogMs_) LogLoad(now);
}

void MasterServer::Shutdown() {
  if (!host_.started()) return;
  // The last stretch gets its line too: a run shorter than the period is summed up.
  LogLoad(NowMs());
  host_.Shutdown();
  log_.Write(LogLevel::Info, "shut down");
}

bool MasterServer::HasRoomForUser() const { return stats_.users < static_cast<std::uint32_t>(settings_.maxUsers); }

void MasterServer::OnWelcomed(Client& c) {
  enet_peer_ping_interval(c.peer, kPingIntervalMs);
  ++stats_.users;
  log_.Write(LogLevel::Info, "peer {} ({}) connected, {} of {} users", c.id, c.nickName, stats_.users.load(),
             settings_.maxUsers);
}

void MasterServer::OnLeaving(Client& c) {
  lobby_.erase(c.id);
  if (c.welcomed) --stats_.users;
}

void MasterServer::OnFrame(Client& c, std::span<const std::uint8_t> frame) {
  host_.Dispatch(c, frame, [this](Client& client, auto&& message) {
    Handle(client, std::forward<decltype(message)>(message));
  });
}

template <class M>
void MasterServer::Handle(Client& c, M&&) {
  // Room traffic belongs to the room's shard; the master has none to give it to.
  if constexpr (std::is_same_v<M, net::RaiseEvent> || std::is_same_v<M, net::Hello>) {
    return;
  } else {
    if (!host_.AllowRequest(c)) return;
    host_.Fail(c, M::kId, ErrorCode::NotInRoom, "not in a room");
  }
}

void MasterServer::Handle(Client& c, net::JoinLobby&&) {
  if (!host_.AllowRequest(c)) return;
  c.inLobby = true;
  lobby_.insert(c.id);
  host_.Send(c, net::JoinedLobby{});
  const std::uint32_t id = c.id;
  SendPages({&id, 1}, directory_.VisibleRooms(), true);
}

void MasterServer::Handle(Client& c, net::LeaveLobby&&) {
  if (!host_.AllowRequest(c)) return;
  if (!c.inLobby) return host_.Fail(c, MessageId::LeaveLobby, ErrorCode::NotInLobby, "not in the lobby");
  c.inLobby = false;
  lobby_.erase(c.id);
  host_.Send(c, net::LeftLobby{});
}

void MasterServer::Handle(Client& c, net::ListRooms&& m) {
  if (!host_.AllowRequest(c)) return;
  if (m.filter != net::kAllRoomsFilter) {
    return host_.Fail(c, MessageId::ListRooms, ErrorCode::BadFilter, "only the filter \"1\" is supported");
  }
  const std::uint32_t id = c.id;
  SendPages({&id, 1}, directory_.VisibleRooms(), true);
}

void MasterServer::Handle(Client& c, net::CreateRoom&& m) {
  const MessageId op = MessageId::CreateRoom;
  if (!host_.AllowRequest(c)) return;
  if (auto refusal = CheckCreateRoom(m)) return host_.Fail(c, op, refusal->code, std::move(refusal->message));
  if (c.token.empty()) return host_.Fail(c, op, ErrorCode::InvalidRequest, "a room is made only in a session with a token");
  const int shard = PickShard(m.maxPlayers);
  if (shard < 0) {
    log_.Write(LogLevel::Info, "peer {} ({}): new room refused, every shard is past its capacity", c.id, c.nickName);
    return host_.Fail(c, op, ErrorCode::ServerFull, net::kServerFullText);
  }
  // A name in use is refused: creating never joins an existing room.
  if (!directory_.Reserve(m.name, shard, c.token, NowMs() + kReservationMs, m.maxPlayers)) {
    return host_.Fail(c, op, ErrorCode::RoomNameTaken, "a room of that name exists");
  }
  MoveTo(c, shard);
}

void MasterServer::Handle(Client& c, net::JoinRoom&& m) {
  if (!host_.AllowRequest(c)) return;
  const auto shard = directory_.ShardOf(m.name);
  if (!shard) return host_.Fail(c, MessageId::JoinRoom, ErrorCode::RoomNotFound, "no room of that name");
  // The shard checks seats, password and expected properties: it alone knows them now.
  MoveTo(c, *shard);
}

void MasterServer::MoveTo(Client& c, int shard) {
  host_.Send(c, net::MoveToShard{.host = {}, .port = directory_.load(shard).port.load()});
}

int MasterServer::PickShard(std::uint8_t seats) const {
  int fewest = -1;
  int fewestRooms = 0;
  int filling = -1;
  double fillingPermille = 0;
  const auto capacity = static_cast<std::uint32_t>(settings_.shardCapacity * 1000);
  // Packing a shard past its capacity would only make it refuse sooner.
  const double fill = std::min(settings_.shardFillShare, settings_.shardCapacity) * 1000;
  const std::uint32_t seatsGuess = std::max<std::uint32_t>(seats, 1);
  for (int s = 0; s < directory_.shardCount(); ++s) {
    const ShardLoad& load = directory_.load(s);
    if (load.busyPermille >= capacity) continue;
    const int rooms = directory_.RoomsOn(s);
    const std::uint32_t measuredRooms = load.rooms;
    // Rooms given to the shard since it last measured itself: their players are on their way.
    const auto fresh = static_cast<std::uint32_t>(std::max(0, rooms - static_cast<int>(measuredRooms)));
    if (load.peers + (fresh + 1) * seatsGuess > load.peerLimit) continue;
    if (fewest < 0 || rooms < fewestRooms) {
      fewest = s;
      fewestRooms = rooms;
    }
    // A room's cost as the shard measured it, but never below the guess: rooms still waiting
    // for their players would make newcomers look free.
    const auto busy = static_cast<double>(load.busyPermille.load());
    const double perRoom = measuredRooms > 0 ? std::max(kNewRoomPermille, busy / measuredRooms) : kNewRoomPermille;
    const double expected = busy + fresh * perRoom;
    // Packing rooms keeps the other shards asleep: each wake-up of a thread costs as much as
    // relaying several datagrams. A packed shard must hold every seat of its rooms, as a
    // shard given only its share of the rooms would; a room without a limit fills it.
    const bool seatsFit = directory_.SeatsOn(s, load.peerLimit) + seatsGuess <= load.peerLimit;
    if (expected < fill && seatsFit && (filling < 0 || expected > fillingPermille)) {
      filling = s;
      fillingPermille = expected;
    }
  }
  return filling >= 0 ? filling : fewest;
}

void MasterServer::SendPages(std::span<const std::uint32_t> ids, const std::vector<net::RoomListEntry>& entries,
                             bool isFullList) {
  net::RoomList page{.isFullList = isFullList, .entries = {}};
  std::size_t bytes = kPageOverhead;
  const auto flush = [&] {
    host_.SendToAll(ids, host_.Encode(page));
    page.isFullList = false;
    page.entries.clear();
    bytes = kPageOverhead;
  };
  for (const net::RoomListEntry& e : entries) {
    const std::size_t size = EncodedBytes(e);
    if (!page.entries.empty() && bytes + size > net::kMaxFrameBytes) flush();
    page.entries.push_back(e);
    bytes += size;
  }
  if (!page.entries.empty() || isFullList) flush();
}

void MasterServer::FlushLobbyUpdates(std::uint64_t nowMs) {
  for (net::RoomListEntry& e : directory_.TakeChanges()) {
    std::string name = e.name;
    pendingLobby_.insert_or_assign(std::move(name), std::move(e));
  }
  if (pendingLobby_.empty()) return;
  std::vector<net::RoomListEntry> due;
  for (auto it = pendingLobby_.begin(); it != pendingLobby_.end();) {
    auto [last, fresh] = lastLobbyUpdateMs_.try_emplace(it->first, 0);
    if (!fresh && nowMs - last->second < kLobbyUpdateMs) {
      ++it;
      continue;
    }
    last->second = nowMs;
    due.push_back(std::move(it->second));
    it = pendingLobby_.erase(it);
  }
  // Rooms quiet for a while need no record of their last update.
  std::erase_if(lastLobbyUpdateMs_, [&](const auto& r) {
    return nowMs - r.second >= kLobbyUpdateMs && pendingLobby_.count(r.first) == 0;
  });
  if (due.empty() || lobby_.empty()) return;
  const std::vector<std::uint32_t> ids(lobby_.begin(), lobby_.end());
  SendPages(ids, due, false);
}

void MasterServer::LogLoad(std::uint64_t nowMs) {
  const std::uint64_t elapsedMs = std::max<std::uint64_t>(nowMs - lastLoadLogMs_, 1);
  lastLoadLogMs_ = nowMs;
  nextLoadLogMs_ = nowMs + kLoadLogMs;
  directory_.ExpireReservations(nowMs);
  const std::uint64_t cpu = ProcessCpuUs();
  const double cores = static_cast<double>(cpu - lastCpuUs_) / 1000.0 / static_cast<double>(elapsedMs);
  const std::uint64_t in = stats_.messagesIn;
  const std::uint64_t out = stats_.messagesOut;
  const std::uint64_t drops = stats_.rateLimited + stats_.malformedFrames;
  const std::uint64_t oversize = stats_.oversizeDatagrams;
  const std::uint64_t datagramsIn = stats_.datagramsIn;
  const std::uint64_t datagramsOut = stats_.datagramsOut;
  const LatencyHistogram::Counts inServer = stats_.inServerUs.Snapshot();
  const LatencyHistogram::Counts window = LatencyHistogram::Difference(inServer, lastInServer_);
  const auto ms = [&](double q) { return static_cast<double>(LatencyHistogram::Quantile(window, q)) / 1000.0; };
  std::uint32_t peers = static_cast<std::uint32_t>(host_.peerCount());
  std::string busiest;
  for (int s = 0; s < directory_.shardCount(); ++s) {
    peers += directory_.load(s).peers;
    busiest += fmt::format("{}{:.2f}", s == 0 ? "" : " ", directory_.load(s).busyPermille / 1000.0);
  }
  log_.Write(LogLevel::Info,
             "load: {} rooms, {} peers, {} messages in, {} out, {} datagrams in, {} out (master {} in, {} out), {} "
             "dropped, {} oversize datagrams in {:.1f} s; in the server p50 {:.3f} ms, p99 {:.3f} ms, p99.9 {:.3f} ms; "
             "CPU {:.2f} cores (shards {})",
             stats_.rooms.load(), peers, in - lastIn_, out - lastOut_, datagramsIn - lastDatagramsIn_,
             datagramsOut - lastDatagramsOut_, host_.datagramsIn() - lastMasterIn_,
             host_.datagramsOut() - lastMasterOut_, drops - lastDrops_, oversize - lastOversize_, elapsedMs / 1000.0,
             ms(0.5), ms(0.99), ms(0.999), cores, busiest);
  lastCpuUs_ = cpu;
  lastIn_ = in;
  lastOut_ = out;
  lastDrops_ = drops;
  lastOversize_ = oversize;
  lastDatagramsIn_ = datagramsIn;
  lastDatagramsOut_ = datagramsOut;
  lastMasterIn_ = host_.datagramsIn();
  lastMasterOut_ = host_.datagramsOut();
  lastInServer_ = inServer;
}

}  // namespace roomservice
