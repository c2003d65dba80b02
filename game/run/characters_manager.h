#pragma once
#include <string>
#include <vector>

#include "game/core/manager_instances.h"

namespace engine {
struct ObjectTemplate;
}
namespace engine::reflect {
class Registry;
}

namespace game {

/// The playable characters; the first is always available.
enum class CharacterType { Tessaly = 0, Mirt = 1, Penlo = 2 };

/// One row of the character table: a type and its template's name under "Character/".
struct CharacterInfo {
  CharacterType characterType = CharacterType::Tessaly;
  std::string character;
};

/// The local player's character: made anew from the chosen character's template.
class CharactersManager : public BoundManager<CharactersManager> {
 public:
  enum class PlayerDeath { Normal = 0, Death = 1 };

  CharacterType curCharacterType = CharacterType::Tessaly;
  /// The authored table, one row per character type.
  std::vector<CharacterInfo> characterInfos = {{CharacterType::Tessaly, "Tessaly"},
                                               {CharacterType::Mirt, "Mirt"},
                                               {CharacterType::Penlo, "Penlo"}};
  PlayerDeath playerDeath = PlayerDeath::Normal;

  static void Register(engine::reflect::Registry& registry);

  /// On the frame after the first, once every registry has loaded, checks each table row's
  /// template (`CheckCharacters`).
  void Start() override;
  /// A template that does not load, or a skill id its `SkillModelHandler` lists that no record
  /// has, is one error naming the file and the field path; the character then plays without
  /// that skill.
  void CheckCharacters();

  static CharacterType GetCurCharacterType();
  /// With a loaded save profile, also its `CurCharacterType`, saved when it changes, so the
  /// next session starts with the same character. Nothing without a bound instance.
  static void SetCurCharacterType(CharacterType value);
  /// The table; empty without a bound instance.
  static const std::vector<CharacterInfo>& GetCharacterInfos();
  /// The template of the first row of that type, or null when there is none (or it does not load).
  static const engine::ObjectTemplate* GetCharacter(CharacterType characterType);

  /// Takes the chosen type from the loaded save profile's `CurCharacterType` (a number that
  /// names no type is a warning and Tessaly), destroys the current local character on the
  /// network, instantiates "Character/" + the chosen type's template there (the table's first row, with a warning, when the type has
  /// none), registers it with `NetworkManager.SetMinePlayer`, names its entity after the
  /// profile, parents it below "@Mine Player" and puts it at the first scene's start location.
  /// Logs "重新生成角色".
  /// Nothing without a bound instance or outside a room.
  static void ReloadCharacter();
  /// The local player goes down: its copies hide ("SyncShowEntity" to the others), it is
  /// deactivated, everybody reads "<user id>倒下了..." on the message bar and the local state
  /// becomes `Death`. When no other player is up either, logs "游戏结束" and sends
  /// "SyncDeathMenu" to all clients (outside a room the score screen opens here). Nothing
  /// without a local character.
  static void MinePlayerDeath();
  /// Ends the run for everybody: "SyncDeathMenu" to all clients on the local character's view
  /// (outside a room, or without a character, the score screen opens here).
  static void ForceGameover();
  /// The local state; `Normal` without an instance.
  static PlayerDeath GetPlayerDeath();

 private:
  /// `curCharacterType` from the loaded save profile; nothing without one.
  void ReadChoiceFromProfile();
  /// The table row for the chosen type, else the first row, else null.
  const CharacterInfo* ChosenInfo() const;
};

}  // namespace game
