#pragma once
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "game/core/manager_instances.h"

namespace engine {
class GameObject;
}

namespace game {

/// Spawns summons from the network pool and keeps each creator within the cap of its
/// summons. Holds no state: the operations are static and work without a bound instance.
class SummonsManager : public BoundManager<SummonsManager> {
 public:
  /// Where the summon templates live: "Entity/Summon/" + template name.
  static constexpr std::string_view kTemplateFolder = "Entity/Summon/";

  /// On the creator's owner: makes room at the cap, takes "Entity/Summon/<templateName>" from
  /// the network pool at `location`, gives it the run's enemy level, initializes its entity
  /// and links it to `creator`. The summon, or null (logged) when the creator is gone or the
  /// template is missing or lacks an Entity or a SummonHandler.
  static engine::GameObject* CreateSummon(engine::GameObject* creator, std::string_view templateName,
                                          engine::Vec3 location);
  /// Drops destroyed entries from every list of the creator, then, when the list under `name`
  /// is at the cap of its oldest summon, parks that oldest one. True when it parked one; one
  /// call frees one place.
  static bool IsSummonAmount(engine::GameObject& creator, const std::string& name);
};

}  // namespace game
