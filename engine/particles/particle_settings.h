#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine::reflect {
class Registry;
}

namespace engine::particles {

/// Most particles one system holds; a template asking for more is refused at load.
constexpr int kMaxParticlesLimit = 10000;

/// Where live particles are kept: `Local` particles move, turn and travel with their object;
/// `World` particles stay where they were emitted when the object moves.
enum class SimulationSpace { Local, World };

/// Where new particles appear and which way they go. Every shape but `Point` and `Circle`
/// emits along its axis: up (+y) turned by `ParticleShape::rotation` and the object's rotation.
enum class ParticleShapeKind { Point, Circle, Cone, Box, Edge };

/// A value drawn uniformly in [min, max] for each new particle.
struct ParticleRange {
  float min = 1;
  float max = 1;
};

/// `count` particles at `time` seconds into each cycle of the duration, then again every `gap`
/// seconds, `repeats` times in all.
struct ParticleBurst {
  float time = 0;
  int count = 10;
  int repeats = 1;
  float gap = 0.1f;
};

/// The emission shape, in the object's frame and world units.
struct ParticleShape {
  ParticleShapeKind kind = ParticleShapeKind::Point;
  /// Circle and cone: radius of the circle, or of the cone's base across its axis.
  float radius = 1;
  /// Circle: degrees of the circle used, counter-clockwise from +x (turned by `rotation`).
  float arc = 360;
  /// Circle: emit on the rim only.
  bool edgeOnly = false;
  /// Cone: half-angle, in degrees, of the spread about the axis.
  float angle = 25;
  /// Box: width and height, centred on the object.
  Vec2 boxSize{1, 1};
  /// Edge: length of the line across the axis, centred on the object.
  float length = 1;
  /// Degrees counter-clockwise the whole shape is turned.
  float rotation = 0;
};

/// A key of the colour over a particle's life; `time` is 0 at birth and 1 at death.
struct ParticleColorKey {
  float time = 0;
  Color color;
};

/// A key of the size multiplier over a particle's life.
struct ParticleSizeKey {
  float time = 0;
  float size = 1;
};

/// Everything a particle system is authored with. Loading refuses a lifetime <= 0, negative
/// rates, keys unsorted or outside [0, 1] and more than kMaxParticlesLimit particles.
struct ParticleSettings {
  /// Seconds of one emission cycle.
  float duration = 5;
  /// Starts a new cycle at the end of each one; otherwise emission ends after one cycle.
  bool loop = true;
  bool playOnEnable = true;
  /// Game-time seconds between Play and the first emission.
  float startDelay = 0;
  /// Particles alive at once; emission beyond it is dropped.
  int maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  ParticleRange startLifetime{5, 5};  ///< seconds
  ParticleRange startSpeed{5, 5};     ///< world units a second
  ParticleRange startSize{1, 1};      ///< multiplies the sprite's size
  ParticleRange startRotation{0, 0};  ///< degrees counter-clockwise
  Color startColor;                   ///< tints the sprite
  /// Multiplies the physics gravity (the physics settings' value; -9.81 on y without physics).
  float gravityScale = 0;
  /// Particles a second, spread evenly over game time.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape;
  /// Tint over life, multiplied with the start colour; no keys keeps the start colour.
  std::vector<ParticleColorKey> colorOverLifetime;
  /// Size multiplier over life; no keys keeps the start size.
  std::vector<ParticleSizeKey> sizeOverLifetime;
  /// Random seed of every play (the same particles each time); 0 draws one from the World.
  std::uint32_t seed = 0;
};

/// The colour at `t` in [0, 1]: linear between keys, the end keys' colour beyond them; white
/// without keys.
Color EvaluateColor(const std::vector<ParticleColorKey>& keys, float t);
/// The multiplier at `t`, as EvaluateColor; 1 without keys.
float EvaluateSize(const std::vector<ParticleSizeKey>& keys, float t);

/// Registers the settings records (and their enums) once; their reader refuses bad values with
/// the file and field path.
void RegisterParticleSettings(reflect::Registry& registry);

}  // namespace engine::particles
