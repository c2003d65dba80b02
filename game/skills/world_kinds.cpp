#include "game/skills/world_kinds.h"

#include "engine/reflect/registry.h"
#include "engine/expr/numeric_cast.h"
#include "game/combat/summons_manager.h"
#include "game/run/random_room_manager.h"
#include "game/run/scene_director_manager.h"
#include "game/skills/skill_kinds.h"

namespace game {

void SummonsSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("summon", &Settings::summon).Field("amount", &Settings::amount).Field("offset", &Settings::offset);
}

void SummonsSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  for (const auto& t : targets) {
    const engine::GameObject* at = t.Get();
    if (!at) continue;
    const engine::Vec3 location = at->Position() + engine::Vec3{s.offset.x, s.offset.y, 0};
    for (int i = 0; i < s.amount; ++i) SummonsManager::CreateSummon(context.creator.Get(), s.summon, location);
  }
}

void SpawnEntitySkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("index", &Settings::index); }

void SpawnEntitySkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  std::int32_t count = 0;
  for (const auto& t : targets)
    if (t.Get()) ++count;
  SceneDirectorManager::RequestSpawnEntity(s.index, count);
}

void StartInstantaneousEnemyDirectorSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("ratio", &Settings::ratio);
}

std::int32_t StartInstantaneousEnemyDirectorSkill::WaveCredits(float ratio, std::int32_t enemysCredits) {
  return engine::expr::TruncateToInt32(static_cast<double>(ratio) * enemysCredits);
}

void StartInstantaneousEnemyDirectorSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  const auto room = RandomRoomManager::roomInfo();
  if (!room) return;
  SceneDirectorManager::RequestEnemyDirector(WaveCredits(s.ratio, room->enemysCredits));
}

void AddWorldKinds(engine::World& world) {
  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<SummonsSkill>("Summons");
  kinds.Add<SpawnEntitySkill>("SpawnEntity");
  kinds.Add<StartInstantaneousEnemyDirectorSkill>("StartInstantaneousEnemyDirector");
}

}  // namespace game
