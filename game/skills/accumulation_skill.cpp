#include "game/skills/accumulation_skill.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/timeline/timeline_player.h"
#include "game/combat/acts_here.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/input_control_manager.h"
#include "game/core/network_manager.h"
#include "game/core/player_input_control.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/time_line_model.h"

namespace game {

namespace {

constexpr float kKeyHeld = 9999;
/// Past this the key wait stands for "the cast key is held".
constexpr float kKeyHeldAbove = 999;
/// How long a held charge forgives the key being let go.
constexpr float kLetGoGrace = 0.05f;
/// Releases land past the loop's end, where the charged attack's clips lie.
constexpr double kReleaseAfterWait = 0.05;
constexpr double kReleaseAfterCharge = 0.1;
constexpr double kLoopMargin = 0.05;

/// Slack for loop times kept in single precision against clip times in double.
constexpr double kTimeSlack = 1e-4;

/// The input action of a slot's cast key; none for `None` and `ReloadAmmo`.
std::optional<PlayerAction> CastKey(SkillModelType slot) {
  switch (slot) {
    case SkillModelType::Primary: return PlayerAction::SkillPrimary;
    case SkillModelType::Secondary: return PlayerAction::SkillSecondary;
    case SkillModelType::Utility: return PlayerAction::SkillUtility;
    case SkillModelType::Special: return PlayerAction::SkillSpecial;
    case SkillModelType::None:
    case SkillModelType::ReloadAmmo: break;
  }
  return std::nullopt;
}

}  // namespace

void AccumulationClip::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("clipTime", &Settings::clipTime)
      .Field("accumulationTime", &Settings::accumulationTime)
      .Field("keyTime", &Settings::keyTime)
      .Field("keyDownType", &Settings::keyDownType)
      .Field("keyType", &Settings::keyType)
      .Field("isDisplayBar", &Settings::isDisplayBar)
      .Field("color", &Settings::color)
      .Field("isSuccess", &Settings::isSuccess);
}

void AccumulationClip::RegisterTypes(engine::reflect::Registry& registry) {
  if (registry.Get<KeyDownType>()) return;
  registry.Enum<KeyDownType>("KeyDownType",
                             {{"AutoKeyDown", KeyDownType::AutoKeyDown}, {"HoldKeyDown", KeyDownType::HoldKeyDown}},
                             "game.AccumulationClip.KeyDownType");
}

std::optional<std::string> AccumulationClip::CheckClip(const Settings& s, double start, double duration) {
  const double x = s.clipTime.x, y = s.clipTime.y, end = start + duration;
  const auto range = [](double a, double b) { return "(" + std::to_string(a) + ", " + std::to_string(b) + ")"; };
  if (!(start <= x + kTimeSlack && x < y && y <= end + kTimeSlack))
    return "clipTime " + range(x, y) + " must be a rising stretch inside the clip " + range(start, end);
  // Past the clip's end the releases leave the loop; inside it the loop takes them back.
  if (end > y + kReleaseAfterWait + kTimeSlack)
    return "the clip " + range(start, end) + " must end by clipTime.y + " + std::to_string(kReleaseAfterWait) +
           ", where a release lands";
  return std::nullopt;
}

void AccumulationBehaviour::ProcessFrame(const engine::timeline::FrameInfo&,
                                         const engine::timeline::TrackBinding& bound) {
  if (isTrigger) return;
  owner = bound.object ? bound.object->handle() : engine::Handle<engine::GameObject>{};
  isTrigger = true;
  engine::GameObject* object = owner.Get();
  if (!object || !ActsHere(*object)) return;
  target.clear();
  auto* context = object->TryGet<TimeLineModel>();
  if (!context) return;
  timeLine = context->HandleAs<TimeLineModel>();
  accumulationTimer = 0;
  keyTimer = settings.keyTime;
  const engine::GameObject* creator = context->creator.Get();
  localCaster_ = creator && creator == NetworkManager::GetMinePlayer();
  if (localCaster_)
    if (engine::GameObject* bar = object->world().Find(AccumulationClip::kBarPath)) bar_ = bar->handle();
}

