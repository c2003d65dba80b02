/*
 * Runs each shard on its own thread and the master on the caller's, all sharing one set of
 * counters and one room directory. Every shard is started before the first thread runs, and the
 * master comes last; on shutdown the shard threads are joined before the master goes down.
 */
#include "server/room_server.h"

namespace roomservice {

RoomServer::RoomServer(ServerSettings settings)
    : settings_(std::move(settings)), directory_(settings_.shards), master_(settings_, stats_, directory_) {}

RoomServer::~RoomServer() { StopShards(); }

void RoomServer::Start() {
  for (int i = 0; i < settings_.shards; ++i) {
    shards_.push_back(std::make_unique<ShardServer>(i, settings_, stats_, directory_));
    shards_.back()->Start();
  }
  for (auto& shard : shards_) threads_.emplace_back([this, s = shard.get()] { s->Run(stopShards_); });
  master_.Start();
}

void RoomServer::Service(std::uint32_t timeoutMs) { master_.Service(timeoutMs); }

void RoomServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load(std::memory_order_relaxed)) Service(5);
  Shutdown();
}

void RoomServer::Shutdown() {
  StopShards();
  master_.Shutdown();
  stats_.users = 0;
  stats_.rooms = 0;
}

void RoomServer::StopShards() {
  stopShards_ = true;
  for (std::thread& t : threads_) t.join();
  // Lets the destructor follow Shutdown: the second call finds no thread to join.
  threads_.clear();
}

}  // namespace roomservice
