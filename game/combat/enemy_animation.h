#pragma once
#include "engine/anim/parameter_ref.h"
#include "engine/bt/tree_variable.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::anim {
class SpriteAnimator;
}

namespace game {

/// The base of the enemy animation drivers: every frame, where this client runs `self`, it
/// writes parameters of the animator on its own object from the state of `self`.
class EnemyAnimationDriver : public engine::Component {
 public:
  /// The animator of this object, taken when it wakes.
  engine::Handle<engine::anim::SpriteAnimator> anim;
  /// The enemy's root object.
  engine::Handle<engine::GameObject> self;

  void Awake() override;
  void Update() override;

 protected:
  virtual void Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) = 0;

  /// "Is Move": the horizontal speed of the root's body (on a copy, the speed its pose stream
  /// shows) is at least 0.1 either way.
  void SetIsMove(engine::anim::SpriteAnimator& animator, const engine::GameObject& root);
  /// "Action Speed": the final actionSpeed of the root's Entity.
  void SetActionSpeed(engine::anim::SpriteAnimator& animator, const engine::GameObject& root);
  /// "Is Jump": the tree's "LastOnGroundTime" exists as a float and is below 0.
  void SetIsJump(engine::anim::SpriteAnimator& animator, engine::Handle<engine::bt::BehaviorTree> tree);

 private:
  engine::bt::TreeVariable<float> lastOnGroundTime_{"LastOnGroundTime"};
  engine::anim::ParameterRef isMove_{"Is Move"};
  engine::anim::ParameterRef actionSpeed_{"Action Speed"};
  engine::anim::ParameterRef isJump_{"Is Jump"};
};

}  // namespace game
