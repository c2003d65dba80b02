/*
 * Passes the run clips' requests on to the coefficient, UI and audio managers, looking the UI and
 * audio ones up afresh at each call; where one is absent, the call does nothing. The object that
 * does so sits in a slot of the World, so a replacement put there receives the calls from the next
 * lookup on.
 */
#include "game/skills/run_services.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/audio_manager.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Adds the slot on first use, already holding the default services, so neither reading nor
// replacing them needs a setup step.
RunServicesSlot& SlotOf(engine::World& world) {
  if (auto* slot = world.FindService<RunServicesSlot>()) return *slot;
  return world.AddService<RunServicesSlot>();
}

}  // namespace

void RunServices::EditStatuePoint(StatuePointType type, std::int32_t value) { CoeffManager::EditStatuePoint(type, value); }

void RunServices::GiveExpOrGold(const engine::GameObject& creator, engine::GameObject& target, GiveType type,
                                bool computeFromKilled, float value) {
  CoeffManager::GiveExpOrGold(creator, target, type, computeFromKilled, value);
}

void RunServices::ChangeQuest(const std::string& text) {
  if (UIManager* ui = UIManager::instance())
    if (UIHudHandler* hud = ui->hudHandler.Get()) hud->ChangeQuest(text);
}

void RunServices::CreateAudio(engine::Vec3 position, const std::string& clip) {
  AudioManager* audio = AudioManager::instance();
  if (!audio || clip.empty()) return;
  if (auto found = audio->FindSEAduio(clip)) audio->CreateAudio(position, found);
  else engine::LogWarning("[Skill] no sound effect '{}'", clip);
}

void RunServices::SendMessages(const std::string& message, bool isSync) {
  if (UIManager* ui = UIManager::instance())
    if (MessageBarHandler* bar = ui->messageHandler.Get()) bar->SendMessages(message, isSync);
}

RunServices& CurrentRunServices() { return *SlotOf(*engine::World::Current()).services; }

// The assignment destroys the services held before, so a reference kept from CurrentRunServices
// dangles afterwards.
void SetRunServices(engine::World& world, std::unique_ptr<RunServices> services) { SlotOf(world).services = std::move(services); }

}  // namespace game
