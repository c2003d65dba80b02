/*
 * Gathers the UI panels under one manager and holds the state they share. Awake finds or makes the
 * reticle and each panel and keeps handles to them, which the static getters hand out. The
 * isUIMode flag is written by prompts and transitions and passed on to the cursor in FixedUpdate.
 * A prompt is opened by OpenPromptMenu, which stores its callbacks, and closed by AnswerPrompt,
 * which runs them.
 */
#include "game/ui/ui_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_service.h"
#include "engine/ui/ui_service.h"
#include "engine/render/sprite_renderer.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/game_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_custom_track.h"
#include "game/ui/ui_hit_handler.h"
#include "game/ui/ui_hud_handler.h"

namespace game {

namespace {

// A handle that is already set wins, then a component found among the children, and only then is a
// new child made. This way a panel placed beforehand is not doubled.
template <class T>
void FindOrMakePanel(UIManager& hub, engine::Handle<T>& panel, const char* name) {
  if (panel) return;
  T* found = hub.gameObject().GetComponentInChildren<T>(true);
  if (!found) found = &hub.world().CreateObject(name, &hub.gameObject()).AddComponent<T>();
  panel = found->template HandleAs<T>();
}

// The reticle, its reload gauge and its charge bar, drawn over the world at the screen point they sit on.
engine::GameObject& MakeFrontSight(engine::World& world) {
  engine::GameObject* root = world.Find("@UI");
  if (!root) root = &world.CreateObject("@UI");
  engine::GameObject* canvas = root->FindChild("FrontSight Canvas");
  if (!canvas) canvas = &world.CreateObject("FrontSight Canvas", root);
  // An existing reticle is returned untouched; its ring, gauge and bar are built only together
  // with a new one.
  if (engine::GameObject* sight = canvas->FindChild("FrontSight")) return *sight;
  engine::GameObject& sight = world.CreateObject("FrontSight", canvas);
  // The centre of the 1280 x 720 view until the aim moves it.
  sight.SetLocalPosition({640, 360, 0});
  auto& ring = sight.AddComponent<engine::render::SpriteRenderer>();
  ring.sprite.shape = engine::render::SpriteShape::Circle;
  ring.sprite.size = {30, 30};
  ring.sprite.color = {1, 1, 1, 0.15f};
  ring.sprite.borderWidth = 3;
  ring.sprite.borderColor = {1, 1, 1, 0.9f};
  ring.screenSpace = true;
  ring.sortingLayer = 100;
  engine::GameObject& filled = world.CreateObject("FrontSight Filled", &sight);
  auto& gauge = filled.AddComponent<engine::render::SpriteRenderer>();
  gauge.sprite.shape = engine::render::SpriteShape::Circle;
  gauge.sprite.size = {16, 16};
  gauge.sprite.color = {1, 0.82f, 0.25f, 0.8f};
  gauge.screenSpace = true;
  gauge.sortingLayer = 100;
  // Same sorting layer as the ring but a higher order, so the gauge draws over it.
  gauge.orderInLayer = 1;
  // The charge bar beside the ring: filled from the bottom up in the colour the charging
  // skill gives it, empty until a charge fills it.
  engine::GameObject& charge = world.CreateObject("FrontSight Accumulation", &sight);
  charge.SetLocalPosition({24, 0, 0});
  auto& bar = charge.AddComponent<engine::render::SpriteRenderer>();
  bar.sprite.shape = engine::render::SpriteShape::Box;
  bar.sprite.size = {6, 30};
  bar.screenSpace = true;
  bar.sortingLayer = 100;
  bar.orderInLayer = 1;
  bar.fillAmount = 0;
  return sight;
}

}  // namespace

void UIManager::Awake() {
  BoundManager<UIManager>::Awake();
  frontSight = MakeFrontSight(world()).handle();
  FindOrMakePanel(*this, transitionMenu, "Transition Menu");
  FindOrMakePanel(*this, hudHandler, "Hud");
  FindOrMakePanel(*this, messageHandler, "Message Bar");
  FindOrMakePanel(*this, customTrack, "Custom Track");
  FindOrMakePanel(*this, uiHitHandler, "Hit Overlay");
  FindOrMakePanel(*this, finishMenu, "Finish Menu");
  FindOrMakePanel(*this, bookMenu, "Book Menu");
  if (auto* ui = engine::ui::UIService::Of(world())) ui->SetNavigationActions("PlayerInputControl", "UI");
}

void UIManager::FixedUpdate() {
  if (auto* render = world().FindService<engine::render::RenderService>()) {
    // Sent on every fixed step, so code that changes the flag need not update the cursor itself.
    render->renderer().backend().SetCursor(isUIMode, !isUIMode);
  }
}

void UIManager::OpenPromptMenu(PromptType promptType, const std::string& message, PromptInputCallback promptInput,
                               PromptCallback callback) {
  // Logged before the manager is looked up, so the message leaves a trace even when there is no UI
  // to show it.
  engine::LogInfo("[UI] 提示: {}", message);
  UIManager* hub = instance();
  if (!hub) return;
  // There is one set of callbacks, so a new prompt takes over from an unanswered one, whose
  // callbacks then do not run. The prompts_ list keeps an entry for both.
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

// Null without a manager or when the panel no longer exists, so callers must check the result. The
// two getters below follow the same rule.
TransitionMenuHandler* UIManager::GetTransitionMenu() {
  UIManager* hub = instance();
  return hub ? hub->transitionMenu.Get() : nullptr;
}

FinishMenuHandler* UIManager::GetFinishMenu() {
  UIManager* hub = instance();
  return hub ? hub->finishMenu.Get() : nullptr;
}

engine::GameObject* UIManager::GetFrontSight() {
  UIManager* hub = instance();
  return hub ? hub->frontSight.Get() : nullptr;
}

void UIManager::PlayStopBlur() {
  if (UIManager* hub = instance()) hub->blur = 0;
}

void UIManager::AnswerPrompt(bool yes, const std::string& typed) {
  // Ignores an answer when no prompt is open, so a second answer to the same prompt has no effect.
  if (!promptOpen_) return;
  // Closed before the callbacks run. If this came after them, it would shut a prompt that one of
  // them had just opened.
  promptOpen_ = false;
  isUIMode = false;
  // Take the callbacks first: an answer may open the next prompt.
  auto input = std::move(promptInput_);
  auto answer = std::move(callback_);
  // A moved-from callback need not be empty, so both members are cleared by hand, again before a
  // callback can store new ones.
  promptInput_ = {};
  callback_ = {};
  // The typed text is delivered whatever yes says, and before the yes or no answer. Since answer
  // is a local copy, it still runs for this prompt even if input opens another.
  if (openType_ == PromptType::Input && input) input(typed);
  if (answer) answer(yes);
}

}  // namespace game
