#include "game/skills/skill_clip_kinds.h"

#include "game/skills/damage_record_kinds.h"
#include "game/skills/entity_effect_kinds.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/spawn_kinds.h"
#include "game/skills/target_kinds.h"

namespace game {

void AddSkillClipKinds(engine::World& world) {
  engine::reflect::Registry& registry = world.registry();
  RegisterTargetKindEnums(registry);
  RegisterSpawnKindEnums(registry);
  RegisterEntityEffectKindEnums(registry);
  RegisterDamageRecordKindEnums(registry);

  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<EntitiesNearOriginTarget>("EntitiesNearOrigin");
  kinds.Add<SelectBulletAoeCreatorTarget>("SelectBulletAoeCreator");
  kinds.Add<SelectDamageBuffTarget>("SelectDamageBuff");
  kinds.Add<SelectNearEntityTarget>("SelectNearEntityTarget");
  kinds.Add<SelectPathTarget>("SelectPath");
  kinds.Add<SelectPlayersTarget>("SelectPlayersTarget");
  kinds.Add<SelectThreatTarget>("SelectThreat");
  kinds.Add<SelfTarget>("Self");

  kinds.Add<BulletCreateSkill>("BulletCreate");
  kinds.Add<AoeCreateSkill>("AoeCreate");
  kinds.Add<ParticleCreateSkill>("ParticleCreate");
  kinds.Add<RemoveBulletSkill>("RemoveBullet", {.onSkillTrack = false});

  kinds.Add<DamageSkill>("Damage");
  kinds.Add<BuffSkill>("Buff");
  kinds.Add<ModifiedStatsSkill>("ModifiedStats");
  kinds.Add<CastSkillModelSkill>("CastSkillModelSkill");
  kinds.Add<SetDamageInfoSkill>("SetDamageInfo");
  kinds.Add<SetRecoveryInfoSkill>("SetRecoveryInfo");
}

}  // namespace game
