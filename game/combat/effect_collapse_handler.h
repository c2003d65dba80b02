#pragma once
#include "engine/core/component.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/target_camera.h"
#include "engine/tween/tween_handle.h"

namespace game {

/// The collapse of the screen picture: at start `effectCamera` is pointed at a temporary texture
/// (a copy of the one it draws into normally) that the object's sprite shows through the
/// Collapse material as "_Collapse_Tex"; each time the object is enabled "_a" is held at
/// `collapseStart` for `timeWaiting` real seconds, then set to `collapseRecover` and run down to
/// 0 over `timeRecover` s of game time. The parameters are the object's renderer's own. The
/// camera draws into its own texture again whenever the object is disabled or destroyed.
class EffectCollapseHandler : public engine::Component {
 public:
  static constexpr float kStartDelay = 0.01f;

  void Start() override;
  /// Points the camera at the temporary texture again and starts the hold.
  void OnEnable() override;
  /// Stops the recovery where it is (the next enable starts its own) and gives the camera back
  /// its own texture.
  void OnDisable() override;
  /// Gives the camera back its texture and releases the temporary one.
  void OnDestroy() override;

  float collapseStart = 4;
  float collapseRecover = 1;
  float timeWaiting = 0.2f;
  float timeRecover = 0.5f;
  /// The camera whose picture collapses.
  engine::Handle<engine::render::TargetCamera> effectCamera;
  /// The texture the camera draws into normally: its own, taken at start when not set.
  engine::render::RenderTexture originalRenderTexture;
  /// Of the original's size (0 x 0 follows the output); made at start, released at destroy.
  engine::render::RenderTexture temporaryRenderTexture;
  /// The renderer whose parameters the effect writes, found at start.
  engine::Handle<engine::render::SpriteRenderer> newMaterial;
  /// The recovery, kept after it ends; owned by this object.
  engine::TweenHandle sequence;

  /// Whether `Start` has run, so the enable routine can tell a first enable from a later one.
  bool prepared() const { return prepared_; }
  void SetCollapse(float value);
  /// Starts the recovery from the current "_a" down to 0.
  void BeginRecovery();

 private:
  /// Points the camera at `texture` when it draws into `from`.
  void Retarget(engine::render::TextureId from, engine::render::TextureId texture);

  bool prepared_ = false;
};

}  // namespace game
