#include "engine/net/datagram_batch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine::net {

namespace {

// The batch of the pass under way on this thread. Set and cleared by DatagramBatch::Pass
// only: ENet's socket send has no argument through which to find it.
thread_local DatagramBatch* tCurrentBatch = nullptr;

// Merged datagrams stay within what ENet itself sends by default, so no path drops them.
constexpr std::size_t kMergedLimit = ENET_HOST_DEFAULT_MTU;
constexpr std::uint16_t kSentTime = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
constexpr std::uint16_t kCompressed = ENET_PROTOCOL_HEADER_FLAG_COMPRESSED;
constexpr std::uint16_t kFlags = ENET_PROTOCOL_HEADER_FLAG_MASK;
// The peer id, and the sent time when the flag says so, both in network order.
constexpr std::size_t kShortHeader = 2;
constexpr std::size_t kLongHeader = 4;
// sendmmsg takes at most this many messages a call.
constexpr std::size_t kMostPerCall = 1024;
constexpr std::size_t kAckSize = sizeof(ENetProtocolAcknowledge);
constexpr std::size_t kSmallestTable = 64;

std::uint16_t PeerField(const std::uint8_t* datagram) {
  return static_cast<std::uint16_t>((datagram[0] << 8) | datagram[1]);
}

std::size_t HeaderSize(std::uint16_t peerField) { return (peerField & kSentTime) != 0 ? kLongHeader : kShortHeader; }

sockaddr_in SocketAddress(const ENetAddress& address) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(address.port);
  to.sin_addr.s_addr = address.host;
  return to;
}

// True for a datagram that carries acknowledgements and nothing else.
bool AcksOnly(const std::uint8_t* datagram, std::size_t size) {
  const std::uint16_t field = PeerField(datagram);
  if ((field & kCompressed) != 0) return false;
  std::size_t at = HeaderSize(field);
  if (at >= size) return false;
  for (; at < size; at += kAckSize) {
    if (size - at < kAckSize || (datagram[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_ACKNOWLEDGE) {
      return false;
    }
  }
  return true;
}

std::uint64_t KeyOf(const ENetAddress& address) {
  return (static_cast<std::uint64_t>(address.host) << 16) | address.port;
}

std::size_t TotalSize(const ENetBuffer* buffers, std::size_t count) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += buffers[i].dataLength;
  return size;
}

// What ENet's own send does: one sendmsg; a full buffer loses the datagram, as the network may.
int SendNow(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, std::size_t count) {
  msghdr message{};
  sockaddr_in to{};
  if (address != nullptr) {
    to = SocketAddress(*address);
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
  }
  // ENetBuffer is laid out as an iovec on this platform.
  message.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
  message.msg_iovlen = count;
  const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
  if (sent < 0) return errno == EWOULDBLOCK ? 0 : -1;
  return static_cast<int>(sent);
}

}  // namespace

DatagramBatch::Pass::Pass(DatagramBatch& batch) : previous_(tCurrentBatch) { tCurrentBatch = &batch; }

DatagramBatch::Pass::~Pass() { tCurrentBatch = previous_; }

DatagramBatch* DatagramBatch::Current() { return tCurrentBatch; }

void DatagramBatch::Attach(ENetSocket socket) {
  if (socket == socket_) return;
  socket_ = socket;
  count_ = 0;
  std::fill(latestTo_.begin(), latestTo_.end(), 0u);
}

std::size_t DatagramBatch::SlotOf(std::uint64_t key) const {
  const std::size_t mask = latestTo_.size() - 1;
  std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (latestTo_[slot] != 0 && held_[latestTo_[slot] - 1].key != key) slot = (slot + 1) & mask;
  return slot;
}

void DatagramBatch::IndexLatest(std::size_t index) {
  if ((count_ + 1) * 2 > latestTo_.size()) {
    latestTo_.assign(std::max(kSmallestTable, latestTo_.size() * 2), 0u);
    for (std::size_t i = 0; i < count_; ++i) {
      if (i != index) latestTo_[SlotOf(held_[i].key)] = static_cast<std::uint32_t>(i + 1);
    }
  }
  latestTo_[SlotOf(held_[index].key)] = static_cast<std::uint32_t>(index + 1);
}

bool DatagramBatch::Hold(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                         std::size_t bufferCount) {
  const std::size_t size = TotalSize(buffers, bufferCount);
  if (socket != socket_ || address == nullptr || size < kShortHeader || size > ENET_PROTOCOL_MAXIMUM_MTU) return false;
  if (count_ == held_.size()) held_.emplace_back();
  Datagram& next = held_[count_];
  std::size_t at = 0;
  for (std::size_t i = 0; i < bufferCount; ++i) {
    std::memcpy(next.bytes.data() + at, buffers[i].data, buffers[i].dataLength);
    at += buffers[i].dataLength;
  }
  const std::uint64_t key = KeyOf(*address);
  const bool acksOnly = AcksOnly(next.bytes.data(), size);
  if (!latestTo_.empty()) {
    const std::uint32_t latest = latestTo_[SlotOf(key)];
    if (latest != 0) {
      Datagram& held = held_[latest - 1];
      if (MergeInto(held, next.bytes.data(), size)) {
        held.acksOnly = held.acksOnly && acksOnly;
        return true;
      }
    }
  }
  next.key = key;
  next.size = size;
  next.to = SocketAddress(*address);
  next.acksOnly = acksOnly;
  next.heldSince = std::chrono::steady_clock::now();
  IndexLatest(count_);
  ++count_;
  return true;
}

