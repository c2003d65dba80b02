/*
 * Keeps an object's tag, layer, local transform and place in the hierarchy, and works out world
 * values on demand by walking up the parents. No world pose is cached, so a change to a parent
 * shows in the next read of its children. Changes of tag, activity, parent and sibling order are
 * passed to the World.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  // The tag is already the new one by now, so the old one has to be passed along.
  world().RetagObject(*this, old);
}

void GameObject::SetLayer(int layer) {
  assert(layer >= 0 && layer < 32);
  layer_ = std::clamp(layer, 0, 31);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  world().SetObjectActive(*this, active);
}

void GameObject::Attach(std::unique_ptr<Component> component) { world().AttachComponent(*this, std::move(component)); }

namespace {

// Scales, then rotates, then moves; SetPosition undoes these steps in reverse. With the parent at
// x 10, scale 2 and rotation 180, local x 1 becomes 2, then -2, then 8.
Vec3 ChildPosition(const Transform& t, const WorldPose& parent) {
  const Vec2 local{t.localPosition.x * parent.scale.x, t.localPosition.y * parent.scale.y};
  const Vec2 r = Rotate(local, parent.rotation);
  return {parent.position.x + r.x, parent.position.y + r.y, parent.position.z + t.localPosition.z * parent.scale.z};
}

WorldPose ChildPose(const Transform& t, const WorldPose& pp) {
  return {ChildPosition(t, pp), {t.localScale.x * pp.scale.x, t.localScale.y * pp.scale.y, t.localScale.z * pp.scale.z},
          t.localRotation + pp.rotation};
}

// One walk up the parents with the very operations Position, LossyScale and Rotation use one
// by one (the same floats), folded from the root down without recursion: positions are asked
// for thousands of times a step, mostly of objects two or three levels deep.
WorldPose PoseOf(const GameObject& o) {
  constexpr int kChain = 16;
  const GameObject* chain[kChain];
  int n = 0;
  const GameObject* above = &o;
  for (; above && n < kChain; above = above->parent()) chain[n++] = above;
  WorldPose pose;
  // Still set only when the chain filled up before the root: a recursive call then gives the pose
  // of the 17th object up, and chain[15] is composed on it.
  if (above) {
    pose = ChildPose(chain[n - 1]->transform(), PoseOf(*above));
  } else {
    const Transform& root = chain[n - 1]->transform();
    // Adding 0.0f turns a -0.0 into 0.0, as Rotation does for a root, so both give the same float.
    pose = {root.localPosition, root.localScale, root.localRotation + 0.0f};
  }
  for (int i = n - 2; i >= 0; --i) pose = ChildPose(chain[i]->transform(), pose);
  return pose;
}

}  // namespace

WorldPose GameObject::Pose() const { return PoseOf(*this); }

Vec3 GameObject::Position() const {
  const GameObject* p = parent();
  if (!p) return transform_.localPosition;
  return ChildPosition(transform_, PoseOf(*p));
}

void GameObject::SetPosition(Vec3 position) {
  const GameObject* p = parent();
  if (!p) {
    transform_.localPosition = position;
    return;
  }
  const WorldPose parentPose = PoseOf(*p);
  const Vec3 pp = parentPose.position;
  const Vec3 ps = parentPose.scale;
  Vec2 d = Rotate(Vec2{position.x - pp.x, position.y - pp.y}, -parentPose.rotation);
  // A parent scale of 0 on an axis has no inverse, so the local value there becomes 0 rather than
  // infinite or NaN.
  transform_.localPosition = {ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0,
                              ps.z != 0 ? (position.z - pp.z) / ps.z : 0};
}

float GameObject::Rotation() const {
  const GameObject* p = parent();
  return transform_.localRotation + (p ? p->Rotation() : 0.0f);
}

void GameObject::SetRotation(float degrees) {
  const GameObject* p = parent();
  transform_.localRotation = degrees - (p ? p->Rotation() : 0.0f);
}

Vec3 GameObject::LossyScale() const {
  const GameObject* p = parent();
  Vec3 s = transform_.localScale;
  if (!p) return s;
  Vec3 ps = p->LossyScale();
  return {s.x * ps.x, s.y * ps.y, s.z * ps.z};
}

Vec2 GameObject::TransformPoint(Vec2 local) const {
  Vec3 s = LossyScale();
  Vec2 r = Rotate(Vec2{local.x * s.x, local.y * s.y}, Rotation());
  Vec3 p = Position();
  return {p.x + r.x, p.y + r.y};
}

Vec2 GameObject::InverseTransformPoint(Vec2 worldPoint) const {
  Vec3 p = Position();
  Vec3 s = LossyScale();
  Vec2 d = Rotate(worldPoint - p.xy(), -Rotation());
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0};
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  // The world values have to be read while the old parent still counts. Scale is not restored, so
  // the world scale may change with the new parent.
  Vec3 pos = Position();
  float rot = Rotation();
  world().Reparent(*this, newParent);
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
  }
}

std::size_t GameObject::SiblingIndex() const {
  const GameObject* p = parent();
  if (!p) return 0;
  auto it = std::find(p->children_.begin(), p->children_.end(), self_);
  return static_cast<std::size_t>(it - p->children_.begin());
}

void GameObject::SetSiblingIndex(std::size_t index) {
  GameObject* p = parent();
  if (!p) return;
  auto& siblings = p->children_;
  const std::size_t from = SiblingIndex();
  const std::size_t to = std::min(index, siblings.size() - 1);
  if (from == to) return;
  // With A B C D, moving A to 2 rotates the first three into B C A D; moving D to 1 rotates the
  // last three into A D B C. The others keep their order.
  if (from < to)
    std::rotate(siblings.begin() + from, siblings.begin() + from + 1, siblings.begin() + to + 1);
  else
    std::rotate(siblings.begin() + to, siblings.begin() + from, siblings.begin() + from + 1);
  world().NotifySiblingOrderChanged(*this);
}

GameObject* GameObject::GetChild(std::size_t index) const {
  return index < children_.size() ? children_[index].Get() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* node = this;
  // An empty path gives this object itself. Each level takes the first child of that name and
  // never goes back, so of two children "Arm" only the first is searched for "Arm/Hand".
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto h : node->children_)
      if (GameObject* c = h.Get(); c && c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    node = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(node);
}

std::string GameObject::Path() const {
  const GameObject* p = parent();
  return p ? p->Path() + "/" + name_ : name_;
}

GameObject& GameObject::Root() {
  GameObject* o = this;
  while (GameObject* p = o->parent()) o = p;
  return *o;
}

int GameObject::sceneId() const {
  const GameObject* o = this;
  while (const GameObject* p = o->parent()) o = p;
  // Only the root's id counts; a child's own sceneId_ is not read.
  return o->sceneId_;
}

}  // namespace engine
