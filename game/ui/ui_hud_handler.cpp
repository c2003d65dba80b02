/*
 * Keeps the quest line and the boss bar's target as plain state. Both quest setters pass their
 * text through TakeQuest, which fills in the points and relays the result, and both kill the
 * running fade so that only one sequence drives the opacity.
 */
#include "game/ui/ui_hud_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/tween/tween_service.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/run/coeff_manager.h"

namespace game {

std::string UIHudHandler::TakeQuest(const std::string& text, const char* call, bool relay) {
  static constexpr std::string_view kToken = "{curStatue}";
  std::string out = text;
  const CoeffManager* run = CoeffManager::instance();
  const std::string points = std::to_string(run ? run->curStatue : 0);
  // The search resumes after the inserted digits, so replaced text is not scanned again.
  for (std::size_t at = out.find(kToken); at != std::string::npos; at = out.find(kToken, at + points.size()))
    out.replace(at, kToken.size(), points);
  auto* service = engine::net::NetworkService::Current();
  // The text is sent with the number already in it, so the others receive this client's points.
  if (relay && service && service->client().InRoom() && NetworkManager::IsMasterClient())
    if (engine::net::NetworkView* view = NetworkManager::GetMineView())
      view->RPC(call, engine::net::CallTarget::Others, out);
  return out;
}

void UIHudHandler::SetQuest(const std::string& text, bool relay) {
  questFade_.Kill();
  questText = TakeQuest(text, "SyncSetQuest", relay);
  shownQuestText = questText;
  questAlpha = 1;
}

void UIHudHandler::ChangeQuest(const std::string& text, bool relay) {
  questText = TakeQuest(text, "SyncChangeQuest", relay);
  questFade_.Kill();
  const auto hud = HandleAs<UIHudHandler>();
  // Builds a fade from the current opacity to the target. It goes through a handle, so a destroyed
  // HUD is neither read nor written.
  const auto fade = [hud](float to) {
    return engine::Tween::Float([hud] { return hud.Get() ? hud.Get()->questAlpha : 0.0f; },
                                [hud](float a) {
                                  if (UIHudHandler* h = hud.Get()) h->questAlpha = a;
                                },
                                to, kQuestFadeSeconds)
        .SetEase(engine::Ease::Linear);
  };
  questFade_ = engine::TweenService::Of(world()).Sequence();
  questFade_.OwnedBy(gameObject())
      .Append(fade(0))
      .AppendCallback([hud] {
        // Swapped while the line is invisible. The full change takes 1.5 s: out by 0.5, swap, wait
        // until 1.0, in by 1.5.
        if (UIHudHandler* h = hud.Get()) h->shownQuestText = h->questText;
      })
      .AppendInterval(kQuestFadeSeconds)
      .Append(fade(1));
}

void UIHudHandler::SetBossInfoTarget(engine::GameObject* target) {
  if (!target) return;
  bossTarget = target->TryGet<Entity>() ? target->handle() : engine::Handle<engine::GameObject>{};
}

bool UIHudHandler::BossBarShown() const {
  const engine::GameObject* target = bossTarget.Get();
  // An inactive target hides the bar without being forgotten, so the bar returns when the target
  // is active again.
  return target && target->activeInHierarchy();
}

}  // namespace game
