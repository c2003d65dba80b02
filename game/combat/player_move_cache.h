#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/service.h"

namespace engine {
class World;
}

namespace game {

struct PlayerMoveSO;

/// The movement records the World's walkers have asked for, each read once: without it every
/// fresh enemy object reads and parses all of Data/PlayerMove at its first step.
class PlayerMoveCache : public engine::Service {
 public:
  /// The World's cache, made on first use.
  static PlayerMoveCache& Of(engine::World& world);

  /// The record of that id, read on the first ask (LoadPlayerMoveSO); null, logged by the
  /// load, when there is none, and then read again at the next ask.
  std::shared_ptr<const PlayerMoveSO> Get(engine::World& world, std::string_view id);

 private:
  std::map<std::string, std::shared_ptr<const PlayerMoveSO>, std::less<>> records_;
};

}  // namespace game
