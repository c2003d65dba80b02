#pragma once
#include <array>
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/net/byte_writer.h"
#include "engine/net/message_codec.h"
#include "engine/net/datagram_batch.h"
#include "server/latency_histogram.h"
#include "server/rate_limiter.h"
#include "server/server_log.h"
#include "server/server_settings.h"

namespace roomservice {

/// Counters a test or the operator can read while the server runs; the master and every
/// shard add to the same ones.
struct ServerStats {
  std::atomic<std::uint64_t> malformedFrames{0};
  std::atomic<std::uint64_t> rateLimited{0};
  std::atomic<std::uint64_t> refusedConnections{0};
  std::atomic<std::uint64_t> messagesIn{0};
  std::atomic<std::uint64_t> messagesOut{0};
  /// UDP datagrams the hosts read and wrote: acknowledgements, pings and resends included.
  std::atomic<std::uint64_t> datagramsIn{0};
  std::atomic<std::uint64_t> datagramsOut{0};
  /// The master's own share of them.
  std::atomic<std::uint64_t> masterDatagramsIn{0};
  std::atomic<std::uint64_t> masterDatagramsOut{0};
  /// From the kernel's receipt of the oldest datagram a pass reads to the end of the pass's
  /// send, in microseconds: the wait for the thread, the handling and the relay's sendmsg.
  /// Sampled on every fourth pass that reads anything.
  LatencyHistogram inServerUs;
  /// Datagrams too big for ENet's receive buffer, dropped by ENet.
  std::atomic<std::uint64_t> oversizeDatagrams{0};
  /// Half-open connections and peers silent past the hello time-out, dropped.
  std::atomic<std::uint64_t> handshakeTimeouts{0};
  std::atomic<std::uint32_t> users{0};
  std::atomic<std::uint32_t> rooms{0};
  /// Frame bytes taken in and sent (a relayed frame once per receiver), in all and by message id.
  std::atomic<std::uint64_t> bytesIn{0};
  std::atomic<std::uint64_t> bytesOut{0};
  std::array<std::atomic<std::uint64_t>, 256> bytesInByKind{};
  std::array<std::atomic<std::uint64_t>, 256> bytesOutByKind{};
};

/// A connected peer as the master or a shard knows it.
struct Client {
  Client(std::uint32_t id, ENetPeer* peer, std::uint64_t nowMs, const ServerSettings& s)
      : id(id),
        peer(peer),
        connectedAtMs(nowMs),
        calls(s.messagesPerSecond, s.messageBurst),
        requests(s.requestsPerSecond, s.requestBurst) {}
  std::uint32_t id = 0;
  ENetPeer* peer = nullptr;
  bool welcomed = false;
  bool dropping = false;
  std::string nickName;
  std::string token;
  std::uint64_t connectedAtMs = 0;
  /// Calls, events and object requests share one bucket; lobby and room requests another.
  RateLimiter calls;
  RateLimiter requests;
  std::uint64_t malformed = 0;
  std::uint64_t malformedWindowStartMs = 0;
  int malformedInWindow = 0;
  std::uint64_t limited = 0;
  // On the master.
  bool inLobby = false;
  // On a shard: the room's slot (-1: none) and the actor there.
  int room = -1;
  std::int32_t actor = 0;
};

/// What the master or a shard does with its peers.
class PeerHandler {
 public:
  virtual ~PeerHandler() = default;
  /// A peer said hello and was welcomed.
  virtual void OnWelcomed(Client&) {}
  /// A peer is going (disconnected, timed out, replaced by its returning self).
  virtual void OnLeaving(Client&) {}
  /// A frame from a welcomed peer, other than Hello.
  virtual void OnFrame(Client& c, std::span<const std::uint8_t> frame) = 0;
  /// True when another user may be welcomed.
  virtual bool HasRoomForUser() const { return true; }
};

/// One ENet host and its peers: the handshake and hello with their time-out, the per-address
/// limit, session tokens, malformed-frame and rate accounting, and sending. Single-threaded:
/// every member function runs on the thread that services it.
class PeerHost {
 public:
  /// Peers refused at hello still need a slot to hear why.
  static constexpr int kSpareSlots = 32;

  PeerHost(const ServerSettings& settings, ServerStats& stats, ServerLog& log, PeerHandler& handler);
  ~PeerHost();
  PeerHost(const PeerHost&) = delete;
  PeerHost& operator=(const PeerHost&) = delete;

