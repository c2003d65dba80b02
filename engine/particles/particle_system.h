#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/random.h"
#include "engine/particles/particle_settings.h"
#include "engine/render/render_component.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine::particles {

/// Emits, moves and draws particles: copies of `sprite` tinted and sized over their lives.
/// The World's ParticleService advances every active system once a frame on game time (a time
/// scale of 0 freezes them), headless too; the renderer draws a system as one item sorted by
/// `sortingLayer` and `orderInLayer` among the sprites.
///
/// A play runs from Play until emission has ended (Stop, or the end of a system that does not
/// loop) and its last particle has died; then `onStopped` runs, once. Deactivating the object
/// (or disabling the system) stops and clears it silently, and the next enable is a new play.
/// Local particles follow the object's position and rotation, not its scale (startSize sizes
/// them). Cost: O(live particles) a frame to move, the same again to draw.
class ParticleSystem : public render::RenderComponent {
 public:
  ParticleSettings settings;
  render::Sprite sprite;
  std::int32_t sortingLayer = 0;
  std::int32_t orderInLayer = 0;
  /// Runs once when a play has stopped (see above); may deactivate or destroy the object.
  std::function<void()> onStopped;

  void OnEnable() override;
  void OnDisable() override;
  void Draw(render::Renderer& renderer) override;

  /// Starts a play from the start of its first cycle (after the start delay). Does nothing while
  /// playing; live particles are kept. With a settings seed, every play emits the same particles.
  void Play();
  /// Ends emission; live particles run out their lives unless `clear`, which removes them too.
  void Stop(bool clear = false);
  /// Removes every live particle; a play that has ended emission then stops at the next step.
  void Clear();
  /// Emits `count` particles at once (up to maxParticles), playing or not.
  void Emit(int count);
  /// Moves the system on by `seconds` of game time. Called by the ParticleService.
  void Simulate(float seconds);

  /// From Play until emission ends through Stop, or the end of the last cycle's particles.
  bool isPlaying() const { return state_ == State::Playing; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Where live particle `index` (below particleCount) is in the world now.
  Vec2 ParticlePosition(int index) const;

 private:
  enum class State { Stopped, Playing, Stopping };
  struct Particle {
    Vec2 position;  // in the object's frame (Local) or the world's (World)
    Vec2 velocity;
    float rotation;
    float size;
    float age;
    float lifetime;
  };

  void Age(float seconds);
  void EmitOver(float seconds);
  void EmitBursts(float from, float to);
  void Spawn(int count);
  void FinishIfDone();

  State state_ = State::Stopped;
  bool emitting_ = false;
  float delayLeft_ = 0;
  double cycleTime_ = 0;
  double rateCarry_ = 0;  // particles due but not yet emitted, below one
  Random random_;
  std::vector<Particle> particles_;
  std::vector<render::SpriteDrawParams> drawn_;  // kept between frames to reuse its storage
};

/// Registers the particle system and its settings (and the sprite descriptor) once.
void RegisterParticleTypes(reflect::Registry& registry);

}  // namespace engine::particles
