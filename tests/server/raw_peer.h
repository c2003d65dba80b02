#pragma once
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/net/message_codec.h"
#include "tests/server/net_test_support.h"

namespace roomservice::testing {

// A bare ENet peer driven by the test thread, for frames no NetworkClient would send.
class RawPeer {
 public:
  explicit RawPeer(std::uint16_t port) { Open(port); }
  ~RawPeer() { Close(); }
  /// Goes without a word, as a process that died: the server learns it only by time-out.
  void Vanish() {
    enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
  }

  /// Says hello as `nick` (with `token` for its session) and waits for the welcome.
  void Hello(const std::string& nick, const std::string& token = {}) {
    hello_.appId = kAppId;
    hello_.nickName = nick;
    hello_.sessionToken = token;
    Send(hello_);
    ASSERT_TRUE(WaitForMessage(net::MessageId::Welcome));
  }
  /// Asks the master for the room, follows it to the room's shard, says hello there and joins.
  bool JoinOnShard(const std::string& room) {
    Send(net::JoinRoom{room, "", {}});
    std::uint32_t port = 0;
    if (!WaitForMessage(net::MessageId::MoveToShard, [&](net::ByteReader& in) {
          net::MoveToShard move;
          std::string error;
          if (net::DecodeBody(in, move, error, "MoveToShard")) port = move.port;
        })) {
      return false;
    }
    Close();
    Open(static_cast<std::uint16_t>(port));
    Send(hello_);
    if (!WaitForMessage(net::MessageId::Welcome)) return false;
    Send(net::JoinRoom{room, "", {}});
    return WaitForMessage(net::MessageId::JoinedRoom);
  }

  void SendBytes(const std::vector<std::uint8_t>& bytes) {
    enet_peer_send(peer_, net::kReliableChannel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }
  template <class M>
  void Send(const M& message) {
    SendBytes(net::EncodeMessage(message));
  }
  /// Waits for the server to disconnect this peer; its cause, or ~0 when it did not.
  std::uint32_t WaitForDisconnect() {
    const auto until = std::chrono::steady_clock::now() + kWait;
    ENetEvent event;
    while (std::chrono::steady_clock::now() < until) {
      if (enet_host_service(host_, &event, 5) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) return event.data;
    }
    return ~0u;
  }
  /// Services the connection for a moment, dropping what arrives.
  void Pump() {
    ENetEvent event;
    if (enet_host_service(host_, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
  /// Waits for a frame of that message id, dropping others; `read` gets its body.
  bool WaitForMessage(net::MessageId id, const std::function<void(net::ByteReader&)>& read = {}) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    ENetEvent event;
    while (std::chrono::steady_clock::now() < until) {
      if (enet_host_service(host_, &event, 5) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      const bool match = event.packet->dataLength > 0 && event.packet->data[0] == static_cast<std::uint8_t>(id);
      if (match && read) {
        net::ByteReader in({event.packet->data + 1, event.packet->dataLength - 1});
        read(in);
      }
      enet_packet_destroy(event.packet);
      if (match) return true;
    }
    return false;
  }

 private:
  void Open(std::uint16_t port) {
    host_ = enet_host_create(nullptr, 1, net::kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, net::kChannelCount, 0);
    EXPECT_TRUE(WaitForEvent(ENET_EVENT_TYPE_CONNECT));
  }
  void Close() {
    if (host_ == nullptr) return;
    enet_peer_disconnect_now(peer_, 0);
    enet_host_destroy(host_);
    host_ = nullptr;
  }

  bool WaitForEvent(ENetEventType type) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    ENetEvent event;
    while (std::chrono::steady_clock::now() < until) {
      if (enet_host_service(host_, &event, 5) > 0 && event.type == type) return true;
    }
    return false;
  }

  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  net::Hello hello_;
};

}  // namespace roomservice::testing
