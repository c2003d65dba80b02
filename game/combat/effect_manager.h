#pragma once
#include <string>

#include "engine/core/math.h"
#include "game/combat/effect_type.h"
#include "game/core/manager_instances.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// Sprite effects shown on every client. `CreateEffect` sends the effect's animation-state name
/// as broadcast event 3; every client, the sender included, plays it on an effect object of its
/// own local pool. Also routes the white hit flash of event 1 to the hit entity's outline.
class EffectManager : public BoundManager<EffectManager> {
 public:
  /// Fills the broadcast slots of the sprite effect and the white flash.
  void Start() override;
  void OnDestroy() override;

  /// Shows the effect at a position on every client: turned by `angle` degrees about the screen
  /// axis, mirrored horizontally when `isFlip`. A type that names no effect shows nothing.
  static void CreateEffect(engine::Vec3 position, EffectType effectType, float angle = 0, bool isFlip = false);
  /// The animation-state name of a type; "" for `None` and any value that is not one member.
  static const std::string& FindEffect(EffectType effectType);
  /// The template of the pooled effect object.
  static const std::string& GetEffectGameobject();

  /// Plays a named state here only, on an effect object from the local pool: the receiver of
  /// event 3. An empty name shows nothing.
  void ShowLocalEffect(const std::string& stateName, engine::Vec3 position, float angle, bool isFlip);

  /// Template of the effect object: an `EffectAutoDestroy` with its animator on the child
  /// "View Container/Sprite Main".
  std::string effectGameobject = "Effect/EffectObject";
};

/// Registers the effect types and components (and the animator they use) once.
void RegisterEffectTypes(engine::reflect::Registry& registry);

}  // namespace game