bool DatagramBatch::MergeInto(Datagram& held, const std::uint8_t* bytes, std::size_t size) const {
  const std::uint16_t heldField = PeerField(held.bytes.data());
  const std::uint16_t field = PeerField(bytes);
  // Another session to the same address (a reconnect) keeps its own datagram.
  if (((heldField | field) & kCompressed) != 0 || (heldField & ~kFlags) != (field & ~kFlags)) return false;
  const std::size_t header = HeaderSize(field);
  // The merged header carries a sent time if either had one: the earlier one's when both did,
  // which the receiver echoes for the commands that ask for an acknowledgement.
  const bool addTime = (heldField & kSentTime) == 0 && (field & kSentTime) != 0;
  const std::size_t merged = held.size + (addTime ? kLongHeader - kShortHeader : 0) + size - header;
  if (merged > kMergedLimit) return false;
  if (addTime) {
    std::memmove(held.bytes.data() + kLongHeader, held.bytes.data() + kShortHeader, held.size - kShortHeader);
    std::memcpy(held.bytes.data() + kShortHeader, bytes + kShortHeader, kLongHeader - kShortHeader);
    held.bytes[0] = static_cast<std::uint8_t>(held.bytes[0] | (kSentTime >> 8));
    held.size += kLongHeader - kShortHeader;
  }
  std::memcpy(held.bytes.data() + held.size, bytes + header, size - header);
  held.size = merged;
  return true;
}

void DatagramBatch::Flush() {
  SendHeld([](const Datagram&, std::size_t) { return false; });
}

void DatagramBatch::FlushKeepingAcks(std::chrono::microseconds hold) {
  const auto now = std::chrono::steady_clock::now();
  // Only the latest datagram to a peer waits: acknowledgements never trail what followed them.
  SendHeld([&](const Datagram& d, std::size_t index) {
    return d.acksOnly && now - d.heldSince < hold && latestTo_[SlotOf(d.key)] == index + 1;
  });
}

template <class Keep>
void DatagramBatch::SendHeld(Keep keep) {
  messages_.clear();
  parts_.resize(count_);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    Datagram& d = held_[i];
    if (keep(d, i)) {
      parts_[i] = iovec{};
      ++kept;
      continue;
    }
    parts_[i] = iovec{.iov_base = d.bytes.data(), .iov_len = d.size};
    mmsghdr& m = messages_.emplace_back();
    m.msg_hdr.msg_name = &d.to;
    m.msg_hdr.msg_namelen = sizeof d.to;
    m.msg_hdr.msg_iov = &parts_[i];
    m.msg_hdr.msg_iovlen = 1;
  }
  std::size_t at = 0;
  while (at < messages_.size()) {
    const int sent = sendmmsg(socket_, messages_.data() + at,
                              static_cast<unsigned>(std::min(messages_.size() - at, kMostPerCall)), MSG_NOSIGNAL);
    if (sent > 0) {
      at += static_cast<std::size_t>(sent);
      datagramsSent_ += static_cast<std::uint64_t>(sent);
    } else if (errno != EINTR) {
      // The datagram the kernel refused is lost; the rest still go.
      ++at;
    }
  }
  if (kept > 0) {
    // The kept ones move to the front, in their order, indexed again.
    std::size_t to = 0;
    for (std::size_t i = 0; i < count_ && to < kept; ++i) {
      if (parts_[i].iov_base == nullptr) {
        if (i != to) std::swap(held_[i], held_[to]);
        ++to;
      }
    }
  }
  std::fill(latestTo_.begin(), latestTo_.end(), 0u);
  count_ = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    IndexLatest(count_);
    ++count_;
  }
}

std::uint64_t DatagramBatch::TakeDatagramsSent() {
  const std::uint64_t sent = datagramsSent_;
  datagramsSent_ = 0;
  return sent;
}

}  // namespace engine::net

// ENet's socket send, replaced for the process: a datagram from a socket whose batch has a
// pass under way on this thread is held for it, any other is sent at once as ENet would.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
  engine::net::DatagramBatch* batch = engine::net::DatagramBatch::Current();
  if (batch != nullptr && batch->Hold(socket, address, buffers, bufferCount)) {
    return static_cast<int>(engine::net::TotalSize(buffers, bufferCount));
  }
  return engine::net::SendNow(socket, address, buffers, bufferCount);
}
