/*
 * Turns a damage amount into coloured rich text, nudges the object sideways and returns it to the
 * pool.
 */
#include "game/ui/ui_damage_info.h"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "game/core/network_manager.h"

namespace game {

void UIDamageInfo::SetUIDamageInfo(float damage, bool isCrit, const std::string& color) {
  // 12.7 shows as 12, while 0.9 and -0.4 both count as 0.
  const double whole = std::trunc(double(damage));
  // Written into the text's own storage: a pooled number shows one hit after another.
  text.clear();
  const auto out = std::back_inserter(text);
  if (whole >= 1e8) fmt::format_to(out, "<color={}>Kill</color>", color);
  else if (whole == 0) fmt::format_to(out, "<color={}>Inval</color>", color);
  else if (whole > 0) fmt::format_to(out, "<color={}>{}</color>", color, static_cast<long long>(whole));
  fontSize = 72;
  redOutline = isCrit;
  offsetX = world().random().Range(-0.75f, 0.75f);
  engine::GameObject& self = gameObject();
  // Added to the present position, so the object must be placed before this call.
  self.SetPosition(self.Position() + engine::Vec3{offsetX, 0, 0});
  // Last, because the pool may hand the object out again.
  NetworkManager::PushObject(self);
}

}  // namespace game
