/*
 * Registers the enums first and then the kinds whose settings may use them. The text given to each
 * Add is the stem by which data names the kind, both as a clip in a timeline and as the "type" of
 * a module entry. Kinds that refer to other records also pass id fields, through which
 * FindUnknownSkillId later reads the ids out of their settings.
 */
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
  // The stem is what data spells and need not follow the type's name: SelectNearEntityTarget keeps
  // its suffix, while SelectPathTarget is "SelectPath".
  kinds.Add<EntitiesNearOriginTarget>("EntitiesNearOrigin");
  kinds.Add<SelectBulletAoeCreatorTarget>("SelectBulletAoeCreator");
  kinds.Add<SelectDamageBuffTarget>("SelectDamageBuff");
  kinds.Add<SelectNearEntityTarget>("SelectNearEntityTarget");
  kinds.Add<SelectPathTarget>("SelectPath");
  kinds.Add<SelectPlayersTarget>("SelectPlayersTarget");
  kinds.Add<SelectThreatTarget>("SelectThreat");
  kinds.Add<SelfTarget>("Self");

  using R = SkillIdRegistry;
  kinds.Add<BulletCreateSkill>("BulletCreate",
                               {.idFields = {IdField("bullets", R::Bullet, &BulletCreateSkill::Settings::bullets)}});
  kinds.Add<AoeCreateSkill>("AoeCreate", {.idFields = {IdField("aoes", R::Aoe, &AoeCreateSkill::Settings::aoes)}});
  kinds.Add<ParticleCreateSkill>(
      "ParticleCreate", {.idFields = {IdField("particleID", R::Particle, &ParticleCreateSkill::Settings::particleID)}});
  // AddKind then skips the call that makes the skill track accept this stem; the clip kind itself
  // is still registered for other tracks.
  kinds.Add<RemoveBulletSkill>("RemoveBullet", {.onSkillTrack = false});

  kinds.Add<DamageSkill>("Damage");
  // Removing by tag or removing all names no buff.
  kinds.Add<BuffSkill>("Buff", {.idFields = {{"buffs", R::Buff, [](const void* p) {
                                                // The cast holds because CheckSettings picks the
                                                // kind by the type of the very settings record it
                                                // passes in.
                                                const auto& s = *static_cast<const BuffSkill::Settings*>(p);
                                                // With any other handle type, ids left in `buffs`
                                                // are not reported, so they cannot get the record
                                                // refused.
                                                const bool byId = s.skillHandleType == BuffSkill::SkillHandleType::Add ||
                                                                  s.skillHandleType == BuffSkill::SkillHandleType::Remove;
                                                return byId ? s.buffs : std::vector<std::string>{};
                                              }}}});
  kinds.Add<ModifiedStatsSkill>("ModifiedStats");
  kinds.Add<CastSkillModelSkill>(
      "CastSkillModelSkill", {.idFields = {IdField("skillID", R::Skill, &CastSkillModelSkill::Settings::skillID)}});
  kinds.Add<SetDamageInfoSkill>("SetDamageInfo");
  kinds.Add<SetRecoveryInfoSkill>("SetRecoveryInfo");
}

}  // namespace game
