#pragma once

namespace engine {

/// A per-World engine service (physics, network, input, audio, renderer, ...), called at fixed
/// points of the frame in the order the services were added.
class Service {
 public:
  virtual ~Service() = default;
  /// Step 1: poll devices, service the network.
  virtual void BeginFrame() {}
  /// Step 2, once per fixed step after the components' FixedUpdate: behaviour trees, physics.
  virtual void FixedStep() {}
  /// Step 3, after Update and the routines: timelines, tweens, animators.
  virtual void Update() {}
  /// Step 4, after LateUpdate (skipped nowhere; a headless renderer draws nothing).
  virtual void Render() {}
  /// End of the frame, after deferred destroys.
  virtual void EndFrame() {}
};

}  // namespace engine
