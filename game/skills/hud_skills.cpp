/*
 * Skill actions that change what the player sees on screen: quest text, message bar, boss bar and
 * front sight. They take their content from the settings, except for the boss bar, which shows the
 * first target. A missing UI object is not an error; the action then changes nothing on this
 * client's screen.
 */
#include "engine/core/game_object.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/reflect/registry.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"
#include "game/skills/change_quest_skill.h"
#include "game/skills/play_front_sight_skill.h"
#include "game/skills/send_message_skill.h"
#include "game/skills/set_boss_bar_skill.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

UIHudHandler* Hud() {
  UIManager* hub = UIManager::instance();
  return hub ? hub->hudHandler.Get() : nullptr;
}

}  // namespace

void ChangeQuestSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("isSet", &Settings::isSet).Field("text", &Settings::text);
}

void ChangeQuestSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  UIHudHandler* hud = Hud();
  if (!hud) return;
  if (s.isSet) hud->SetQuest(s.text);
  else hud->ChangeQuest(s.text);
}

void SendMessageSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  // The stored key is "isSync" although the member has another name; renaming the key would cut
  // off existing data.
  b.Field("isSync", &Settings::toEveryClient).Field("message", &Settings::message);
}

void SendMessageSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  UIManager* hub = UIManager::instance();
  if (MessageBarHandler* bar = hub ? hub->messageHandler.Get() : nullptr) bar->SendMessages(s.message, s.toEveryClient);
}

void SetBossBarSkill::Act(const Settings&, TimeLineModel&, const SkillTargets& targets) {
  engine::GameObject* first = targets.empty() ? nullptr : targets.front().Get();
  const auto* uuid = first ? first->TryGet<UUID>() : nullptr;
  // Other clients can find the boss only by this id, so a target without one is not shown, not
  // even locally.
  if (!uuid || uuid->ID().empty()) return;
  engine::net::NetworkView* view = NetworkManager::GetMineView();
  auto* service = engine::net::NetworkService::Current();
  if (view && service && service->client().InRoom()) {
    // Inside a room the bar is set through the call to all clients; the return keeps the direct
    // path below for play without a room or view.
    view->RPC("SyncBossBar", engine::net::CallTarget::All, uuid->ID());
    return;
  }
  if (UIHudHandler* hud = Hud()) hud->SetBossInfoTarget(first);
}

// A clip's own "duration" is its length on the timeline, so the pulse's is "pulseDuration".
void PlayFrontSightSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("value", &Settings::value).Field("pulseDuration", &Settings::duration);
}

void PlayFrontSightSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  // A static call, so there is no instance to look up first as in the actions above.
  UIManager::PlayFrontSight(s.value, s.duration);
}

}  // namespace game
