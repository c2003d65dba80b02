#pragma once
#include <memory>
#include <string_view>

#include "game/combat/base_action_module.h"

namespace engine {
class GameObject;
}

namespace game {

/// The object among the active ones with a `UUID` whose identity is `id` (the last match);
/// null for none.
engine::GameObject* FindByIdentity(std::string_view id);

/// Applies the skill `id` to `object` from `object` itself, as a gate plays its effects. The
/// skill, or null (logged) when there is none.
std::shared_ptr<const BaseActionModule> ApplyGateSkill(std::string_view id, engine::GameObject& object);

/// This client's player used `gate`: `call`(the gate's identity) to every client on the
/// player's view, for the gate's owner to act on.
void SendGateCall(const char* call, const engine::GameObject& gate);

}  // namespace game
