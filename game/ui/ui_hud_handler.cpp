#include "game/ui/ui_hud_handler.h"

#include "game/run/coeff_manager.h"

namespace game {

void UIHudHandler::ChangeQuest(const std::string& text) {
  static constexpr std::string_view kToken = "{curStatue}";
  std::string out = text;
  const CoeffManager* run = CoeffManager::instance();
  const std::string points = std::to_string(run ? run->curStatue : 0);
  for (std::size_t at = out.find(kToken); at != std::string::npos; at = out.find(kToken, at + points.size()))
    out.replace(at, kToken.size(), points);
  questText = std::move(out);
}

}  // namespace game
