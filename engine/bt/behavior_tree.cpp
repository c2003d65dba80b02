/*
 * Runs one object's own copy of a behaviour tree. Waking hands the component to the service, whose
 * fixed step calls Tick. The copy is built at the first tick or first access that calls Load, so
 * overrides must be in `variables` by then. Being disabled, or finding the object owned elsewhere
 * after a tick here, aborts the running tasks.
 */
#include "engine/bt/behavior_tree.h"

#include "engine/bt/behavior_tree_service.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"

namespace engine::bt {

void BehaviorTree::Awake() {
  if (auto* service = BehaviorTreeService::Find(world()))
    service->Add(HandleAs<BehaviorTree>());
  else
    LogError("[BT] {}: the World has no BehaviorTreeService; the tree never ticks", gameObject().Path());
}

void BehaviorTree::OnEnable() {
  view_ = {};
  if (auto* view = gameObject().TryGet<net::NetworkView>()) view_ = view->HandleAs<net::NetworkView>();
  wasTicked_ = false;
}

void BehaviorTree::OnDisable() {
  // Aborting comes first, so a routine that an OnEnd hook starts is stopped by the next line as
  // well.
  Restart();
  StopAllRoutines();
}

void BehaviorTree::Restart() {
  if (instance_) instance_->root().Abort();
}

bool BehaviorTree::Load() {
  if (instance_) return true;
  if (loadTried_) return false;
  // Set before the attempt, so a failed load is logged once and later ticks return at the check
  // above.
  loadTried_ = true;
  auto* service = BehaviorTreeService::Find(world());
  if (!service) return false;
  try {
    auto copy = service->Tree(tree).Copy(world().registry(), HandleAs<BehaviorTree>());
    // Overrides go into this copy, not into the tree the service keeps. Bound task fields read
    // through their slot, so they see the new values. A throw here drops the whole copy, because
    // instance_ is set only after the loop.
    for (const auto& o : variables) {
      const int slot = copy->variables().IndexOf(o.name);
      if (slot < 0) throw AssetError("BehaviorTree/" + tree + ".json", "variables", "no shared variable '" + o.name + "' to override");
      reflect::ReadContext ctx{gameObject().Path(), "variables." + o.name, false, {}};
      ReadSharedValue(copy->variables().all()[slot].value, o.value, world().registry(), ctx);
    }
    instance_ = std::move(copy);
  } catch (const std::exception& e) {
    LogError("[BT] {}: tree '{}' failed to load, the tree stays idle: {}", gameObject().Path(), tree, e.what());
  }
  return instance_ != nullptr;
}

bool BehaviorTree::SetVariable(std::string_view name, const SharedValue& value) {
  if (!Load()) {
    LogWarning("[BT] {}: no loaded tree to set '{}' on", gameObject().Path(), name);
    return false;
  }
  return instance_->variables().Set(name, value, gameObject().Path());
}

void BehaviorTree::Tick() {
  if (!Load()) return;
  // Generation 0 means OnEnable found no view. A view that was found but now resolves to null does
  // not block the tick either.
  if (tickWhenOwnedOnly && view_.generation() != 0) {
    const net::NetworkView* view = view_.Get();
    if (view && !view->isMine()) {
      // Ownership moved away: what the running tasks started is undone here, and the new owner
      // runs the tree from the root.
      if (wasTicked_) Restart();
      wasTicked_ = false;
      return;
    }
  }
  wasTicked_ = true;
  // A finished root ends itself; the next tick starts it again from the top.
  instance_->root().Tick();
}

}  // namespace engine::bt
