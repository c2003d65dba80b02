#pragma once
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/asset_error.h"

namespace engine::ui {

/// The component T of the node at the slash path `path` under `root` (a panel's widget found by
/// name). Throws AssetError naming the panel (the root's path) and `path` when the node is
/// missing or lacks a T, so that a panel file that moved a widget fails on loading, not later.
template <class T>
T& RequireChild(const GameObject& root, std::string_view path) {
  const GameObject* node = root.FindChild(path);
  if (!node) throw AssetError(root.Path(), std::string(path), "no such node");
  T* found = node->TryGet<T>();
  if (!found) {
    const reflect::Type* type = node->world().registry().Find(typeid(T));
    throw AssetError(root.Path(), std::string(path), "the node has no " + (type ? type->name : std::string("such component")));
  }
  return *found;
}

}  // namespace engine::ui
