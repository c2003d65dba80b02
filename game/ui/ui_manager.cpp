#include "game/ui/ui_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ui/transition_menu_handler.h"

namespace game {

void UIManager::Awake() {
  BoundManager<UIManager>::Awake();
  if (!transitionMenu) {
    auto* menu = gameObject().GetComponentInChildren<TransitionMenuHandler>(true);
    if (!menu) menu = &world().CreateObject("Transition Menu", &gameObject()).AddComponent<TransitionMenuHandler>();
    transitionMenu = menu->HandleAs<TransitionMenuHandler>();
  }
}

void UIManager::OpenPromptMenu(PromptType promptType, const std::string& message, PromptInputCallback promptInput,
                               PromptCallback callback) {
  engine::LogInfo("[UI] 提示: {}", message);
  UIManager* hub = instance();
  if (!hub) return;
  hub->promptInput_ = std::move(promptInput);
  hub->callback_ = std::move(callback);
  hub->openType_ = promptType;
  hub->promptOpen_ = true;
  hub->isUIMode = true;
  hub->prompts_.push_back({promptType, message});
}

bool UIManager::GetIsUIMode() {
  UIManager* hub = instance();
  return hub && hub->isUIMode;
}

TransitionMenuHandler* UIManager::GetTransitionMenu() {
  UIManager* hub = instance();
  return hub ? hub->transitionMenu.Get() : nullptr;
}

void UIManager::AnswerPrompt(bool yes, const std::string& typed) {
  if (!promptOpen_) return;
  promptOpen_ = false;
  isUIMode = false;
  // Take the callbacks first: an answer may open the next prompt.
  auto input = std::move(promptInput_);
  auto answer = std::move(callback_);
  promptInput_ = {};
  callback_ = {};
  if (openType_ == PromptType::Input && input) input(typed);
  if (answer) answer(yes);
}

}  // namespace game
