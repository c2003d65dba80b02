/*
 * Fills the World's registry and its SkillKinds with what a skill shows and plays. The point enums
 * and the animator's types go into the registry first, then the kinds are added under their data
 * names.
 */
#include "game/skills/presentation_skill_kinds.h"

#include "game/skills/black_sprite_skill.h"
#include "game/skills/camera_impulse.h"
#include "game/skills/effect_create_skill.h"
#include "game/skills/set_animator_skill.h"
#include "game/skills/set_camera_skill.h"
#include "game/skills/set_outline.h"
#include "game/skills/show_sprite.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/sound_create_skill.h"

namespace game {

void AddPresentationSkillKinds(engine::World& world) {
  engine::reflect::Registry& registry = world.registry();
  SkillKinds& kinds = SkillKinds::Of(world);
  RegisterPresentationPoints(registry);
  SetAnimatorSkill::RegisterTypes(registry);
  kinds.Add<CameraImpulse>("CameraImpulse");
  kinds.Add<SetCameraSkill>("SetCamera");
  kinds.Add<EffectCreateSkill>("EffectCreate");
  // Sound is the one kind here with an id field: `audioClip` is declared as an id of the Sound
  // registry.
  kinds.Add<SoundCreateSkill>(
      "SoundCreate", {.idFields = {IdField("audioClip", SkillIdRegistry::Sound, &SoundCreateSkill::Settings::audioClip)}});
  kinds.Add<BlackSpriteSkill>("BlackSprite");
  kinds.Add<ShowSprite>("ShowSprite");
  kinds.Add<SetOutline>("SetOutline");
  kinds.Add<SetAnimatorSkill>("SetAnimator");
}

}  // namespace game
