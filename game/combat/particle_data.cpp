/*
 * Describes the particle record to the reflection registry, putting the stat-field mark on its
 * fields. GetStatsFields looks in the same registry for that mark, so Register has to run on it
 * first.
 */
#include "game/combat/particle_data.h"

#include "engine/reflect/registry.h"
#include "game/combat/entity_stats.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> ParticleData::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<ParticleData>(registry);
}

void ParticleData::Register(engine::reflect::Registry& registry) {
  // The strategies go in first, as the particleTween field below refers to them.
  ParticleTween::Register(registry);
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  registry.Record<ParticleData>("ParticleData", "game.ParticleData")
      .Field("id", &ParticleData::id, mark)
      .Field("prefab", &ParticleData::prefab, mark)
      .Field("particleTween", &ParticleData::particleTween, mark);
}

}  // namespace game
