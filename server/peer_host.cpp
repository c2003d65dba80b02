#include "server/peer_host.h"

#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace roomservice {

namespace net = engine::net;

std::uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

std::uint32_t ClientIdOf(ENetPeer* peer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(peer->data));
}

// No control characters: names end up in log lines and on screens.
bool CleanText(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
}

constexpr int kMalformedLimit = 100;
constexpr std::uint64_t kMalformedWindowMs = 10000;
constexpr std::uint64_t kStaleCheckMs = 100;
// The peek costs a system call: one pass in four is sample enough.
constexpr std::uint32_t kSampleEveryPasses = 4;
// enet_host_service reads at most this many datagrams a call.
constexpr std::uint32_t kMostDatagramsPerRead = 256;

std::uint64_t ClockNs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(t.tv_nsec);
}

std::uint64_t RealTimeNs() { return ClockNs(CLOCK_REALTIME); }
std::uint64_t MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }

void SleepUntilMonotonicNs(std::uint64_t untilNs) {
  const timespec until{.tv_sec = static_cast<time_t>(untilNs / 1000000000ull),
                       .tv_nsec = static_cast<long>(untilNs % 1000000000ull)};
  int slept = 0;
  do {
    slept = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  } while (slept == EINTR);
}

void CountBytes(std::atomic<std::uint64_t>& total, std::array<std::atomic<std::uint64_t>, 256>& byKind,
                std::span<const std::uint8_t> frame, std::uint64_t copies) {
  if (frame.empty() || copies == 0) return;
  total += frame.size() * copies;
  byKind[frame[0]] += frame.size() * copies;
}

}  // namespace

PeerHost::PeerHost(const ServerSettings& settings, ServerStats& stats, ServerLog& log, PeerHandler& handler)
    : settings_(settings), stats_(stats), log_(log), handler_(handler) {}

PeerHost::~PeerHost() {
  if (host_ != nullptr) enet_host_destroy(host_);
}

void PeerHost::Start(std::uint16_t port, int peerSlots) {
  if (enet_initialize() != 0) throw std::runtime_error("cannot initialise ENet");
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, settings_.bindAddress.c_str()) != 0) {
    throw std::runtime_error("bad bind address '" + settings_.bindAddress + "'");
  }
  address.port = port;
  const auto slots = static_cast<std::size_t>(std::min(peerSlots, static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID)));
  host_ = enet_host_create(&address, slots, net::kChannelCount, 0, 0);
  if (host_ == nullptr) {
    throw std::runtime_error("cannot listen on " + settings_.bindAddress + ":" + std::to_string(port));
  }
  // Leave room for the frame limit to be counted by us rather than dropped unseen by ENet.
  host_->maximumPacketSize = net::kMaxFrameBytes * 4;
  // ENet counts connections from one address, half-open ones included, and ignores the excess.
  host_->duplicatePeers = static_cast<std::size_t>(settings_.maxPerAddress);
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, settings_.socketBufferBytes);
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, settings_.socketBufferBytes);
  // The kernel stamps each datagram on receipt; a pass peeks at the oldest one's stamp.
  const int on = 1;
  setsockopt(host_->socket, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  batch_.Attach(host_->socket);
  halfOpenSinceMs_.assign(host_->peerCount, 0);
  ENetAddress bound{};
  enet_socket_get_address(host_->socket, &bound);
  port_ = bound.port;
}

