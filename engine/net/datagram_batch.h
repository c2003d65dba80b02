#pragma once
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::net {

/// Holds the datagrams one ENet host sends during a service pass and puts them on the wire at
/// the pass's end, with one `sendmmsg`. ENet sends the acknowledgements of what it reads in
/// a datagram of their own, before the pass has handled anything; held back, they join the
/// datagram the pass sends the same peer later (a server's relays, a client's calls). A held
/// datagram and a later one to the same address are merged while they fit ENet's default
/// MTU: one protocol header, the earlier datagram's commands, then the later's, so the
/// receiver reads them in the order they were sent.
///
/// ENet's socket send is replaced for the whole process (see the .cpp); it holds datagrams
/// only on a thread inside a `Pass` of a batch, and only those from the batch's socket.
/// Hosts whose datagrams are held must not use checksums or compression (the room service's
/// and its clients' do not): a merged datagram would fail the one and is never made of the other.
class DatagramBatch {
 public:
  /// While one lives, this thread's sends from the batch's socket are held.
  class Pass {
   public:
    explicit Pass(DatagramBatch& batch);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    DatagramBatch* previous_;
  };

  /// The socket whose datagrams are held; whatever is held for the previous one is dropped
  /// (its host is gone, and the descriptor may be another socket's by now).
  void Attach(ENetSocket socket);
  /// Sends every held datagram; what the kernel refuses is lost, as a sendmsg's would be.
  void Flush();
  /// As Flush, but a datagram of acknowledgements only, first held less than `hold` ago, stays
  /// held to ride with the next datagram to its peer.
  void FlushKeepingAcks(std::chrono::microseconds hold);
  /// Datagrams held now.
  std::size_t held() const { return count_; }
  /// Datagrams put on the wire since the last call.
  std::uint64_t TakeDatagramsSent();

  /// The batch of this thread's current pass, or null.
  static DatagramBatch* Current();
  /// Holds a datagram ENet sends from `socket`; false when it is not this batch's to hold.
  bool Hold(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, std::size_t bufferCount);

 private:
  struct Datagram {
    std::uint64_t key = 0;  // address and port
    sockaddr_in to{};
    std::size_t size = 0;
    bool acksOnly = false;
    std::chrono::steady_clock::time_point heldSince;
    std::array<std::uint8_t, ENET_PROTOCOL_MAXIMUM_MTU> bytes{};
  };
  bool MergeInto(Datagram& held, const std::uint8_t* bytes, std::size_t size) const;
  /// Sends the held datagrams for which `keep` is false, in order; the others move to the front.
  template <class Keep>
  void SendHeld(Keep keep);
  /// The slot of `key` in `latestTo_`: the one holding it, or the empty one where it belongs.
  std::size_t SlotOf(std::uint64_t key) const;
  void IndexLatest(std::size_t index);

  ENetSocket socket_ = ENET_SOCKET_NULL;
  // Reused pass after pass; `count_` of them are held now.
  std::vector<Datagram> held_;
  std::size_t count_ = 0;
  // The latest held datagram to each address: an open-addressed table of index + 1 (0: empty),
  // at most half full, cleared each pass; a pass sends to few peers.
  std::vector<std::uint32_t> latestTo_;
  std::vector<mmsghdr> messages_;
  std::vector<iovec> parts_;
  std::uint64_t datagramsSent_ = 0;
};

}  // namespace engine::net
