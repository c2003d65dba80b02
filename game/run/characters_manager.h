#pragma once
#include <string>

#include "game/core/manager_instances.h"

namespace game {

/// The local player's character: made anew from the chosen character's template.
class CharactersManager : public BoundManager<CharactersManager> {
 public:
  enum class PlayerDeath { Normal = 0, Death = 1 };

  /// The name of the chosen character type's template under "Character/".
  std::string chosenCharacter = "Tessaly";
  PlayerDeath playerDeath = PlayerDeath::Normal;

  /// Destroys the current local character on the network, instantiates "Character/" + the
  /// chosen template there, registers it with `NetworkManager.SetMinePlayer`, names its entity
  /// after the profile, parents it below "@Mine Player" and puts it at the first scene's start
  /// location. Logs "重新生成角色".
  /// Nothing without a bound instance or outside a room.
  static void ReloadCharacter();
  /// The local player goes down: its copies hide ("SyncShowEntity" to the others), it is
  /// deactivated, everybody reads "<user id>倒下了..." on the message bar and the local state
  /// becomes `Death`. When no other player is up either, logs "游戏结束" and sends
  /// "SyncDeathMenu" to all clients (outside a room the score screen opens here). Nothing
  /// without a local character.
  static void MinePlayerDeath();
  /// The local state; `Normal` without an instance.
  static PlayerDeath GetPlayerDeath();
};

}  // namespace game