  /// Binds `port` (0: a free one) with `peerSlots` peers. Throws std::runtime_error.
  void Start(std::uint16_t port, int peerSlots);
  std::uint16_t port() const { return port_; }
  bool started() const { return host_ != nullptr; }
  /// Waits up to `timeoutMs` for traffic, handles everything that arrived, then sends.
  /// Returns the wall-clock nanoseconds from the first event to the end of the pass (0 when
  /// nothing came): on a machine short of cores it grows while the thread waits for one.
  std::uint64_t Service(std::uint32_t timeoutMs);
  /// Disconnects every peer with "server shut down", waits briefly, and closes the host.
  void Shutdown();

  std::size_t peerCount() const { return clients_.size(); }
  /// UDP datagrams this host has read and written since it started.
  std::uint64_t datagramsIn() const { return datagramsIn_; }
  std::uint64_t datagramsOut() const { return datagramsOut_; }
  Client* Find(std::uint32_t id);

  /// Decodes a client frame and hands the message to `handle(Client&, M&&)`; a malformed
  /// frame is counted instead.
  template <class H>
  void Dispatch(Client& c, std::span<const std::uint8_t> frame, H&& handle) {
    bool handled = false;
    auto handler = [&](auto&& message) {
      handled = true;
      handle(c, std::forward<decltype(message)>(message));
    };
    const engine::net::DecodeResult r = engine::net::DecodeMessage<engine::net::ClientMessages>(frame, handler);
    if (!r.ok && !handled) Malformed(c, r.error);
  }
  /// Counts a malformed frame; past 100 in 10 s the peer is disconnected.
  void Malformed(Client& c, const std::string& error);
  /// Whether a call, event or object request may pass; counts and logs the excess.
  bool AllowCall(Client& c);
  /// Whether a lobby or room request may pass.
  bool AllowRequest(Client& c);
  void Fail(Client& c, engine::net::MessageId op, engine::net::ErrorCode code, std::string message);

  template <class M>
  void Send(Client& c, const M& message, std::uint8_t channel = engine::net::kReliableChannel) {
    engine::net::EncodeMessage(message, scratch_);
    SendBytes(c, scratch_.bytes(), channel);
  }
  void SendBytes(Client& c, std::span<const std::uint8_t> frame, std::uint8_t channel = engine::net::kReliableChannel);
  /// Sends one packet to every client id of `ids` (ENet shares it among them).
  void SendToAll(std::span<const std::uint32_t> ids, std::span<const std::uint8_t> frame,
                 std::uint8_t channel = engine::net::kReliableChannel);
  /// The frame of the last Send or Encode, for buffering exactly what went out.
  const std::vector<std::uint8_t>& lastFrame() const { return scratch_.bytes(); }
  template <class M>
  const std::vector<std::uint8_t>& Encode(const M& message) {
    engine::net::EncodeMessage(message, scratch_);
    return scratch_.bytes();
  }
  engine::net::ByteWriter& scratch() { return scratch_; }

  /// Refuses the peer with `cause` once what is queued for it has gone.
  void Drop(Client& c, engine::net::DisconnectCause cause);

 private:
  void OnConnect(ENetPeer* peer);
  void OnDisconnect(ENetPeer* peer);
  void OnReceive(ENetPeer* peer, const ENetPacket& packet);
  void OnHello(Client& c, engine::net::Hello&& m);
  void Remove(Client& c);
  void DropStalePeers();
  /// The kernel's receipt time of the oldest datagram waiting on the socket, in nanoseconds
  /// of the real-time clock; 0 when none waits or the time is not known.
  std::uint64_t OldestWaitingDatagramNs() const;

  const ServerSettings& settings_;
  ServerStats& stats_;
  ServerLog& log_;
  PeerHandler& handler_;
  ENetHost* host_ = nullptr;
  std::uint16_t port_ = 0;
  std::uint32_t nextClientId_ = 1;
  std::map<std::uint32_t, Client> clients_;
  std::map<std::string, std::uint32_t, std::less<>> byToken_;
  // When each peer slot was first seen mid-handshake (0: not), by slot index.
  std::vector<std::uint64_t> halfOpenSinceMs_;
  std::uint64_t nextStaleCheckMs_ = 0;
  // When the last pass that read traffic started, on the monotonic clock (0: the last pass read nothing).
  std::uint64_t trafficPassStartNs_ = 0;
  std::uint64_t datagramsIn_ = 0;
  std::uint32_t passesWithTraffic_ = 0;
  std::uint64_t datagramsOut_ = 0;
  // What a pass sends leaves at its end, acknowledgements merged with what follows them.
  engine::net::DatagramBatch batch_;
  engine::net::ByteWriter scratch_;
};

/// A monotonic clock in milliseconds.
std::uint64_t NowMs();

}  // namespace roomservice