void AccumulationBehaviour::PrepareFrame(const engine::timeline::FrameInfo& info) {
  engine::GameObject* object = owner.Get();
  TimeLineModel* context = timeLine.Get();
  engine::timeline::TimelinePlayer* timeline = player();
  if (!object || !context || !timeline || !ActsHere(*object)) return;
  // The playhead of this evaluation: the releases below only take effect at the next one.
  const double now = timeline->time();
  const float dt = info.deltaTime;
  const bool hold = settings.keyDownType == AccumulationClip::KeyDownType::HoldKeyDown;
  const double loopEnd = settings.clipTime.y;
  // A release lands on the clip's end at the earliest: authored right at the end, a loop end
  // kept in single precision would land a hair inside the clip and be looped back.
  const double clipEnd = now - info.localTime + info.duration + 1e-9;
  const auto release = [&](double after) { timeline->SetTime(std::max(loopEnd + after, clipEnd)); };

  isKey = false;
  accumulationTimer += dt;
  keyTimer -= dt;
  const float ratio =
      std::min(settings.accumulationTime, accumulationTimer) / std::max(settings.accumulationTime, 0.01f);
  context->accumulation = ratio;
  if (engine::GameObject* creator = context->creator.Get()) ApplyChargeModifier(*creator);
  if (engine::render::SpriteRenderer* bar = Bar()) {
    bar->fillAmount = settings.isDisplayBar ? ratio : 0.0f;
    if (settings.isDisplayBar) bar->color = settings.color;
  }

  const bool castKey = KeyPressed(context->skillCastType);
  if (castKey) {
    keyTimer = kKeyHeld;
  } else if (keyTimer < 0) {
    if (!settings.isSuccess) {
      engine::LogInfo("蓄力取消");
      AccumulationEnd();
      context->CancelSkillCast(context->creator);
      return;
    }
    release(kReleaseAfterWait);
    AccumulationEnd();
  }

  if (accumulationTimer > settings.accumulationTime) {
    isKey = false;
    if (hold) {
      if (!castKey) {
        release(kReleaseAfterCharge);
        AccumulationEnd();
        return;
      }
      isKey = true;
    } else if (KeyPressed(settings.keyType)) {
      isKey = true;
      engine::LogInfo("自动蓄力成功: 按下按键");
      release(kReleaseAfterWait);
      AccumulationEnd();
      return;
    }
  } else if (hold && keyTimer > kKeyHeldAbove) {
    keyTimer = kLetGoGrace;
  }

  // Both in timeline time, wherever the clip starts on its timeline.
  if (now > loopEnd - kLoopMargin) timeline->SetTime(settings.clipTime.x);
  HoldCooldown(*context);
}

void AccumulationBehaviour::OnGraphStop() { AccumulationEnd(); }

void AccumulationBehaviour::AccumulationEnd() {
  if (engine::render::SpriteRenderer* bar = Bar()) bar->fillAmount = 0;
}

bool AccumulationBehaviour::KeyPressed(SkillModelType slot) const {
  if (!localCaster_) return false;
  const std::optional<PlayerAction> key = CastKey(slot);
  PlayerInputControl* input = key ? InputControlManager::GetInputControls() : nullptr;
  return input && input->action(*key).IsPressed();
}

engine::render::SpriteRenderer* AccumulationBehaviour::Bar() const {
  engine::GameObject* bar = bar_.Get();
  return bar ? bar->TryGet<engine::render::SpriteRenderer>() : nullptr;
}

// The modifier stays on while the clip charges and runs out its own duration after the last
// frame. An active one only has its timer restarted: its blocks are already written.
void AccumulationBehaviour::ApplyChargeModifier(engine::GameObject& creator) {
  auto* modifiers = creator.TryGet<ModifiedStatsHandler>();
  if (!modifiers || !ActsHere(creator)) return;
  if (ModifiedStatsInfo* active = modifiers->FindModifiedStats(AccumulationClip::kChargeModifier);
      active && modifierDuration_) {
    active->durationTimer = *modifierDuration_;
    return;
  }
  auto data = EntityStatsManager::GetModifiedStatsData(AccumulationClip::kChargeModifier);
  if (!data) {
    if (!modifierMissingLogged_)
      engine::LogWarning("[Skill] the charge modifier \"{}\" is missing: {} charges without it",
                         AccumulationClip::kChargeModifier, creator.Path());
    modifierMissingLogged_ = true;
    return;
  }
  modifiers->AddModifiedStats(ModifiedStatsInfo(std::move(data), creator.handle(), {}));
  if (const ModifiedStatsInfo* added = modifiers->FindModifiedStats(AccumulationClip::kChargeModifier))
    modifierDuration_ = added->durationTimer;
}

void AccumulationBehaviour::HoldCooldown(const TimeLineModel& context) const {
  engine::GameObject* creator = context.creator.Get();
  auto* handler = creator ? creator->TryGet<SkillModelHandler>() : nullptr;
  if (!handler) return;
  for (SkillModelInfo& info : handler->skillModelInfos)
    if (info.skillModelData && info.skillModelData->skillModelType == context.skillCastType)
      info.cooldownTimer = info.skillModelData->cooldown;
}

}  // namespace game
