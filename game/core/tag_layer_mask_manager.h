#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "game/core/manager_instances.h"

namespace game {

/// The physics layer masks and the ground tag that the hit and ground tests share. One
/// instance in the persistent scene. When it wakes it applies the game's layer settings
/// ("Settings/PhysicsLayers.json"): the layer names, the collision matrix and the two masks.
class TagLayerMaskManager : public BoundManager<TagLayerMaskManager> {
 public:
  static constexpr const char* kSettingsPath = "Settings/PhysicsLayers.json";

  /// Bit mask of the ground layers.
  std::uint32_t layerGround = 0;
  /// Bit mask of the layers of entities.
  std::uint32_t layerEntity = 0;
  std::string tagGround = "Ground";

  /// Binds the instance and loads the layer settings; a bad or missing file is logged as an
  /// error naming it, and the World keeps its layers and the masks stay 0.
  void Awake() override;

  /// Applies layer settings of the form
  ///   {"layers": {"Ground": 8, ...}, "ignoreCollisions": [["Entity", "Entity"]],
  ///    "layerGround": ["Ground", ...], "layerEntity": ["Entity"]}
  /// to this World: names first, then the physics matrix, then the masks. Nothing changes when
  /// any part is bad; false with `error` naming the field then.
  bool ApplyLayerSettings(const nlohmann::ordered_json& json, std::string& error);

  /// `layerGround` of the bound instance; 0 while none is bound.
  static std::uint32_t GetLayerGround();
  /// `layerEntity` of the bound instance; 0 while none is bound.
  static std::uint32_t GetLayerEntity();
  /// `tagGround` of the bound instance; "Ground" while none is bound. Read at once: the next
  /// manager bound may move it.
  static const std::string& GetTagGround();
};

}  // namespace game
