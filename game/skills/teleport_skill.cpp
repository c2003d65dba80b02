/*
 * Moves each target that still resolves to one fixed point, giving MoveOrAskOwner both a local
 * setter and the coordinates to go with "SyncSkillTeleport".
 */
#include "game/skills/teleport_skill.h"

#include "engine/core/game_object.h"
#include "game/combat/sending_view.h"
#include "game/skills/move_or_ask_owner.h"

namespace game {

void TeleportSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  for (const auto& t : targets)
    if (engine::GameObject* target = t.Get())
      MoveOrAskOwner(
          *target, context, "SyncSkillTeleport",
          [p = s.position](engine::GameObject& o) { o.SetPosition({p.x, p.y, 0}); }, IdentityOf(*target), s.position.x,
          s.position.y);
}

}  // namespace game
