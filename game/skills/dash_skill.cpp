#include "game/skills/dash_skill.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/acts_here.h"
#include "game/combat/player_move_controller.h"

namespace game {

namespace {

engine::Vec2 UnitOrZero(engine::Vec2 v) {
  const float length = v.Length();
  return length <= 1e-5f ? engine::Vec2{} : v / length;
}

}  // namespace

void DashSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("path", &Settings::path).Field("dashSpeed", &Settings::dashSpeed);
}

void DashBehaviour::ProcessFrame(const engine::timeline::FrameInfo&, const engine::timeline::TrackBinding& bound) {
  if (isTrigger) return;
  isTrigger = true;
  owner = bound.object ? bound.object->handle() : engine::Handle<engine::GameObject>{};
  engine::GameObject* object = owner.Get();
  if (!object || !ActsHere(*object)) return;
  auto* context = object->TryGet<TimeLineModel>();
  if (!context) return;
  timeLine = context->HandleAs<TimeLineModel>();
  target = KindTargets<DashSkill>(settings, *context);
  Choose();
}

void DashBehaviour::Choose() {
  engine::GameObject* first = target.empty() ? nullptr : target.front().Get();
  // A copy owned elsewhere is placed by its owner's updates: a dash here would be undone.
  auto* body = first && ActsHere(*first) ? first->TryGet<engine::physics::Rigidbody2D>() : nullptr;
  if (!body) return;
  const float facing = first->transform().localScale.x;
  if (const auto* move = first->TryGet<PlayerMoveController>()) {
    if (settings.path.empty()) {
      const float x = move->_frameInput.Move.x;
      dir = {x != 0 ? x : facing, 0};
    } else {
      const engine::GameObject* child = first->FindChild(settings.path);
      if (!child) return;
      dir = UnitOrZero(engine::Rotate({1, 0}, child->Rotation()) * facing);
      engine::LogInfo("[Skill] dash direction ({}, {})", dir.x, dir.y);
    }
  } else {
    dir = {facing, 0};
  }
  rbody = body->HandleAs<engine::physics::Rigidbody2D>();
  gravityScale_ = body->gravityScale;
}

void DashBehaviour::PrepareFrame(const engine::timeline::FrameInfo& info) {
  auto* body = rbody.Get();
  if (!body) return;
  const engine::Vec2 n = UnitOrZero(dir);
  body->SetVelocity(n * settings.dashSpeed);
  body->SetGravityScale(0);
  gravityOff_ = true;
  // Until the clip ends a player's own run would brake the dash at its next physics step.
  if (auto* move = body->gameObject().TryGet<PlayerMoveController>())
    move->LeaveBodyToSkill(static_cast<float>(info.duration - info.localTime));
  // Only the facing changes: a body drawn at another size keeps it.
  engine::Vec3& scale = body->gameObject().transform().localScale;
  scale.x = std::copysign(std::fabs(scale.x), n.x < 0 ? -1.0f : 1.0f);
}

// Left at 0 the body would float once the dash is over; the player's movement sets it again
// once the dash lets it go, but an enemy keeps it until its next move.
void DashBehaviour::OnBehaviourPause(const engine::timeline::FrameInfo&) {
  auto* body = rbody.Get();
  if (!body || !gravityOff_) return;
  body->SetGravityScale(gravityScale_);
  gravityOff_ = false;
  if (auto* move = body->gameObject().TryGet<PlayerMoveController>()) move->ReleaseBodyFromSkill();
}

}  // namespace game
