#pragma once
#include "engine/core/component.h"
#include "engine/render/render_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_handle.h"

namespace game {

/// The collapse of the screen picture: at start a copy of the frame drawn so far is kept (where
/// the backend keeps pixels), and each time the object is enabled "_a" is held at
/// `collapseStart` for `timeWaiting` real seconds, then set to `collapseRecover` and run down to
/// 0 over `timeRecover` s of game time. The parameters are the object's renderer's own.
class EffectCollapseHandler : public engine::Component {
 public:
  static constexpr float kStartDelay = 0.01f;

  void Start() override;
  void OnEnable() override;
  /// Stops the recovery where it is; the next enable starts its own.
  void OnDisable() override;
  void OnDestroy() override;

  float collapseStart = 4;
  float collapseRecover = 1;
  float timeWaiting = 0.2f;
  float timeRecover = 0.5f;
  /// The copy of the frame; none on a backend without pixels.
  engine::render::TextureId temporaryRenderTexture;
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
  bool prepared_ = false;
};

}  // namespace game
