/*
 * Reads the layer settings on waking and turns lists of layer names into bit masks that other code
 * fetches through static getters. Awake passes the JSON to ApplyLayerSettings, which checks the
 * names, both masks and the physics part against a copy of the layer table before it changes the
 * World or the masks. A rejected file therefore leaves the earlier values standing. With no
 * manager bound, the getters fall back to 0 or "Ground".
 */
#include "game/core/tag_layer_mask_manager.h"

#include <exception>
#include <optional>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/physics_settings.h"

namespace game {

namespace {

using Json = nlohmann::ordered_json;

// The mask of the layer names listed under `key`, each of which must be named by `layers`.
std::optional<std::uint32_t> MaskOf(const Json& json, const char* key, const engine::LayerTable& layers,
                                    std::string& error) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_array()) {
    error = fmt::format("{}: expected a list of layer names", key);
    return std::nullopt;
  }
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < it->size(); ++i) {
    const Json& name = (*it)[i];
    // An entry that is not a string becomes -1 and fails the same check as an unknown name.
    const int layer = name.is_string() ? layers.NameToLayer(name.get<std::string>()) : -1;
    if (layer < 0) {
      error = fmt::format("{}[{}]: not a named layer", key, i);
      return std::nullopt;
    }
    // Layers 3 and 5 give 8 | 32 = 40; a repeated name changes nothing.
    mask |= engine::physics::LayerBit(layer);
  }
  return mask;
}

}  // namespace

void TagLayerMaskManager::Awake() {
  BoundManager<TagLayerMaskManager>::Awake();
  std::string error;
  try {
    if (ApplyLayerSettings(world().assets().ReadJson(kSettingsPath), error)) return;
  } catch (const std::exception& e) {
    error = e.what();
  }
  engine::LogError("[Layers] {}: {}", kSettingsPath, error);
}

bool TagLayerMaskManager::ApplyLayerSettings(const Json& json, std::string& error) {
  if (!json.is_object()) {
    error = "expected an object";
    return false;
  }
  auto names = json.find("layers");
  if (names == json.end() || !names->is_object()) {
    error = "layers: expected an object of layer names and indices";
    return false;
  }
  // A copy, so that a bad entry further on leaves the World's table as it was.
  engine::LayerTable layers = world().layers();
  for (auto it = names->begin(); it != names->end(); ++it) {
    const Json& index = it.value();
    if (!index.is_number_integer() || index.get<int>() < 0 || index.get<int>() >= engine::physics::kLayerCount ||
        it.key().empty()) {
      error = fmt::format("layers.{}: expected a layer index from 0 to 31", it.key());
      return false;
    }
    const int taken = layers.NameToLayer(it.key());
    // Repeating a name with its present index passes; moving it, say from 8 to 9, is refused.
    if (taken >= 0 && taken != index.get<int>()) {
      error = fmt::format("layers.{}: the name is already layer {}", it.key(), taken);
      return false;
    }
    layers.SetName(index.get<int>(), it.key());
  }
  const auto ground = MaskOf(json, "layerGround", layers, error);
  // Tests for an absent mask, not a zero one: an empty list gives 0 and passes.
  if (!ground) return false;
  const auto entity = MaskOf(json, "layerEntity", layers, error);
  if (!entity) return false;
  // The parsed result is dropped here; the call only checks the physics part against the new names
  // while refusal is still possible.
  if (!engine::physics::ParsePhysicsSettings(
          json, [&layers](std::string_view name) { return layers.NameToLayer(name); }, error))
    return false;

  // The new table goes in before LoadSettings runs, so layer lookups through the World already see
  // the new names.
  world().layers() = layers;
  engine::physics::PhysicsService::Of(world()).LoadSettings(json);
  layerGround = *ground;
  layerEntity = *entity;
  return true;
}

std::uint32_t TagLayerMaskManager::GetLayerGround() {
  auto* m = instance();
  return m ? m->layerGround : 0;
}

std::uint32_t TagLayerMaskManager::GetLayerEntity() {
  auto* m = instance();
  return m ? m->layerEntity : 0;
}

const std::string& TagLayerMaskManager::GetTagGround() {
  // Static because the function returns a reference, which would dangle if it named a local
  // string.
  static const std::string kGround = "Ground";
  auto* m = instance();
  return m ? m->tagGround : kGround;
}

}  // namespace game
