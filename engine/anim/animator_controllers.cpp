/*
 * Finds or adds the one cache service of a world and loads controllers through it: a path already
 * in the map is answered at once, and a new one is read from JSON, resolved and stored last.
 */
#include "engine/anim/animator_controllers.h"

#include "engine/anim/sprite_animator.h"
#include "engine/core/world.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/registry.h"

namespace engine::anim {

AnimatorControllers& AnimatorControllers::Of(World& world) {
  if (auto* cache = world.FindService<AnimatorControllers>()) return *cache;
  return world.AddService<AnimatorControllers>(world);
}

std::shared_ptr<const AnimatorController> AnimatorControllers::Load(std::string_view path) {
  if (auto it = loaded_.find(path); it != loaded_.end()) return it->second;
  const std::string file = std::string(path) + ".json";
  reflect::Registry& registry = world_.registry();
  // Must come before the fields are read, since Get is dereferenced without a test; once the types
  // are registered the call returns early.
  RegisterAnimTypes(registry);
  const auto json = world_.assets().ReadJson(file);
  reflect::ReadContext ctx{file, "", false, {}};
  if (!json.is_object()) ctx.Fail("a controller is a JSON object");
  auto controller = std::make_shared<AnimatorController>();
  registry.ReadFields(*registry.Get<AnimatorController>(), controller.get(), json, ctx);
  controller->Resolve(file);
  loaded_.emplace(std::string(path), controller);
  return controller;
}

}  // namespace engine::anim
