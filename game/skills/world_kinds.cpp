/*
 * Creates summons at the targets of a skill and registers that behaviour under the kind name
 * "Summons".
 */
#include "game/skills/world_kinds.h"

#include "engine/reflect/registry.h"
#include "game/combat/summons_manager.h"
#include "game/skills/skill_kinds.h"

namespace game {

void SummonsSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("summon", &Settings::summon).Field("amount", &Settings::amount).Field("offset", &Settings::offset);
}

void SummonsSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  for (const auto& t : targets) {
    const engine::GameObject* at = t.Get();
    if (!at) continue;
    // The offset leaves depth alone: a target at (2, 3, 5) with offset (1, 0) gives (3, 3, 5).
    const engine::Vec3 location = at->Position() + engine::Vec3{s.offset.x, s.offset.y, 0};
    // An amount of zero or less creates none; 3 live targets with amount 2 make six calls.
    for (int i = 0; i < s.amount; ++i) SummonsManager::CreateSummon(context.creator.Get(), s.summon, location);
  }
}

void AddWorldKinds(engine::World& world) {
  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<SummonsSkill>("Summons");
}

}  // namespace game
