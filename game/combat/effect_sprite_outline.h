#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/render/sprite_renderer.h"

namespace game {

/// The outline of an entity or bullet in a colour, and the white flash of a hit. Writes
/// "_Outline", "_OutlineColor" and "_FlashAmount" into each renderer's own properties, so the
/// pictures other objects share are never changed.
class EffectSpriteOutline : public engine::Component {
 public:
  static constexpr float kFlashSeconds = 0.1f;
  /// Renderers drawn at or above this order sit under the local player's character by `kSink`
  /// on every other entity.
  static constexpr std::int32_t kSinkFrom = 180;
  static constexpr std::int32_t kSink = 100;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  /// Flashes white for 0.1 s of game time; a flash already running starts over.
  void FlashWhite();
  void ClearFlash();
  /// Lowers by `kSink` every listed renderer whose authored order is `kSinkFrom` or more. Taken
  /// from the order each renderer had when first seen, so an object that is initialized again
  /// on every reuse from its pool does not sink further each time.
  void SinkSortingOrders();

  engine::Color color{1, 1, 1, 1};
  bool outline = true;
  /// The sprite renderers of the object and its active children, collected when enabled.
  std::vector<engine::Handle<engine::render::SpriteRenderer>> spriteRenderers;
  engine::RoutineHandle currentFlashCoroutine;

 private:
  void WriteOutline(bool drawn);
  void SetFlash(float amount);
  void Collect(engine::GameObject& object);

  std::vector<std::pair<engine::Handle<engine::render::SpriteRenderer>, std::int32_t>> authoredOrders_;
  // The flag and colour the renderers were last given; none before the first write.
  std::optional<std::pair<bool, engine::Color>> written_;
};

}  // namespace game
