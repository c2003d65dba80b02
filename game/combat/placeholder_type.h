#pragma once
#include "engine/core/handle.h"

namespace game {

class Entity;
struct BuffInfo;

/// The context of one placeholder resolution: the entity that "entity..." tokens read and the
/// applied buff that "buff..." tokens read. Made by the caller for one call; either may be absent.
struct PlaceholderType {
  engine::Handle<Entity> entity;
  const BuffInfo* buffInfo = nullptr;  ///< only for the duration of the call that receives it

  PlaceholderType() = default;
  explicit PlaceholderType(const Entity* entity_, const BuffInfo* buffInfo_ = nullptr);
  explicit PlaceholderType(const BuffInfo* buffInfo_) : buffInfo(buffInfo_) {}
};

}  // namespace game
