#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/core/manager_instances.h"
#include "game/ui/prompt_type.h"

namespace engine {
class GameObject;
}

namespace game {

class FinishMenuHandler;
class GameMenuHandler;
class MessageBarHandler;
class TransitionMenuHandler;
class UICustomTrack;
class UIHitHandler;
class UIHudHandler;

/// The UI hub of the persistent scene: the prompt dialog, the UI mode and the panels that the
/// other subsystems call. The dialog records what it shows; the player's answer comes through
/// `AnswerPrompt`.
class UIManager : public BoundManager<UIManager> {
 public:
  using PromptInputCallback = std::function<void(const std::string&)>;
  using PromptCallback = std::function<void(bool)>;

  /// One prompt as it was opened.
  struct PromptRecord {
    PromptType type = PromptType::Prompt;
    std::string message;
  };

  bool isUIMode = false;
  /// The reticle, made with the hub.
  engine::Handle<engine::GameObject> frontSight;
  /// Strength of the background blur, 0 (none) to 1.
  float blur = 0;
  // The panels, each found below the hub or made there when the hub wakes.
  engine::Handle<TransitionMenuHandler> transitionMenu;
  engine::Handle<UIHudHandler> hudHandler;
  engine::Handle<MessageBarHandler> messageHandler;
  engine::Handle<UICustomTrack> customTrack;
  engine::Handle<UIHitHandler> uiHitHandler;
  engine::Handle<FinishMenuHandler> finishMenu;
  /// The book menu's handler, with its codex page.
  engine::Handle<GameMenuHandler> bookMenu;

  /// Hands the canvas UI the "UI" action map for its navigation.
  void Awake() override;
  /// Applies the UI mode to the pointer: shown and free while `isUIMode`, else hidden and
  /// confined to the window.
  void FixedUpdate() override;

  /// Opens the dialog of that type with the message, replacing the current callbacks (either
  /// may be empty), and sets the UI mode. Logs "[UI] 提示: <message>". Without a bound hub the
  /// line is all that happens.
  static void OpenPromptMenu(PromptType promptType, const std::string& message, PromptInputCallback promptInput = {},
                             PromptCallback callback = {});
  /// The hub's `isUIMode`; false without a hub.
  static bool GetIsUIMode();
  /// The transition panel, or null without a hub.
  static TransitionMenuHandler* GetTransitionMenu();
  /// The score screen, or null without a hub.
  static FinishMenuHandler* GetFinishMenu();
  /// Ends the background blur. Nothing without a hub.
  static void PlayStopBlur();
  /// The aiming reticle "@UI/FrontSight Canvas/FrontSight": a screen-space sprite whose
  /// position is its point in pixels from the bottom-left corner, with the reload gauge
  /// "FrontSight Filled" and the charge bar "FrontSight Accumulation" below it. Null without a hub.
  static engine::GameObject* GetFrontSight();

  /// The player answers the open dialog: it closes, the typed text goes to the text callback
  /// (input dialogs), then the answer to the answer callback. Nothing while none is open.
  void AnswerPrompt(bool yes, const std::string& typed = {});
  bool promptOpen() const { return promptOpen_; }
  /// Every prompt opened since the hub woke, oldest first.
  const std::vector<PromptRecord>& prompts() const { return prompts_; }

 private:
  bool promptOpen_ = false;
  PromptType openType_ = PromptType::Prompt;
  PromptInputCallback promptInput_;
  PromptCallback callback_;
  std::vector<PromptRecord> prompts_;
};

}  // namespace game
