#pragma once
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/net/value.h"

namespace game {

/// How a remote call names an object that both clients hold: the object's view id (a short
/// number the room handed out) when it has a view, else its `UUID` text, else null.
engine::net::Value EntityRefOf(const engine::GameObject* object);
engine::net::Value EntityRefOf(engine::Handle<engine::GameObject> object);

/// The object a received reference names here, or null: for null, a view id no view here has,
/// an identity no entity here has, an over-long text, or any other type.
engine::Handle<engine::GameObject> FindEntityRef(const engine::net::Value& ref);

/// Whether a received reference has one of the forms above (null included): a peer's
/// reference of another type is malformed, while a valid one may name what is gone here.
bool IsEntityRef(const engine::net::Value& ref);

}  // namespace game