std::uint64_t PeerHost::Service(std::uint32_t timeoutMs) {
  // Sleep on the socket here rather than in enet_host_service: it would read the socket once
  // more before sleeping, an empty recvmsg and two peer walks more per wake-up. A pass with
  // nothing to read still runs ENet's timers (resends, pings, time-outs).
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  if (trafficPassStartNs_ != 0 && settings_.passIntervalUs > 0) {
    // Traffic is flowing: let the interval's datagrams gather, then serve them in one pass
    // (one wake-up, one read walk; a sender's acknowledgements and a receiver's relays of
    // the interval share a datagram each).
    SleepUntilMonotonicNs(trafficPassStartNs_ + static_cast<std::uint64_t>(settings_.passIntervalUs) * 1000);
  } else {
    enet_socket_wait(host_->socket, &condition, timeoutMs);
  }
  const bool sample = (condition & ENET_SOCKET_WAIT_RECEIVE) != 0 && passesWithTraffic_++ % kSampleEveryPasses == 0;
  const std::uint64_t passStartNs = MonotonicNs();
  const std::uint64_t oldestNs = sample ? OldestWaitingDatagramNs() : 0;
  std::optional<engine::net::DatagramBatch::Pass> pass(batch_);
  ENetEvent event;
  int r = enet_host_service(host_, &event, 0);
  const auto start = std::chrono::steady_clock::now();
  const bool busy = r != 0;
  // ENet stops reading the socket at a connect or disconnect and after 256 datagrams; what
  // is left is read by the next pass at once, not after an interval.
  bool cutShort = false;
  for (;;) {
    if (r < 0) {
      // Mostly a datagram over ENet's receive buffer; counted, and summed up in the load line.
      ++stats_.oversizeDatagrams;
    } else if (r > 0) {
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
          cutShort = true;
          OnConnect(event.peer);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          cutShort = true;
          OnDisconnect(event.peer);
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          OnReceive(event.peer, *event.packet);
          enet_packet_destroy(event.packet);
          break;
        case ENET_EVENT_TYPE_NONE: break;
      }
    } else {
      break;
    }
    // Drain what has arrived before the next send pass: enet_host_service walks every peer
    // to send, which per packet would cost O(peers).
    r = enet_host_check_events(host_, &event);
  }
  // One send pass for everything this pass's events queued: a datagram per peer, joined by
  // the acknowledgements ENet queued for it as it read. The socket is read again when the next
  // pass starts, before it sleeps.
  enet_host_flush(host_);
  pass.reset();
  batch_.Flush();
  // ENet's totals are plain 32-bit counters that we take and clear each pass; what went out
  // is the batch's count, after merging.
  const std::uint64_t sent = batch_.TakeDatagramsSent();
  datagramsIn_ += host_->totalReceivedPackets;
  datagramsOut_ += sent;
  stats_.datagramsIn += host_->totalReceivedPackets;
  stats_.datagramsOut += sent;
  cutShort = cutShort || host_->totalReceivedPackets >= kMostDatagramsPerRead;
  trafficPassStartNs_ = host_->totalReceivedPackets > 0 && !cutShort ? passStartNs : 0;
  host_->totalReceivedPackets = 0;
  host_->totalSentPackets = 0;
  if (oldestNs != 0) {
    const std::uint64_t nowNs = RealTimeNs();
    stats_.inServerUs.Record(nowNs > oldestNs ? (nowNs - oldestNs) / 1000 : 0);
  }
  DropStalePeers();
  if (!busy) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

std::uint64_t PeerHost::OldestWaitingDatagramNs() const {
  std::uint8_t byte = 0;
  iovec part{.iov_base = &byte, .iov_len = 1};
  alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(timespec))];
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  if (recvmsg(host_->socket, &message, MSG_PEEK | MSG_DONTWAIT) < 0) return 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec t{};
      std::memcpy(&t, CMSG_DATA(c), sizeof t);
      return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(t.tv_nsec);
    }
  }
  return 0;
}

