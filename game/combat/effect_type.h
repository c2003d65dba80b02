#pragma once
#include <cstdint>

namespace game {

/// A sprite effect by name. The values are powers of two, but a value is always used alone: a
/// sum of members names no effect.
enum class EffectType : std::int32_t {
  None = 2,
  EntityDeath = 32,
  EntitySpawn = 64,
  EntityHit = 128,
  EntityRun = 256,
  EntityJump = 512,
  Explosion1 = 1024,
  Explosion2 = 2048,
  MirtuGunFire = 8192,
  MirtuHitSmall = 16384,
  MirtuHit = 32768,
  MirtuShieldBounce = 65536,
  TessalyGunFire = 131072,
  TessalyHit = 262144,
  TessalyGrenadeExp = 524288,
  TessalyDroneFire = 1048576,
  UnknownGuardianFFire = 2097152,
  EntityChestEffect1 = 536870912,
  EntityChestEffect2 = 1073741824,
};

}  // namespace game
