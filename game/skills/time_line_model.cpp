#include "game/skills/time_line_model.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "engine/reflect/registry.h"
#include "game/combat/acts_here.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/entity_ref.h"
#include "game/combat/sending_view.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"
#include "game/skills/primary_time_lines.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"

namespace game {

namespace {

float ActionSpeedOf(const engine::GameObject* creator) {
  const Entity* entity = creator ? creator->TryGet<Entity>() : nullptr;
  return entity ? entity->groupStats.entityStats.actionSpeed : 1.0f;
}

// The object a creator reference names that this client does not own: by view id, or the first
// object, inactive ones included, with that identity, since gates and other non-entities cast
// skills too.
engine::GameObject* FindRemoteCreator(engine::World& world, const engine::net::Value& ref) {
  if (ref.Is<std::int32_t>()) {
    engine::GameObject* o = FindEntityRef(ref).Get();
    const auto* view = o ? o->TryGet<engine::net::NetworkView>() : nullptr;
    return view && !view->isMine() ? o : nullptr;
  }
  const std::string* text = ref.TryGet<std::string>();
  if (!text || text->empty()) return nullptr;
  const std::string_view id = *text;
  for (UUID* u : world.FindObjectsOfType<UUID>(true)) {
    engine::GameObject& o = u->gameObject();
    if (u->ID() != id) continue;
    const auto* view = o.TryGet<engine::net::NetworkView>();
    if (!view || !view->isMine()) return &o;
  }
  return nullptr;
}

// A replay may name only a creator the sender runs: its own object, or a room object when the
// sender is the master.
bool SenderRuns(const engine::GameObject& creator, const engine::net::RemoteCallInfo& info) {
  const auto* view = creator.TryGet<engine::net::NetworkView>();
  if (!view) return false;
  const std::int32_t owner = view->ownerActor();
  return owner == 0 ? info.senderIsMaster : owner == info.sender;
}

}  // namespace

void TimeLineModel::RemoteCalls(engine::net::RemoteCallTable<TimeLineModel>& calls) {
  calls.Add("SyncInitializeTimeLine", &TimeLineModel::SyncInitializeTimeLine)
      .Add("SyncUpdateTimeLine", &TimeLineModel::SyncUpdateTimeLine)
      .Add("SyncShowTimeLine", &TimeLineModel::SyncShowTimeLine);
}

void TimeLineModel::Register(engine::reflect::Registry& registry) {
  if (registry.Get<TimeLineModel>()) return;
  registry.Component<TimeLineModel>("TimeLineModel", "game.TimeLineModel")
      .Field("skillCastType", &TimeLineModel::skillCastType)
      .Field("actionSpeed", &TimeLineModel::actionSpeed)
      .Field("accumulation", &TimeLineModel::accumulation)
      .Field("updateTimer", &TimeLineModel::updateTimer);
}

void TimeLineModel::ResetContext() {
  skillModelData.reset();
  skillCastType = SkillModelType::None;
  actionSpeed = 1;
  accumulation = 0;
  creator = {};
  target.clear();
  trackTarget.clear();
  damageInfo.reset();
  buffInfo.reset();
  buffDamageInfos.clear();
  moduleTargets.clear();
  updateTimer = 0;
}

void TimeLineModel::BeginCast(const TimeLineModel& context) {
  ResetContext();
  creator = context.creator;
  target = context.target;
  skillModelData = context.skillModelData;
  skillCastType = context.skillCastType;
  damageInfo = context.damageInfo;
  buffInfo = context.buffInfo;
}

engine::timeline::TimelinePlayer* TimeLineModel::Player() {
  // The player found last time, while it is still this object's: asked several times a step
  // by every model, where a scan of the object's components costs several handle look-ups.
  if (auto* known = playableDirector.Get(); known && !known->isDestroyPending() && &known->gameObject() == &gameObject())
    return known;
  auto* player = gameObject().TryGet<engine::timeline::TimelinePlayer>();
  playableDirector = player ? player->HandleAs<engine::timeline::TimelinePlayer>()
                            : engine::Handle<engine::timeline::TimelinePlayer>{};
  return player;
}

void TimeLineModel::PlayFromStart(engine::timeline::TimelinePlayer& player) {
  player.SetTime(0);
  if (const auto timeline = player.playableAsset())
    for (std::size_t i = 0; i < timeline->tracks.size(); ++i)
      if (timeline->tracks[i].type->name == SkillManager::kTrackType) player.SetBinding(i, gameObject().handle());
  player.Play();
  // Time 0 acts now, so that a slot cast later in the same poll cannot cut a primary attack
  // before its first clips have acted.
  player.Evaluate();
}

void TimeLineModel::RefreshActionSpeed() { actionSpeed = ActionSpeedOf(creator.Get()); }

void TimeLineModel::Initialize() {
  engine::timeline::TimelinePlayer* player = Player();
  if (!player) {
    engine::LogError("[Skill] {} has no timeline player", gameObject().Path());
    return;
  }
  RefreshActionSpeed();
  updateTimer = kUpdateInterval;
  PlayFromStart(*player);
  if (auto* view = SendingViewToOthers(gameObject())) {
    const engine::GameObject* c = creator.Get();
    view->RPC("SyncInitializeTimeLine", engine::net::CallTarget::Others, EntityRefOf(c),
              SkillManager::SkillRef(skillModelData ? skillModelData->id : std::string()));
  }
  if (skillCastType == SkillModelType::None) return;
  PrimaryTimeLines& primaries = PrimaryTimeLines::Of(world());
  primaries.EndOthersOf(*this);
  primaries.Note(*this);
}

void TimeLineModel::CancelSkillCast(engine::Handle<engine::GameObject> caster) {
  if (engine::GameObject* c = caster.Get())
    if (auto* handler = c->TryGet<SkillModelHandler>())
      handler->CancelSkillCast(skillCastType);
  if (engine::timeline::TimelinePlayer* player = Player()) player->Pause();
  if (ActsHere(gameObject())) SendShow(false);
}

// The owner's own copy of the show and update calls does nothing: offline nobody hears them.
void TimeLineModel::SendShow(bool isShow) {
  if (auto* view = SendingViewToOthers(gameObject()))
    view->RPC("SyncShowTimeLine", engine::net::CallTarget::All, isShow);
}

void TimeLineModel::StopAndPool() { Pool(true); }

void TimeLineModel::Pool(bool hideCopies) {
  if (!ActsHere(gameObject())) return;
  if (engine::timeline::TimelinePlayer* player = Player()) player->Stop();
  if (hideCopies) SendShow(false);
  if (NetworkManager::instance()) NetworkManager::PushObject(gameObject());
  else gameObject().SetActive(false);
}

void TimeLineModel::Awake() {
  target.reserve(kTargetsAtOnce);
  trackTarget.reserve(kTargetsAtOnce);
  moduleTargets.reserve(kTargetsAtOnce);
  // A cast from a buff's hook copies the buff's stacks in; the kept record has room for them.
  buffInfo->stackCreator.reserve(static_cast<std::size_t>(BuffHandler::kStackCreatorsAtOnce));
}

void TimeLineModel::FixedUpdate() {
  engine::timeline::TimelinePlayer* player = Player();
  if (!player) return;
  const bool mine = ActsHere(gameObject());
  updateTimer -= world().time().fixedDeltaTime;
  if (updateTimer <= 0) {
    updateTimer = kUpdateInterval;
    // Only the owner's message can be acted on, so the copies send none.
    if (mine) {
      RefreshActionSpeed();
      if (auto* view = SendingViewToOthers(gameObject()))
        view->RPC("SyncUpdateTimeLine", engine::net::CallTarget::All);
    }
  }
  if (player->isPlaying()) return;
  // A replay that ran to its end hides itself as its cast ends on the owner, who tells the
  // copies only of a cast it cut short.
  if (mine) Pool(false);
  else if (replaying_) {
    replaying_ = false;
    gameObject().SetActive(false);
  }
}

void TimeLineModel::SyncInitializeTimeLine(const engine::net::RemoteCallInfo& info, engine::net::Value creatorRef,
                                           engine::net::Value skillRef) {
  if (!info.senderControlsView) {
    engine::LogWarning("[Skill] SyncInitializeTimeLine on {} from actor {}, who does not control it: dropped",
                       gameObject().name(), info.sender);
    return;
  }
  if (ActsHere(gameObject())) return;
  const std::string* skillText = skillRef.TryGet<std::string>();
  if (!IsEntityRef(creatorRef) || (skillText && skillText->size() > kMaxSkillIdBytes)) {
    engine::LogWarning("[Skill] SyncInitializeTimeLine on {}: malformed creator or skill: dropped", gameObject().name());
    return;
  }
  auto skill = SkillManager::FindSkillRef(skillRef);
  if (!skill) {
    engine::LogWarning("[Skill] SyncInitializeTimeLine on {}: unknown skill: dropped", gameObject().name());
    return;
  }
  engine::GameObject* caster = FindRemoteCreator(world(), creatorRef);
  if (!caster) {
    engine::LogWarning("[Skill] SyncInitializeTimeLine on {}: no creator here: dropped", gameObject().name());
    return;
  }
  if (!SenderRuns(*caster, info)) {
    engine::LogWarning("[Skill] SyncInitializeTimeLine on {}: actor {} does not run {}: dropped", gameObject().name(),
                       info.sender, caster->name());
    return;
  }
  gameObject().SetActive(true);
  engine::timeline::TimelinePlayer* player = Player();
  if (!player) return;
  ResetContext();
  creator = caster->handle();
  skillModelData = skill;
  skillCastType = skill->skillModelType;
  RefreshActionSpeed();
  updateTimer = kUpdateInterval;
  player->SetAsset(skill->timeLine);
  if (skill->timeLine) PlayFromStart(*player);
  replaying_ = player->isPlaying();
  PrimaryTimeLines::Of(world()).Note(*this);
}

void TimeLineModel::SyncUpdateTimeLine(const engine::net::RemoteCallInfo& info) {
  if (!info.senderControlsView) {
    engine::LogWarning("[Skill] SyncUpdateTimeLine on {} from actor {}, who does not control it: dropped",
                       gameObject().name(), info.sender);
    return;
  }
  if (ActsHere(gameObject()) || !creator.Get()) return;
  RefreshActionSpeed();
}

void TimeLineModel::SyncShowTimeLine(const engine::net::RemoteCallInfo& info, bool isShow) {
  if (!info.senderControlsView) {
    engine::LogWarning("[Skill] SyncShowTimeLine on {} from actor {}, who does not control it: dropped",
                       gameObject().name(), info.sender);
    return;
  }
  if (ActsHere(gameObject())) return;
  if (!isShow) replaying_ = false;
  gameObject().SetActive(isShow);
  if (isShow) PrimaryTimeLines::Of(world()).Note(*this);
}

}  // namespace game
