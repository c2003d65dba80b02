#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/service.h"
#include "game/run/coeff_manager.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

/// The run and interface operations the run clips call. The game's own reach the managers; a
/// test puts a recorder in their place to see which calls a clip makes, with which arguments.
class RunServices {
 public:
  virtual ~RunServices() = default;
  virtual void EditStatuePoint(StatuePointType type, std::int32_t value);
  virtual void GiveExpOrGold(const engine::GameObject& creator, engine::GameObject& target, GiveType type,
                             bool computeFromKilled, float value);
  /// The HUD's quest text, with its fade (the master passes it on).
  virtual void ChangeQuest(const std::string& text);
  /// The effect `clip` for everybody at `position`; an unknown name plays nothing, with a line.
  virtual void CreateAudio(engine::Vec3 position, const std::string& clip);
  /// A line on the message bar, here only or for everybody.
  virtual void SendMessages(const std::string& message, bool isSync);
};

/// The World's run services: the game's own until a test replaces them.
struct RunServicesSlot : engine::Service {
  std::unique_ptr<RunServices> services = std::make_unique<RunServices>();
};

/// The current World's run services.
RunServices& CurrentRunServices();
/// Puts `services` in place of the World's run services.
void SetRunServices(engine::World& world, std::unique_ptr<RunServices> services);

}  // namespace game
