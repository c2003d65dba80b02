#pragma once
#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_ids.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

class World;

/// An object's world position, rotation (degrees about z) and lossy scale together.
struct WorldPose {
  Vec3 position;
  Vec3 scale;
  float rotation = 0;
};

/// A node of the scene: name, tag, layer, active flag, transform, parent and children, and the
/// components that give it behaviour. Owned by its World; refer to it by Handle<GameObject>.
class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Handle<GameObject> handle() const { return self_; }
  World& world() const { return *detail::tThreadWorld.world; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  /// Increases with each object the World makes: the order of the tag searches.
  std::uint64_t creationOrder() const { return order_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// Engine layer 0..31.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activation cascades to the children: components wake and are enabled, or are disabled and
  /// their routines stopped, before this call returns.
  void SetActive(bool active);
  bool isDestroyPending() const { return destroyPending_; }

  // ---- transform ----
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Vec3 Position() const;
  void SetPosition(Vec3 position);
  /// Rotation about z in degrees, in world space.
  float Rotation() const;
  void SetRotation(float degrees);
  Vec3 LossyScale() const;
  /// Position, LossyScale and Rotation at once, in one walk up the parents (the same floats):
  /// for code that needs all three every frame, as drawing does.
  WorldPose Pose() const;
  Vec3 LocalPosition() const { return transform_.localPosition; }
  void SetLocalPosition(Vec3 p) { transform_.localPosition = p; }
  /// A point in this object's local space to world space, and back.
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;

  // ---- hierarchy ----
  GameObject* parent() const { return parent_.Get(); }
  Handle<GameObject> parentHandle() const { return parent_; }
  /// Re-parents; with worldPositionStays the world position and rotation are kept.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return children_.size(); }
  GameObject* GetChild(std::size_t index) const;
  const std::vector<Handle<GameObject>>& children() const { return children_; }
  /// This object's place among its parent's children (0 first; 0 for a root). Children are
  /// updated, drawn and laid out in this order.
  std::size_t SiblingIndex() const;
  /// Moves this object to `index` among its siblings (clamped to the last place); the others keep
  /// their order. Nothing happens on a root.
  void SetSiblingIndex(std::size_t index);
  /// A descendant by slash path of names ("Body/Hand"), inactive ones included.
  GameObject* FindChild(std::string_view path) const;
  /// Slash path from the root ("@UI/FrontSight Canvas/FrontSight").
  std::string Path() const;
  GameObject& Root();
  /// Id of the scene this object's root belongs to.
  int sceneId() const;

  // ---- components ----
  /// Adds a component; it wakes at once if the object is active in the hierarchy.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = MakeComponent<T>(std::forward<Args>(args)...);
    c->typeId_ = TypeIds::IdOf<T>();
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  /// The first component of type T, or null.
  template <class T>
  T* TryGet() const {
    for (std::size_t i = 0; i < componentTypes_.size(); ++i)
      if (T* t = ComponentAs<T>(i)) return t;
    return nullptr;
  }
  /// The first component of type T; asserts it is there.
  template <class T>
  T& Get() const {
    T* t = TryGet<T>();
    assert(t && "GameObject::Get: component missing");
    return *t;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (std::size_t i = 0; i < componentTypes_.size(); ++i)
      if (T* t = ComponentAs<T>(i)) out.push_back(t);
    return out;
  }
  /// This object or a descendant, depth first; inactive ones only on request.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = TryGet<T>()) return t;
    for (auto h : children_)
      if (GameObject* child = h.Get())
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (std::size_t i = 0; i < componentTypes_.size(); ++i)
      if (T* t = ComponentAs<T>(i)) out.push_back(t);
    for (auto h : children_)
      if (GameObject* child = h.Get()) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  /// This object or an ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent())
      if (T* t = o->TryGet<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  GameObject() = default;
  void Attach(std::unique_ptr<Component> component);
  // Component i as a T, or null (not one, or being destroyed). A known mismatch is told from
  // componentTypes_ alone, without reaching the component's memory.
  template <class T>
  T* ComponentAs(std::size_t i) const {
    const int type = componentTypes_[i];
    if (TypeIds::KnownNotA<T>(type)) return nullptr;
    Component& c = *components_[i];
    return c.destroyPending_ ? nullptr : TypeIds::Cast<T>(c, type);
  }

  Handle<GameObject> self_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::uint64_t order_ = 0;  // creation order in the World, the tag index's key
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  int sceneId_ = 0;  // meaningful on roots; children take their root's
  Transform transform_;
  Handle<GameObject> parent_;
  std::vector<Handle<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<int> componentTypes_;  // the concrete type id of each of components_, same order
};

}  // namespace engine
