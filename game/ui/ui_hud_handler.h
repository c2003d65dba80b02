#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class GameObject;
}

namespace game {

/// The HUD: the quest line with its icon and the boss bar. Holds their state until the canvas
/// UI draws them.
class UIHudHandler : public engine::Component {
 public:
  /// Seconds of each step of a quest change: fade out, wait, fade in.
  static constexpr float kQuestFadeSeconds = 0.5f;

  /// The current quest, "{curStatue}" already replaced.
  std::string questText;
  /// What the quest line shows: the quest before a change until the line has faded out.
  std::string shownQuestText;
  /// Opacity of the quest line and its icon, 0 to 1.
  float questAlpha = 1;
  /// The entity the boss bar follows; none hides the bar.
  engine::Handle<engine::GameObject> bossTarget;

  /// The quest at once. With `relay`, the master also sends "SyncSetQuest" (the text) to the
  /// others on its character's view.
  void SetQuest(const std::string& text, bool relay = true);
  /// The quest with a fade: the line fades out over 0.5 s, takes the text, waits 0.5 s and
  /// fades back in over 0.5 s; a new change replaces a running one. With `relay`, the master
  /// also sends "SyncChangeQuest" (the text) to the others.
  void ChangeQuest(const std::string& text, bool relay = true);
  /// The boss bar's entity: null is ignored, an object with an `Entity` becomes the target and
  /// any other object clears it.
  void SetBossInfoTarget(engine::GameObject* target);
  /// Whether the boss bar shows: its target is there and active.
  bool BossBarShown() const;

 private:
  /// `text` with "{curStatue}" replaced; sent on to the others when this client is the master.
  std::string TakeQuest(const std::string& text, const char* call, bool relay);

  engine::TweenHandle questFade_;
};

}  // namespace game