void PeerHost::Shutdown() {
  if (host_ == nullptr) return;
  for (auto& [id, c] : clients_) enet_peer_disconnect(c.peer, static_cast<std::uint32_t>(net::DisconnectCause::ServerShutdown));
  // Give the notices a moment to go out and be acknowledged; peers that do not answer are reset.
  const std::uint64_t until = NowMs() + 500;
  ENetEvent event;
  while (!clients_.empty() && NowMs() < until) {
    if (enet_host_service(host_, &event, 10) <= 0) continue;
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      auto it = clients_.find(ClientIdOf(event.peer));
      if (it != clients_.end()) Remove(it->second);
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
  while (!clients_.empty()) {
    Client& c = clients_.begin()->second;
    enet_peer_reset(c.peer);
    Remove(c);
  }
  enet_host_destroy(host_);
  host_ = nullptr;
}

Client* PeerHost::Find(std::uint32_t id) {
  auto it = clients_.find(id);
  return it == clients_.end() ? nullptr : &it->second;
}

void PeerHost::OnConnect(ENetPeer* peer) {
  const std::uint32_t id = nextClientId_++;
  peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  const auto timeout = static_cast<enet_uint32>(settings_.peerTimeoutMs);
  enet_peer_timeout(peer, 0, timeout, timeout);
  // Clients hold their acknowledgements for their next message, so the round trips measured
  // here swing with how often they send, not with congestion; ENet's throttle would take the
  // swings for congestion and drop relayed events. Clients throttle what they send themselves.
  peer->packetThrottleDeceleration = 0;
  halfOpenSinceMs_[static_cast<std::size_t>(peer - host_->peers)] = 0;
  clients_.try_emplace(id, id, peer, NowMs(), settings_);
  log_.Write(LogLevel::Debug, "peer {} connected", id);
}

void PeerHost::OnDisconnect(ENetPeer* peer) {
  auto it = clients_.find(ClientIdOf(peer));
  if (it == clients_.end()) return;
  log_.Write(LogLevel::Info, "peer {} ({}) left", it->second.id, it->second.nickName);
  Remove(it->second);
}

void PeerHost::Remove(Client& c) {
  handler_.OnLeaving(c);
  if (!c.token.empty()) {
    auto t = byToken_.find(c.token);
    if (t != byToken_.end() && t->second == c.id) byToken_.erase(t);
  }
  c.peer->data = nullptr;
  clients_.erase(c.id);
}

void PeerHost::OnReceive(ENetPeer* peer, const ENetPacket& packet) {
  auto it = clients_.find(ClientIdOf(peer));
  if (it == clients_.end()) return;
  Client& c = it->second;
  ++stats_.messagesIn;
  const std::span<const std::uint8_t> frame(packet.data, packet.dataLength);
  CountBytes(stats_.bytesIn, stats_.bytesInByKind, frame, 1);
  if (frame.size() > net::kMaxFrameBytes) {
    return Malformed(c, "frame of " + std::to_string(frame.size()) + " bytes is over the limit");
  }
  if (!frame.empty() && frame[0] == static_cast<std::uint8_t>(net::MessageId::Hello)) {
    net::Hello hello;
    std::string error;
    net::ByteReader in(frame.subspan(1));
    if (!net::DecodeBody(in, hello, error, "Hello")) return Malformed(c, error);
    return OnHello(c, std::move(hello));
  }
  if (!c.welcomed) return Malformed(c, "request before hello");
  handler_.OnFrame(c, frame);
}

void PeerHost::OnHello(Client& c, net::Hello&& m) {
  if (c.welcomed) return Malformed(c, "second hello");
  const auto fits = [](const std::string& s) { return s.size() <= net::kMaxNameBytes && CleanText(s); };
  if (m.appId.empty() || !fits(m.appId) || !fits(m.appVersion) || !fits(m.nickName) || !fits(m.sessionToken)) {
    // Its own cause, so the player learns why instead of waiting for the hello time-out.
    return Drop(c, net::DisconnectCause::BadHello);
  }
  c.nickName = std::move(m.nickName);
  if (m.protocolVersion != net::kProtocolVersion) return Drop(c, net::DisconnectCause::ProtocolMismatch);
  if (std::find(settings_.appIds.begin(), settings_.appIds.end(), m.appId) == settings_.appIds.end()) {
    return Drop(c, net::DisconnectCause::UnknownApplication);
  }
  if (!m.sessionToken.empty()) {
    // The same session back on a new connection: its old one is a ghost, gone at once.
    auto ghost = byToken_.find(m.sessionToken);
    if (ghost != byToken_.end()) {
      if (Client* old = Find(ghost->second)) {
        log_.Write(LogLevel::Info, "peer {} ({}) replaces its own ghost, peer {}", c.id, c.nickName, old->id);
        ENetPeer* oldPeer = old->peer;
        Remove(*old);
        enet_peer_reset(oldPeer);
      }
    }
  }
  if (!handler_.HasRoomForUser()) return Drop(c, net::DisconnectCause::MaxConcurrentUsers);
  c.welcomed = true;
  c.token = std::move(m.sessionToken);
  if (!c.token.empty()) byToken_[c.token] = c.id;
  Send(c, net::Welcome{});
  handler_.OnWelcomed(c);
}

void PeerHost::Malformed(Client& c, const std::string& error) {
  ++stats_.malformedFrames;
  if (c.malformed++ == 0) {
    log_.Write(LogLevel::Warn, "peer {} ({}): dropped a malformed frame ({}); further ones are counted", c.id,
               c.nickName, error);
  }
  const std::uint64_t now = NowMs();
  if (now - c.malformedWindowStartMs > kMalformedWindowMs) {
    c.malformedWindowStartMs = now;
    c.malformedInWindow = 0;
  }
  if (++c.malformedInWindow == kMalformedLimit) {
    log_.Write(LogLevel::Warn, "peer {} ({}): {} malformed frames in {} s, disconnected", c.id, c.nickName,
               kMalformedLimit, kMalformedWindowMs / 1000);
    enet_peer_disconnect(c.peer, static_cast<std::uint32_t>(net::DisconnectCause::ConnectionLost));
  }
}

bool PeerHost::AllowCall(Client& c) {
  if (c.calls.Allow(NowMs())) return true;
  ++stats_.rateLimited;
  if (c.limited++ == 0) {
    log_.Write(LogLevel::Warn, "peer {} ({}): over {} calls, events and object requests per second, dropping the excess",
               c.id, c.nickName, settings_.messagesPerSecond);
  }
  return false;
}

bool PeerHost::AllowRequest(Client& c) {
  if (c.requests.Allow(NowMs())) return true;
  ++stats_.rateLimited;
  if (c.limited++ == 0) {
    log_.Write(LogLevel::Warn, "peer {} ({}): over {} lobby and room requests per second, dropping the excess", c.id,
               c.nickName, settings_.requestsPerSecond);
  }
  return false;
}

void PeerHost::Fail(Client& c, net::MessageId op, net::ErrorCode code, std::string message) {
  log_.Write(LogLevel::Debug, "peer {}: {} refused: {}", c.id, net::detail::MessageName(op), message);
  Send(c, net::OperationFailed{static_cast<std::uint8_t>(op), code, std::move(message)});
}

void PeerHost::SendBytes(Client& c, std::span<const std::uint8_t> frame, std::uint8_t channel) {
  const enet_uint32 flags = channel == net::kEventChannel ? 0 : ENET_PACKET_FLAG_RELIABLE;
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), flags);
  if (enet_peer_send(c.peer, channel, packet) != 0) {
    enet_packet_destroy(packet);
  } else {
    ++stats_.messagesOut;
    CountBytes(stats_.bytesOut, stats_.bytesOutByKind, frame, 1);
  }
}

