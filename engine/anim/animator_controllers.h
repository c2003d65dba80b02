#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animator_controller.h"
#include "engine/core/service.h"

namespace engine {
class World;
}

namespace engine::anim {

/// The controllers of one World by asset path ("Animation/Enemy" for
/// assets/Animation/Enemy.json), each read and checked once and then shared by its animators.
class AnimatorControllers : public Service {
 public:
  explicit AnimatorControllers(World& world) : world_(world) {}

  /// The World's cache, added on first use.
  static AnimatorControllers& Of(World& world);

  /// The controller at `path`; throws AssetError naming the file and field of a fault. A
  /// failed load is not cached, so a mended file is read again.
  std::shared_ptr<const AnimatorController> Load(std::string_view path);

 private:
  World& world_;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> loaded_;
};

}  // namespace engine::anim
