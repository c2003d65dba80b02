/*
 * Helpers for gates: finding an object by its network identity, playing a skill on a gate and
 * announcing a gate's use to all clients, which carries the identity because a pointer means
 * nothing elsewhere.
 */
#include "game/run/gate_support.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "game/combat/buff_info.h"
#include "game/combat/sending_view.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"
#include "game/skills/skill_manager.h"

namespace game {

engine::GameObject* FindByIdentity(std::string_view id) {
  engine::GameObject* found = nullptr;
  // The loop runs on after a match, so of two equal identities the later one in the scan wins.
  for (UUID* uuid : engine::World::Current()->FindObjectsOfType<UUID>())
    if (uuid->ID() == id) found = &uuid->gameObject();
  return found;
}

std::shared_ptr<const BaseActionModule> ApplyGateSkill(std::string_view id, engine::GameObject& object) {
  auto skill = SkillManager::GetSkillModelData(id);
  if (!skill) {
    engine::LogWarning("[Gate] no skill {}: {} plays no effect", id, object.name());
    return nullptr;
  }
  // The object stands as both handles of the buff source, so the skill needs no other caster.
  const BuffInfo from(nullptr, object.handle(), object.handle());
  skill->Apply({object.handle()}, &from, nullptr);
  return skill;
}

void SendGateCall(const char* call, const engine::GameObject& gate) {
  if (engine::net::NetworkView* view = NetworkManager::GetMineView())
    view->RPC(call, engine::net::CallTarget::All, IdentityOf(gate));
}

}  // namespace game