void PeerHost::SendToAll(std::span<const std::uint32_t> ids, std::span<const std::uint8_t> frame, std::uint8_t channel) {
  if (ids.empty()) return;
  const enet_uint32 flags = channel == net::kEventChannel ? 0 : ENET_PACKET_FLAG_RELIABLE;
  // One packet shared by every receiver; ENet frees it after the last send.
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), flags);
  std::uint64_t sent = 0;
  for (std::uint32_t id : ids) {
    auto it = clients_.find(id);
    if (it != clients_.end() && enet_peer_send(it->second.peer, channel, packet) == 0) ++sent;
  }
  stats_.messagesOut += sent;
  CountBytes(stats_.bytesOut, stats_.bytesOutByKind, frame, sent);
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void PeerHost::Drop(Client& c, net::DisconnectCause cause) {
  ++stats_.refusedConnections;
  c.dropping = true;
  log_.Write(LogLevel::Info, "peer {} ({}) refused: {}", c.id, c.nickName, net::DisconnectCauseText(cause));
  enet_peer_disconnect_later(c.peer, static_cast<std::uint32_t>(cause));
}

void PeerHost::DropStalePeers() {
  const std::uint64_t now = NowMs();
  if (now < nextStaleCheckMs_) return;
  nextStaleCheckMs_ = now + std::min<std::uint64_t>(kStaleCheckMs, static_cast<std::uint64_t>(settings_.helloTimeoutMs));
  const auto limit = static_cast<std::uint64_t>(settings_.helloTimeoutMs);
  // Half-open connections never reach us as events: walk the slots for them.
  for (std::size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer& peer = host_->peers[i];
    const bool handshaking = peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                             peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
                             peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
    if (!handshaking) {
      halfOpenSinceMs_[i] = 0;
    } else if (halfOpenSinceMs_[i] == 0) {
      halfOpenSinceMs_[i] = now;
    } else if (now - halfOpenSinceMs_[i] > limit) {
      ++stats_.handshakeTimeouts;
      halfOpenSinceMs_[i] = 0;
      enet_peer_reset(&peer);
    }
  }
  for (auto& [id, c] : clients_) {
    if (!c.welcomed && !c.dropping && c.peer->state == ENET_PEER_STATE_CONNECTED && now - c.connectedAtMs > limit) {
      ++stats_.handshakeTimeouts;
      Drop(c, net::DisconnectCause::NoHello);
    }
  }
}

}  // namespace roomservice
