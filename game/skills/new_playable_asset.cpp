/*
 * Runs a test clip that finds its player when the graph starts and rewinds that player from its
 * own frame callback.
 */
#include "game/skills/new_playable_asset.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "engine/timeline/timeline_kinds.h"
#include "engine/timeline/timeline_player.h"

namespace game {

void NewPlayableBehaviour::OnGraphStart() {
  if (engine::timeline::TimelinePlayer* p = player()) gameObject = p->gameObject().handle();
}

void NewPlayableBehaviour::PrepareFrame(const engine::timeline::FrameInfo& info) {
  engine::LogInfo("{}/{}", info.localTime, info.duration);
  // The limit itself does not rewind: 2.0 returns here, 2.02 goes on to SetTime(0).
  if (info.localTime <= 2) return;
  engine::LogInfo(">2s");
  if (engine::GameObject* o = gameObject.Get())
    if (auto* p = o->TryGet<engine::timeline::TimelinePlayer>()) p->SetTime(0);
}

void AddNewPlayableAsset(engine::timeline::TimelineKinds& kinds, engine::reflect::Registry& registry) {
  // The type is recorded once per registry, so a type already known is not recorded again.
  if (!registry.Get<NewPlayableAsset>()) registry.Record<NewPlayableAsset>("NewPlayableAsset", "game.NewPlayableAsset");
  kinds.AddClipKind<NewPlayableAsset, NewPlayableBehaviour>("NewPlayableAsset");
}

}  // namespace game
