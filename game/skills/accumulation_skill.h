#pragma once
// The charge clip: it loops a stretch of its skill's timeline while the caster charges, fills
// the charge bar under the aiming sight, holds the slot's cooldown full, then releases the
// charged attack (moving past the loop) or cancels the cast.
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/reflect/registry.h"
#include "engine/timeline/clip_behaviour.h"
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_model_type.h"

namespace engine::render {
class SpriteRenderer;
}

namespace game {

class AccumulationBehaviour;

/// "Accumulation": the clip's settings; its behaviour plays every frame inside the clip.
struct AccumulationClip {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  /// The charge bar under the aiming sight.
  static constexpr const char* kBarPath = "@UI/FrontSight Canvas/FrontSight/FrontSight Accumulation";
  /// The stat modifier the caster carries while charging.
  static constexpr const char* kChargeModifier = "蓄力时间";

  enum class KeyDownType {
    AutoKeyDown = 0,  ///< once full, a press of the `keyType` slot's key releases
    HoldKeyDown = 1,  ///< charged while the cast key is held, released when it is let go
  };

  struct Settings {
    engine::Vec2 clipTime;        ///< timeline seconds: x = loop start, y = loop end
    float accumulationTime = 1;   ///< seconds to a full charge
    float keyTime = 1;            ///< seconds the clip waits for the cast key
    KeyDownType keyDownType = KeyDownType::AutoKeyDown;
    SkillModelType keyType = SkillModelType::None;  ///< the slot whose key releases an automatic charge
    bool isDisplayBar = false;
    engine::Color color{0, 0, 0, 0};  ///< the bar's colour
    bool isSuccess = false;           ///< when the key wait runs out: release if set, else cancel
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  using Behaviour = AccumulationBehaviour;

  /// The loop must lie inside the clip, or the playhead would leave it before looping.
  static std::optional<std::string> CheckClip(const Settings& s, double start, double duration);
  static void RegisterTypes(engine::reflect::Registry& registry);
};

/// One play of a charge clip. It acts only on the client that owns the skill's timeline
/// object; keys and the bar are the local player's, so another caster's charge counts its key
/// as never pressed and leaves the bar alone.
class AccumulationBehaviour : public engine::timeline::ClipBehaviour {
 public:
  engine::Handle<TimeLineModel> timeLine;
  engine::Handle<engine::GameObject> owner;
  SkillTargets target;
  bool isTrigger = false;
  AccumulationClip::Settings settings;
  float accumulationTimer = 0;  ///< seconds charged
  float keyTimer = 0;           ///< seconds left to wait for the cast key; 9999 while it is held
  bool isKey = false;           ///< the release key was found pressed this frame

  explicit AccumulationBehaviour(const AccumulationClip::Settings& s) : settings(s) {}

  /// Setup, once, on the first frame.
  void ProcessFrame(const engine::timeline::FrameInfo& info, const engine::timeline::TrackBinding& bound) override;
  /// The charge, every frame from the second on.
  void PrepareFrame(const engine::timeline::FrameInfo& info) override;
  /// A cast cut short while charging leaves no full bar behind.
  void OnGraphStop() override;
  /// Empties the charge bar.
  void AccumulationEnd();

 private:
  /// Whether the key of that slot is held; false when the caster is not the local player.
  bool KeyPressed(SkillModelType slot) const;
  void ApplyChargeModifier(engine::GameObject& creator);
  void HoldCooldown(const TimeLineModel& context) const;
  engine::render::SpriteRenderer* Bar() const;

  bool localCaster_ = false;
  engine::Handle<engine::GameObject> bar_;
  std::optional<float> modifierDuration_;
  bool modifierMissingLogged_ = false;
};

}  // namespace game
