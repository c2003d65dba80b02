/*
 * Checks how outgoing ENet datagrams are gathered, using real UDP sockets on loopback and
 * comparing the exact bytes that arrive. While a pass object lives, sends on the attached socket
 * are held and joined per peer; a flush after the pass lets them go. The tests build datagrams by
 * hand, send them through ENet's own socket call, then read the receiving socket. They cover what
 * may merge, what must stay apart, how long lone acknowledgements wait, and many peers in one
 * pass.
 */
#include "engine/net/datagram_batch.h"

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace engine::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two UDP sockets on loopback: what the batch sends from one, the other reads.
struct LoopbackPair {
  LoopbackPair() {
    // The zeroed port lets the system pick a free one, so parallel runs do not collide. The port
    // is read back after the bind to give the sender its target.
    ENetAddress any{};
    enet_address_set_host_ip(&any, "127.0.0.1");
    from = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    to = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    enet_socket_bind(to, &any);
    enet_socket_get_address(to, &toAddress);
    // Without a timeout, a datagram that never arrives would hang the test in a blocking read; now
    // the read fails after a second.
    timeval wait{.tv_sec = 1, .tv_usec = 0};
    setsockopt(to, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~LoopbackPair() {
    enet_socket_destroy(from);
    enet_socket_destroy(to);
  }
  // Sends `datagram` in two buffers, as ENet gathers a header and its commands.
  int Send(const Bytes& datagram) const {
    // The first buffer is always two bytes, so a datagram must have at least two or the second
    // size would wrap around. The casts are there because ENet's buffer takes a non-const pointer
    // even for sending.
    const ENetBuffer parts[] = {{const_cast<std::uint8_t*>(datagram.data()), 2},
                                {const_cast<std::uint8_t*>(datagram.data()) + 2, datagram.size() - 2}};
    return enet_socket_send(from, &toAddress, parts, 2);
  }
  std::vector<Bytes> Received() const {
    std::vector<Bytes> out;
    std::uint8_t buffer[ENET_PROTOCOL_MAXIMUM_MTU];
    for (;;) {
      // Only the first read may wait. Once something has arrived the rest is read without
      // blocking, and the first failed read ends the list, so an empty result costs the full
      // second.
      const ssize_t n = recv(to, buffer, sizeof buffer, out.empty() ? 0 : MSG_DONTWAIT);
      if (n < 0) return out;
      out.emplace_back(buffer, buffer + n);
    }
  }
  ENetSocket from, to;
  ENetAddress toAddress{};
};

// A datagram of peer 5, session 1: the flags, then a sent time when flagged, then `commands`.
Bytes Datagram(std::uint16_t flags, const Bytes& commands, std::uint16_t sentTime = 0x1234) {
  // Peer and session share the first 16 bits with the flags, and the high byte is written first.
  // Without flags the field is 0x1005; with the sent time flag it is 0x9005, and two bytes of time
  // follow.
  const std::uint16_t field = static_cast<std::uint16_t>(flags | (1 << ENET_PROTOCOL_HEADER_SESSION_SHIFT) | 5);
  // Reserved ahead: GCC 12's Release build otherwise warns on the insert below for a two-byte start.
  Bytes d;
  d.reserve(4 + commands.size());
  d.push_back(static_cast<std::uint8_t>(field >> 8));
  d.push_back(static_cast<std::uint8_t>(field & 0xFF));
  if ((flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0) {
    d.push_back(static_cast<std::uint8_t>(sentTime >> 8));
    d.push_back(static_cast<std::uint8_t>(sentTime & 0xFF));
  }
  d.insert(d.end(), commands.begin(), commands.end());
  return d;
}

constexpr std::uint16_t kTime = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;

TEST(DatagramBatch, ADatagramJoinsTheOneHeldForItsPeerWithOneHeader) {
  const Bytes acks{1, 2, 3, 4}, relay{5, 6, 7};
  const struct {
    const char* what;
    Bytes first, second;
    Bytes expected;
  } cases[] = {
      {"neither timed", Datagram(0, acks), Datagram(0, relay), Datagram(0, {1, 2, 3, 4, 5, 6, 7})},
      {"the later timed: its time joins the header", Datagram(0, acks), Datagram(kTime, relay, 0xBEEF),
       Datagram(kTime, {1, 2, 3, 4, 5, 6, 7}, 0xBEEF)},
      {"both timed: the earlier time stays", Datagram(kTime, acks, 0x1111), Datagram(kTime, relay, 0x2222),
       Datagram(kTime, {1, 2, 3, 4, 5, 6, 7}, 0x1111)},
  };
  for (const auto& c : cases) {
    // The sockets are declared before the batch, so the batch is destroyed first, while the socket
    // it is attached to is still open.
    LoopbackPair pair;
    DatagramBatch batch;
    batch.Attach(pair.from);
    {
      DatagramBatch::Pass pass(batch);
      // A held send still reports the full length, as ENet expects from a datagram that went out.
      EXPECT_EQ(pair.Send(c.first), static_cast<int>(c.first.size())) << c.what;
      EXPECT_EQ(pair.Send(c.second), static_cast<int>(c.second.size())) << c.what;
    }
    batch.Flush();
    // The second header is dropped in the merge: 6 and 5 untimed bytes become one datagram of 9.
    EXPECT_EQ(pair.Received(), std::vector<Bytes>{c.expected}) << c.what;
    EXPECT_EQ(batch.TakeDatagramsSent(), 1u) << c.what;
  }
}

TEST(DatagramBatch, DatagramsThatMustNotMergeGoAsTheyCameInOrder) {
  const Bytes small{1, 2, 3};
  Bytes otherSession = Datagram(0, {9});
  // The session bits are flipped in the high byte: 0x20 becomes 0x10, or session 1 becomes 2, with
  // the same peer and address.
  otherSession[0] = static_cast<std::uint8_t>(otherSession[0] ^ (ENET_PROTOCOL_HEADER_SESSION_MASK >> 8));
  // A compressed datagram's flag covers all that follows its header, so plain commands cannot be
  // appended to it. In the last case each datagram is 802 bytes, but joined they would be 1,602.
  const struct {
    const char* what;
    Bytes first, second;
  } cases[] = {
      {"another session of the address", Datagram(0, small), otherSession},
      {"compressed", Datagram(ENET_PROTOCOL_HEADER_FLAG_COMPRESSED, small), Datagram(0, small)},
      {"past the MTU together", Datagram(0, Bytes(800, 1)), Datagram(0, Bytes(800, 2))},
  };
  for (const auto& c : cases) {
    LoopbackPair pair;
    DatagramBatch batch;
    batch.Attach(pair.from);
    {
      DatagramBatch::Pass pass(batch);
      pair.Send(c.first);
      pair.Send(c.second);
      // Nothing leaves before the flush.
      std::uint8_t peek = 0;
      // Peeking leaves a datagram in the queue, so one that was sent too early is not lost to the
      // later comparison.
      EXPECT_EQ(recv(pair.to, &peek, 1, MSG_DONTWAIT | MSG_PEEK), -1) << c.what;
    }
    batch.Flush();
    EXPECT_EQ(pair.Received(), (std::vector<Bytes>{c.first, c.second})) << c.what;
  }
  // Outside a pass a send goes at once.
  LoopbackPair pair;
  DatagramBatch batch;
  batch.Attach(pair.from);
  pair.Send(Datagram(0, small));
  EXPECT_EQ(pair.Received(), std::vector<Bytes>{Datagram(0, small)});
  // The count covers what the batch flushed, so a send that went straight out adds nothing.
  EXPECT_EQ(batch.TakeDatagramsSent(), 0u);
}

// An acknowledgement of reliable command `sequence`, as ENet writes it.
Bytes Ack(std::uint8_t sequence) { return {ENET_PROTOCOL_COMMAND_ACKNOWLEDGE, 0, 0, sequence, 0, sequence, 0, 0}; }

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(DatagramBatch, LoneAcknowledgementsWaitForTheNextDatagramToTheirPeerWithinTheHold) {
  using std::chrono::hours;
  using std::chrono::microseconds;
  const Bytes call{ENET_PROTOCOL_COMMAND_SEND_RELIABLE | 0x80, 1, 0, 9};
  // With its two-byte header this makes 1,397 bytes. The 8 bytes of one acknowledgement would
  // bring it to 1,405, too large to join.
  const Bytes big(1395, ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE);
  // An hour cannot pass during the test and a hold of zero is over at once, so both sides of the
  // time limit are checked without sleeping.
  const struct {
    const char* what;
    microseconds hold;
    std::vector<Bytes> first;
    std::vector<Bytes> afterFirst;  // what the flush of the first pass sends
    Bytes second;                   // what the next pass sends; it is flushed in full
    std::vector<Bytes> afterSecond;
  } cases[] = {
      {"acknowledgements ride with the next call", hours(1), {Datagram(0, Ack(1)), Datagram(0, Ack(2))}, {},
       Datagram(kTime, call, 0x4242), {Datagram(kTime, Joined({Ack(1), Ack(2), call}), 0x4242)}},
      {"past the hold they go alone", microseconds(0), {Datagram(0, Ack(1))}, {Datagram(0, Ack(1))},
       Datagram(kTime, call), {Datagram(kTime, call)}},
      {"acknowledgements beside a call go with it", hours(1), {Datagram(0, Ack(1)), Datagram(kTime, call)},
       {Datagram(kTime, Joined({Ack(1), call}))}, Datagram(0, Ack(2)), {Datagram(0, Ack(2))}},
      {"what cannot join them goes after them", hours(1), {Datagram(0, Ack(1))}, {}, Datagram(0, big),
       {Datagram(0, Ack(1)), Datagram(0, big)}},
  };
  for (const auto& c : cases) {
    LoopbackPair pair;
    DatagramBatch batch;
    batch.Attach(pair.from);
    {
      DatagramBatch::Pass pass(batch);
      for (const Bytes& d : c.first) pair.Send(d);
    }
    batch.FlushKeepingAcks(c.hold);
    // The expected silence is checked with a peek, because the normal read would wait a whole
    // second for nothing.
    if (c.afterFirst.empty()) {
      std::uint8_t peek = 0;
      EXPECT_EQ(recv(pair.to, &peek, 1, MSG_DONTWAIT | MSG_PEEK), -1) << c.what;
    } else {
      EXPECT_EQ(pair.Received(), c.afterFirst) << c.what;
    }
    {
      DatagramBatch::Pass pass(batch);
      pair.Send(c.second);
    }
    // The full flush ignores the hold, so even a lone acknowledgement leaves here and nothing
    // remains held.
    batch.Flush();
    EXPECT_EQ(pair.Received(), c.afterSecond) << c.what;
    EXPECT_EQ(batch.held(), 0u) << c.what;
  }
}

TEST(DatagramBatch, ManyPeersInAPassEachGetOneDatagramInOrder) {
  // More peers than the first table holds: each one's two datagrams still merge, in order.
  constexpr int kPeers = 200;
  LoopbackPair pair;
  DatagramBatch batch;
  batch.Attach(pair.from);
  std::vector<ENetSocket> receivers;
  std::vector<ENetAddress> addresses;
  for (int i = 0; i < kPeers; ++i) {
    ENetAddress any{};
    enet_address_set_host_ip(&any, "127.0.0.1");
    receivers.push_back(enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM));
    enet_socket_bind(receivers.back(), &any);
    // The new entry's address is used at once, before the vector can grow again and move it.
    enet_socket_get_address(receivers.back(), &addresses.emplace_back());
  }
  {
    DatagramBatch::Pass pass(batch);
    // Every peer gets its first datagram before any gets its second, so the batch has to find each
    // held one again among 200.
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < kPeers; ++i) {
        const Bytes d = Datagram(0, {static_cast<std::uint8_t>(round), static_cast<std::uint8_t>(i)});
        // The bytes live only until the end of this loop turn, so the batch must hold a copy for
        // the later flush.
        const ENetBuffer part{const_cast<std::uint8_t*>(d.data()), d.size()};
        enet_socket_send(pair.from, &addresses[static_cast<std::size_t>(i)], &part, 1);
      }
    }
  }
  batch.Flush();
  // 400 sends leave as 200 datagrams, one for each peer.
  EXPECT_EQ(batch.TakeDatagramsSent(), static_cast<std::uint64_t>(kPeers));
  for (int i = 0; i < kPeers; ++i) {
    std::uint8_t buffer[64];
    const ssize_t n = recv(receivers[static_cast<std::size_t>(i)], buffer, sizeof buffer, MSG_DONTWAIT);
    const auto peer = static_cast<std::uint8_t>(i);
    // A failed read gives -1, which is raised to 0 so that it compares as an empty datagram and
    // not as an invalid range. Round 0 has to come before round 1.
    EXPECT_EQ(Bytes(buffer, buffer + std::max<ssize_t>(n, 0)), Datagram(0, {0, peer, 1, peer})) << "peer " << i;
    enet_socket_destroy(receivers[static_cast<std::size_t>(i)]);
  }
}

}  // namespace
}  // namespace engine::net
