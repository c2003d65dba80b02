/*
 * Keeps objects, components and scenes alive, wakes and steps them, and frees them again. Handles
 * pair a slot index with a generation; freeing a slot raises its generation, so old handles stop
 * resolving. Trees from templates, scenes and clones are built inactive, have their references
 * filled in, and then wake through RefreshActive and UpdateComponentState. Destroy marks and
 * queues, and FlushDestroys does the freeing at set points of Frame, which also fixes the order of
 * steps. Callbacks may re-enter this code, which is why flags are set before calls and handles are
 * resolved again after them.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/paths.h"
#include "engine/core/slot_list.h"
#include "engine/reflect/asset_error.h"

namespace engine {

thread_local constinit detail::ThreadWorld detail::tThreadWorld{};

namespace {
// Caps how far one frame moves the simulation. After a stall of 2 seconds the scaled clock
// advances by at most a third of a second at time scale 1, while the unscaled and realtime clocks
// still take the full 2.
constexpr float kMaxFrameTime = 1.0f / 3.0f;
}  // namespace

// The options are moved into options_ first and the later initializers read that member, so
// options_ must stay declared ahead of the members built from it.
World::World(WorldOptions options)
    : options_(std::move(options)),
      random_(options_.randomSeed),
      assets_(options_.assetsRoot, options_.assetsOverlay),
      dataDir_(UserDataFolder(options_.dataDir)),
      registry_(std::make_unique<reflect::Registry>()),
      routines_(std::make_unique<RoutineScheduler>()) {
  // Remembered before MakeCurrent replaces it, so that the destructor can hand the thread back to
  // the world that was current.
  previousCurrent_ = detail::tThreadWorld.world;
  log_.SetStderrEnabled(options_.logToStderr);
  // Slot 0 stays empty so that the zero handle never resolves.
  tables_.objects.emplace_back();
  tables_.components.emplace_back();
  MakeCurrent();
  scenes_.push_back({kPersistentScene, "DontDestroyOnLoad"});
}

World::~World() {
  MakeCurrent();
  // Frames go first, while the objects their locals may name still exist.
  routines_->Clear();
  // Queuing the roots is enough, because Destroy marks their descendants too. It only appends to
  // the destroy queue, so the list being walked does not change.
  for (auto h : objectOrder_)
    if (GameObject* o = h.Get(); o && !o->parent()) Destroy(*o);
  FlushDestroys();
  // Services go after the objects, so OnDestroy callbacks run while the services still exist.
  services_.clear();
  servicesById_.clear();
  // What callbacks made while the objects went (OnDestroy may create) goes without callbacks.
  for (detail::HandleSlot& slot : tables_.objects) {
    delete static_cast<GameObject*>(slot.target);
    slot.target = nullptr;
  }
  // A remembered pointer equal to this world would be left dangling, so it becomes null. The
  // tables pointer always changes together with the world pointer.
  World* previous = previousCurrent_ != this ? previousCurrent_ : nullptr;
  detail::tThreadWorld = {previous, previous ? &previous->tables_ : nullptr};
}

void World::MakeCurrent() { detail::tThreadWorld = {this, &tables_}; }

// ---------------------------------------------------------------- objects

GameObject& World::NewObject(std::string name, GameObject* parent, bool building) {
  // A slot on the free list had its generation raised when it was vacated. If index 5 was freed at
  // generation 1, the new object gets handle (5, 2), and an old (5, 1) does not reach it.
  std::uint32_t index = AcquireSlot(tables_.objects, freeObjects_);
  detail::HandleSlot& slot = tables_.objects[index];
  GameObject& o = *new GameObject();
  slot.target = &o;
  o.self_ = Handle<GameObject>(index, slot.generation);
  o.name_ = std::move(name);
  o.sceneId_ = activeScene_;
  // The number rises with every new object, so appending keeps objectOrder_ in creation order, and
  // the tag lists can be binary searched by it.
  o.order_ = nextObjectOrder_++;
  objectOrder_.push_back(o.self_);
  // Needs order_ and self_ to be set already, since both are stored in the tag entry.
  IndexTag(o);
  if (parent) {
    o.parent_ = parent->self_;
    parent->children_.push_back(o.self_);
  }
  // With `building` set the object stays asleep, and AttachComponent wakes nothing on it. The
  // caller must run RefreshActive once fields and references are complete.
  if (!building) RefreshActive(o, parent ? parent->activeInHierarchy_ : true);
  return o;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) { return NewObject(std::move(name), parent, false); }

// The object takes ownership, and the slot table holds a plain pointer to the same component.
// components_ and componentTypes_ run in parallel, so any insertion or removal must touch both at
// the same index.
void World::AttachComponent(GameObject& object, std::unique_ptr<Component> component) {
  std::uint32_t index = AcquireSlot(tables_.components, freeComponents_);
  detail::HandleSlot& slot = tables_.components[index];
  Component& c = *component;
  // A negative id means not yet assigned. It comes from the concrete type and must be known before
  // it goes into componentTypes_ below.
  if (c.typeId_ < 0) c.typeId_ = TypeIds::IdOf(typeid(c));
  slot.target = &c;
  c.self_ = Handle<Component>(index, slot.generation);
  c.object_ = object.self_;
  object.components_.push_back(std::move(component));
  object.componentTypes_.push_back(c.typeId_);
  componentOrder_.push_back(c.self_);
  // Bit n enters the component in the list for group n: 0 is FixedUpdate, 1 Update, 2 LateUpdate.
  // A value of 5 (bits 0 and 2) therefore gives FixedUpdate and LateUpdate but no Update calls.
  for (std::size_t group = 0; group < std::size(stepOrder_); ++group)
    if (c.stepHooks_ & (1u << group)) stepOrder_[group].push_back(c.self_);
  // On an inactive object the component waits, and RefreshActive wakes it when the object becomes
  // active.
  if (object.activeInHierarchy_) UpdateComponentState(c, true);
}

// Runs one lifecycle callback and turns anything it throws into a log entry, so one failing
// component cannot interrupt the activation or destruction of others. Returns false after a throw.
bool World::Invoke(Component& c, void (Component::*fn)(), const char* what) {
  try {
    (c.*fn)();
    return true;
  } catch (const std::exception& e) {
    LogThrown(c, what, e.what());
  } catch (...) {
    LogThrown(c, what, nullptr);
  }
  return false;
}

// `message` is null when what was thrown is not a std::exception and so has no text to show.
void World::LogThrown(Component& c, const char* what, const char* message) {
  if (message)
    WriteLog(LogType::Exception, fmt::format("Exception in {}.{} on {}: {}", c.TypeName(), what, c.gameObject().Path(), message));
  else
    WriteLog(LogType::Exception, fmt::format("Exception in {}.{} on {}", c.TypeName(), what, c.gameObject().Path()));
}

// Brings a component in line with its object and its own flags: Awake once, then OnEnable or
// OnDisable when the wanted state differs from the last one reported. Calling it again without a
// change does nothing.
void World::UpdateComponentState(Component& c, bool) {
  GameObject* o = c.object_.Get();
  if (!o) return;
  if (o->activeInHierarchy_ && !c.awoken_ && !c.destroyPending_) {
    // Set before the call, so a callback that toggles the object from within Awake does not run
    // Awake again. An Awake that throws is not retried either.
    c.awoken_ = true;
    Invoke(c, &Component::Awake, "Awake");
  }
  // Awake may have changed the object's state: read it again.
  bool shouldEnable = o->activeInHierarchy_ && c.enabled_ && c.awoken_ && !c.destroyPending_;
  // enableCalled_ records which of the pair ran last, so OnEnable and OnDisable alternate. It
  // changes before the callback, so a nested call already sees the new state.
  if (shouldEnable && !c.enableCalled_) {
    c.enableCalled_ = true;
    c.activeAndEnabled_ = true;
    // startQueued_ keeps a component that is switched off and on before the next RunPendingStarts
    // from being queued twice.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.push_back(c.self_);
    }
    Invoke(c, &Component::OnEnable, "OnEnable");
  } else if (!shouldEnable && c.enableCalled_) {
    c.enableCalled_ = false;
    c.activeAndEnabled_ = false;
    Invoke(c, &Component::OnDisable, "OnDisable");
  }
}

// An object is active when its parent is, its own flag is set and it is not being destroyed. If
// the result equals the stored state the descent stops here, so a change above an object that is
// itself switched off does not walk its subtree.
void World::RefreshActive(GameObject& o, bool parentActive) {
  bool state = parentActive && o.activeSelf_ && !o.destroyPending_;
  if (state == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = state;
  Handle<GameObject> self = o.self_;
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    // Routines are stopped before OnDisable runs, so anything OnDisable starts is not caught by
    // this call.
    if (!state && c.routineCount_ > 0) routines_->StopOwnedBy(c.self_);
    UpdateComponentState(c, state);
    // A callback may have led to the object being freed; `o` must not be touched after that.
    if (!self.Get()) return;
  }
  // The children as they are now, on a stack shared by the recursion (a callback may change
  // the hierarchy): each call walks only its own range, which deeper calls leave as they found.
  const std::size_t from = refreshStack_.size();
  refreshStack_.insert(refreshStack_.end(), o.children_.begin(), o.children_.end());
  const std::size_t to = refreshStack_.size();
  // Indexed because deeper calls can reallocate the stack. Children moved elsewhere by a callback
  // are skipped, and the object's state is read afresh, since a callback may have changed it as
  // well.
  for (std::size_t i = from; i < to; ++i)
    if (GameObject* child = refreshStack_[i].Get(); child && child->parent_ == self)
      RefreshActive(*child, o.activeInHierarchy_);
  refreshStack_.resize(from);
}

void World::SetObjectActive(GameObject& o, bool active) {
  o.activeSelf_ = active;
  GameObject* p = o.parent();
  // A root counts as having an active parent. Under an inactive parent just the object's own flag
  // changes, and it takes effect when the parent becomes active.
  RefreshActive(o, p ? p->activeInHierarchy_ : true);
}

void World::SetComponentEnabled(Component& c, bool enabled) {
  c.enabled_ = enabled;
  UpdateComponentState(c, true);
}

namespace {

// By index: a callback may add components, which moves the list.
template <class F>
void ForEachLiveComponent(GameObject& o, F f) {
  for (std::size_t i = 0; i < o.components().size(); ++i)
    if (Component& c = *o.components()[i]; !c.isDestroyPending()) f(c);
}

}  // namespace

// Walks from the new parent up to the root. Meeting `o` on the way, or passing `o` as its own
// parent, would close a cycle and make every later walk up the parents endless, so the move is
// refused.
void World::Reparent(GameObject& o, GameObject* parent) {
  for (GameObject* p = parent; p; p = p->parent())
    if (p == &o) {
      LogError("SetParent: {} cannot become a child of its own descendant", o.Path());
      return;
    }
  int scene = o.sceneId();
  GameObject* old = o.parent();
  // Must be read before the object leaves its old list. With children A, B, C, re-parenting A
  // under the same parent moves it from 0 to 2 and notifies; doing so with C leaves it at 2 and
  // stays silent.
  const std::size_t oldIndex = o.SiblingIndex();
  if (old) std::erase(old->children_, o.self_);
  o.parent_ = parent ? parent->self_ : Handle<GameObject>();
  if (parent) parent->children_.push_back(o.self_);
  o.sceneId_ = scene;
  // Activity is settled before the notifications, so OnParentChanged sees the object in its new
  // state.
  RefreshActive(o, parent ? parent->activeInHierarchy_ : true);
  if (old != parent) {
    ForEachLiveComponent(o, [old](Component& c) { c.OnParentChanged(old); });
  } else if (parent && oldIndex != o.SiblingIndex()) {
    // Re-parenting under the same parent moves the object to the last place.
    NotifySiblingOrderChanged(o);
  }
}

// Tells the components of the moved object and of its parent; the siblings whose places shifted
// are not told.
void World::NotifySiblingOrderChanged(GameObject& o) {
  auto notify = [](Component& c) { c.OnSiblingOrderChanged(); };
  ForEachLiveComponent(o, notify);
  if (GameObject* p = o.parent()) ForEachLiveComponent(*p, notify);
}

// Marks the whole subtree and stops its routines at once, but frees nothing: references held by
// the current caller stay usable until FlushDestroys. OnDisable and OnDestroy run then too.
void World::Destroy(GameObject& o) {
  if (o.destroyPending_) return;
  o.destroyPending_ = true;
  for (auto& c : o.components_) {
    c->destroyPending_ = true;
    if (c->routineCount_ > 0) routines_->StopOwnedBy(c->self_);
  }
  for (auto h : o.children_)
    if (GameObject* child = h.Get()) Destroy(*child);
  destroyObjects_.push_back(o.self_);
}

// Queues one component and leaves its object alive. The mark keeps it out of further steps from
// now on, even before it is freed.
void World::Destroy(Component& c) {
  if (c.destroyPending_) return;
  c.destroyPending_ = true;
  if (c.routineCount_ > 0) routines_->StopOwnedBy(c.self_);
  destroyComponents_.push_back(c.self_);
}

void World::FlushDestroys() {
  // Repeats because OnDisable and OnDestroy may destroy more. Each batch is moved to a local list
  // first, so callbacks can append to the members without disturbing the loop.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto h : comps)
      if (Component* c = h.Get()) ReleaseComponent(*c);
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    // A child is queued along with its parent, but DestroyNow on the topmost object frees the
    // subtree. Children of a marked parent are therefore passed over here, and handles already
    // freed no longer resolve.
    for (auto h : objs)
      if (GameObject* o = h.Get(); o && !(o->parent() && o->parent()->destroyPending_)) DestroyNow(*o);
  }
  Compact();
}

// The component must already be marked: that makes UpdateComponentState send OnDisable if it was
// enabled and prevents a late Awake. OnDestroy goes only to components that were awake.
void World::ReleaseComponent(Component& c) {
  GameObject& o = c.gameObject();
  routines_->StopOwnedBy(c.self_);
  UpdateComponentState(c, false);
  if (c.awoken_) Invoke(c, &Component::OnDestroy, "OnDestroy");
  std::uint32_t index = c.self_.index();
  tables_.components[index].target = nullptr;
  ++tables_.components[index].generation;
  freeComponents_.push_back(index);
  orderDirty_ = true;
  // Looked up by address after the callbacks, since they may have changed the list. The type entry
  // goes first, while `it` still gives the index; erasing from components_ then frees `c`, so
  // nothing may use it afterwards.
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) {
    o.componentTypes_.erase(o.componentTypes_.begin() + (it - o.components_.begin()));
    o.components_.erase(it);
  }
}

// Frees a subtree immediately, in three passes: disable, OnDestroy, free. It works on unmarked
// objects as well, which failed instantiations and scene loads rely on, and leaves stale handles
// in the order lists for Compact.
void World::DestroyNow(GameObject& o) {
  Handle<GameObject> self = o.self_;
  // Disable the whole subtree first (OnDisable, routines stopped), then OnDestroy parent first.
  RefreshActive(o, false);
  // Grows while it is walked, level by level, so parents come before their children. It holds
  // handles because the callbacks below may change the tree.
  std::vector<Handle<GameObject>> subtree{self};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    if (GameObject* n = subtree[i].Get())
      for (auto c : n->children_) subtree.push_back(c);
  for (auto h : subtree)
    if (GameObject* n = h.Get())
      for (std::size_t i = 0; i < n->components_.size(); ++i) {
        Component& c = *n->components_[i];
        if (c.routineCount_ > 0) routines_->StopOwnedBy(c.self_);
        if (c.awoken_) {
          // Cleared before the call so that OnDestroy runs once per component, while components
          // that never woke get none.
          c.awoken_ = false;
          Invoke(c, &Component::OnDestroy, "OnDestroy");
        }
      }
  // Unlinked while the parent is known to exist, so its child list does not keep a handle to a
  // freed object.
  if (GameObject* p = o.parent()) std::erase(p->children_, self);
  // Free children before parents so that no freed object is reached through a live one.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* n = it->Get();
    if (!n) continue;
    // Vacates the component slots; the components themselves are freed with the object that owns
    // them.
    for (auto& c : n->components_) {
      std::uint32_t ci = c->self_.index();
      tables_.components[ci].target = nullptr;
      ++tables_.components[ci].generation;
      freeComponents_.push_back(ci);
    }
    std::uint32_t index = n->self_.index();
    // Takes the object out of the table first, so that while its destructor runs its handle no
    // longer resolves.
    std::unique_ptr<GameObject> owned(static_cast<GameObject*>(tables_.objects[index].target));
    tables_.objects[index].target = nullptr;
    ++tables_.objects[index].generation;
    freeObjects_.push_back(index);
    owned.reset();
  }
  orderDirty_ = true;
}

// Drops dead handles from the order, tag and step lists. Until then they do no harm, because users
// of the lists resolve each handle first; deferring the work means one pass per batch instead of
// one per destroyed object.
void World::Compact() {
  if (!orderDirty_) return;
  orderDirty_ = false;
  std::erase_if(objectOrder_, [this](Handle<GameObject> h) { return !ResolveObject(h.index(), h.generation()); });
  for (TagList& list : tagIndex_)
    std::erase_if(list.objects, [this](const TagEntry& e) { return !ResolveObject(e.object.index(), e.object.generation()); });
  const auto gone = [this](Handle<Component> h) { return !ResolveComponent(h.index(), h.generation()); };
  std::erase_if(componentOrder_, gone);
  for (auto& order : stepOrder_) std::erase_if(order, gone);
}

// A name without a slash matches an active object at any depth: "Wheel" finds one under a car. In
// "Car/Wheel" the first part must name a root and the rest is looked up beneath it. A leading
// slash is just dropped, so "/Wheel" acts like "Wheel".
GameObject* World::Find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto h : objectOrder_) {
    GameObject* o = h.Get();
    if (!o || o->destroyPending_ || o->name_ != first) continue;
    if (slash == std::string_view::npos) {
      if (o->activeInHierarchy_) return o;
      continue;
    }
    if (o->parent()) continue;
    // A root whose path does not lead to an active object is not the end of the search: another
    // root of the same name may still match.
    if (GameObject* found = o->FindChild(path.substr(slash + 1)); found && found->activeInHierarchy_) return found;
  }
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachWithTag(tag, [&out](GameObject& o) { out.push_back(&o); });
  return out;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  GameObject* first = nullptr;
  ForEachWithTag(tag, [&first](GameObject& o) {
    if (!first) first = &o;
  });
  return first;
}

// Returns the size of tagIndex_ when the tag has no list yet, so callers must compare the result
// before indexing.
std::size_t World::TagListIndex(std::string_view tag) const {
  std::size_t i = 0;
  while (i < tagIndex_.size() && tagIndex_[i].tag != tag) ++i;
  return i;
}

void World::IndexTag(const GameObject& object) {
  const std::size_t index = TagListIndex(object.tag_);
  TagList* list = index < tagIndex_.size() ? &tagIndex_[index] : &tagIndex_.emplace_back(TagList{object.tag_, {}});
  // A new object goes last; a retagged one back to its place in creation order.
  auto at = list->objects.end();
  // The search is skipped when the object belongs at the end. With orders 3, 8 and 12 in the list,
  // a retagged object of order 5 goes before 8, and a new one of order 13 is appended.
  if (!list->objects.empty() && list->objects.back().order > object.order_)
    at = std::upper_bound(list->objects.begin(), list->objects.end(), object.order_,
                          [](std::uint64_t order, const TagEntry& e) { return order < e.order; });
  list->objects.insert(at, TagEntry{object.order_, object.self_});
}

// The object must already carry its new tag, since IndexTag reads it from there; `oldTag` serves
// to find and remove the former entry. An entry that is not found is ignored.
void World::RetagObject(GameObject& object, std::string_view oldTag) {
  if (const std::size_t old = TagListIndex(oldTag); old < tagIndex_.size()) {
    auto& objects = tagIndex_[old].objects;
    const auto at = std::lower_bound(objects.begin(), objects.end(), object.order_,
                                     [](const TagEntry& e, std::uint64_t order) { return e.order < order; });
    if (at != objects.end() && at->order == object.order_) objects.erase(at);
  }
  IndexTag(object);
}

// Includes inactive roots and leaves out those marked for destruction. The result is a separate
// list, so callers may destroy objects while walking it.
std::vector<GameObject*> World::RootObjects(int sceneId) const {
  std::vector<GameObject*> out;
  for (auto h : objectOrder_)
    if (GameObject* o = h.Get(); o && !o->parent() && o->sceneId_ == sceneId && !o->destroyPending_) out.push_back(o);
  return out;
}

// ---------------------------------------------------------------- templates

GameObject& World::Build(const TemplateNode& node, GameObject* parent, const std::string& file, bool isRoot,
                         std::vector<std::pair<Handle<GameObject>, reflect::PendingRef>>& refs, int depth) {
  // Both children and nested templates add to the depth, so a template that contains itself ends
  // in this error instead of exhausting the stack.
  if (depth > kMaxTemplateDepth) throw AssetError(file, "", "templates nest too deeply");
  if (!node.templatePath.empty()) {
    // A nested template keeps its own references; the node may rename and move it.
    const ObjectTemplate& nested = assets_.Template(node.templatePath, *registry_, layers_);
    std::vector<std::pair<Handle<GameObject>, reflect::PendingRef>> own;
    GameObject& o = Build(nested.root, parent, nested.file, false, own, depth + 1);
    // Resolved from the nested root, so paths in the nested file mean the same wherever it is
    // placed, and they do not mix with the references of the outer file.
    ResolveRefs(o, own, nested.file);
    if (!node.name.empty()) o.name_ = node.name;
    if (node.hasTransform) o.transform_ = node.transform;
    // Either side can switch the object off: an active node around a template whose root is
    // inactive yields an inactive object.
    o.activeSelf_ = node.active && nested.root.active;
    return o;
  }
  // Created asleep, so the components attached below do not wake until the outermost caller has
  // resolved the references.
  GameObject& o = NewObject(isRoot ? node.name + "(Clone)" : node.name, parent, true);
  o.SetTag(node.tag);
  o.layer_ = node.layer;
  o.activeSelf_ = node.active;
  o.transform_ = node.transform;
  for (const auto& entry : node.components) {
    auto c = entry.type->createComponent();
    reflect::ReadContext ctx{file, entry.fieldPath, true, {}};
    registry_->ReadFields(*entry.type, c.get(), entry.fields, ctx);
    // The component moves into its object only after its fields are read; the pending
    // references point into it and stay valid because the component is heap-allocated.
    for (auto& r : ctx.refs) refs.emplace_back(o.self_, std::move(r));
    AttachComponent(o, std::move(c));
  }
  // Children add to the same list, because their reference paths start at the root of the file,
  // not at the child.
  for (const auto& child : node.children) Build(child, &o, file, false, refs, depth + 1);
  return o;
}

// Must run after the whole tree is built, since a reference may point to an object that comes
// later in the file. Paths are looked up from `root`, and an unknown object or component throws
// with the field's path.
void World::ResolveRefs(GameObject& root, std::vector<std::pair<Handle<GameObject>, reflect::PendingRef>>& refs,
                        const std::string& file) {
  for (auto& [owner, ref] : refs) {
    reflect::ReadContext ctx{file, ref.fieldPath, true, {}};
    GameObject* target = root.FindChild(ref.ref["ref"].get<std::string>());
    if (!target) ctx.Fail("reference to a missing object");
    if (ref.target == std::type_index(typeid(GameObject))) {
      ref.assign(target->self_.index(), target->self_.generation());
      continue;
    }
    const reflect::Type* wanted = registry_->Find(ref.target);
    const reflect::Type* named = nullptr;
    if (ref.ref.contains("component")) named = registry_->FindByName(ref.ref["component"].get<std::string>());
    Component* found = nullptr;
    for (auto& c : target->components_) {
      // `wanted` is the type the field declares and `named` the optional one from the file; a null
      // one sets no condition. The first match in attachment order wins, so of two fitting
      // components the earlier is taken.
      bool ok = (!wanted || wanted->isInstance(*c)) && (!named || named->isInstance(*c));
      if (ok) {
        found = c.get();
        break;
      }
    }
    if (!found) ctx.Fail("referenced object has no such component");
    ref.assign(found->self_.index(), found->self_.generation());
  }
  refs.clear();
}

GameObject& World::Instantiate(std::string_view templatePath, GameObject* parent) {
  return InstantiateAt(templatePath, parent, nullptr);
}

GameObject& World::Instantiate(std::string_view templatePath, Vec3 position, float rotation, GameObject* parent) {
  // Carries position and rotation only; the scale of the pose is not applied, so the template's
  // own scale remains.
  Transform pose;
  pose.localPosition = position;
  pose.localRotation = rotation;
  return InstantiateAt(templatePath, parent, &pose);
}

GameObject& World::InstantiateAt(std::string_view templatePath, GameObject* parent, const Transform* worldPose) {
  const ObjectTemplate& t = assets_.Template(templatePath, *registry_, layers_);
  std::vector<std::pair<Handle<GameObject>, reflect::PendingRef>> refs;
  GameObject& root = Build(t.root, parent, t.file, true, refs, 0);
  // Taken before waking, because Awake can lead to the object being freed and `root` would then
  // dangle.
  Handle<GameObject> h = root.self_;
  try {
    ResolveRefs(root, refs, t.file);
  } catch (...) {
    // Freed at once rather than queued: nothing in the tree has woken, so no OnDestroy is due.
    // Compact then removes the handles it left in the lists.
    DestroyNow(root);
    Compact();
    throw;
  }
  // Placed before waking so that Awake sees the final pose.
  if (worldPose) {
    root.SetPosition(worldPose->localPosition);
    root.SetRotation(worldPose->localRotation);
  }
  RefreshActive(root, parent ? parent->activeInHierarchy_ : true);
  // A root that merely called Destroy on itself is marked but still resolves, and it is returned.
  // The error is for one that has already been freed.
  GameObject* alive = h.Get();
  if (!alive) throw AssetError(t.file, "", "the instance destroyed itself while waking");
  return *alive;
}

// Copies a subtree asleep and records, for each copied object and component, which old handle
// corresponds to which new one. References are corrected later from that table, once the copies
// all exist.
GameObject& World::CloneTree(const GameObject& src, GameObject* parent, reflect::HandleRemap& remap,
                             std::vector<Component*>& copies) {
  GameObject& o = NewObject(src.name_, parent, true);
  o.SetTag(src.tag_);
  o.layer_ = src.layer_;
  o.activeSelf_ = src.activeSelf_;
  o.transform_ = src.transform_;
  remap.objects[reflect::HandleRemap::Key(src.self_.index(), src.self_.generation())] =
      reflect::HandleRemap::Key(o.self_.index(), o.self_.generation());
  for (const auto& c : src.components_) {
    if (c->destroyPending_) continue;
    const reflect::Type* type = registry_->Find(typeid(*c));
    if (!type || !type->createComponent) {
      LogError("Clone: component {} on {} is not registered and is not copied", c->TypeName(), src.Path());
      continue;
    }
    auto copy = type->createComponent();
    // Handles in the copied fields may still name the originals at this point; Clone remaps them
    // after the tree is complete.
    registry_->CopyFields(*type, copy.get(), c.get());
    // Written directly before attaching, so that a disabled original gives a disabled copy and no
    // callback runs.
    copy->enabled_ = c->enabled_;
    Component* raw = copy.get();
    AttachComponent(o, std::move(copy));
    remap.components[reflect::HandleRemap::Key(c->self_.index(), c->self_.generation())] =
        reflect::HandleRemap::Key(raw->self_.index(), raw->self_.generation());
    copies.push_back(raw);
  }
  for (auto h : src.children_)
    if (GameObject* child = h.Get(); child && !child->destroyPending_) CloneTree(*child, &o, remap, copies);
  return o;
}

GameObject& World::Clone(const GameObject& original, GameObject* parent) {
  reflect::HandleRemap remap;
  std::vector<Component*> copies;
  GameObject& root = CloneTree(original, parent, remap, copies);
  root.name_ = original.name_ + "(Clone)";
  // The copied transform is relative to the original's parent. Without a parent the world pose is
  // taken over instead: an original at 2 under an unrotated, unscaled parent at 10 stands at 12,
  // and so does the copy.
  if (!parent) {
    root.sceneId_ = activeScene_;
    root.SetPosition(original.Position());
    root.SetRotation(original.Rotation());
  }
  // Before waking, so that Awake already sees references within the copied tree pointing at the
  // copies.
  for (Component* c : copies) registry_->RemapFields(*registry_->Find(typeid(*c)), c, remap);
  Handle<GameObject> h = root.self_;
  RefreshActive(root, parent ? parent->activeInHierarchy_ : true);
  return *h.Get();
}

// ---------------------------------------------------------------- scenes

SceneOperation World::LoadSceneAdditive(std::string_view name) {
  SceneOperation op;
  // Just queued: the load happens in ProcessSceneOps near the end of Frame. The returned operation
  // and the queue entry share one state, through which the caller learns the outcome.
  sceneOps_.push_back({true, std::string(name), op.state()});
  return op;
}

SceneOperation World::UnloadScene(std::string_view name) {
  SceneOperation op;
  sceneOps_.push_back({false, std::string(name), op.state()});
  return op;
}

std::vector<Scene> World::LoadedScenes() const { return scenes_; }

const Scene* World::FindScene(std::string_view name) const {
  // The pointer leads into scenes_, so loading or unloading a scene can invalidate it. If a scene
  // was loaded twice, the earlier one is returned.
  for (const auto& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

// Affects objects created from now on; existing ones keep their scene.
void World::SetActiveScene(int sceneId) { activeScene_ = sceneId; }

void World::ProcessSceneOps() {
  // Moved out first, so operations requested by callbacks during this pass wait for the next one.
  auto ops = std::move(sceneOps_);
  sceneOps_.clear();
  for (auto& op : ops) {
    auto fail = [&](const std::string& message) {
      op.state->failed = true;
      op.state->error = message;
      LogError("Scene {}: {}", op.load ? "load" : "unload", message);
    };
    if (op.load) {
      std::string file = "Scenes/" + op.name + ".json";
      // Taken before the load is known to succeed, so a failed load uses up an id and no later
      // scene shares it.
      int id = nextSceneId_++;
      int savedActive = activeScene_;
      std::vector<Handle<GameObject>> roots;
      try {
        if (!Assets::IsSafePath(op.name)) throw AssetError(file, "", "not a valid scene name");
        auto json = assets_.ReadJson(file);
        reflect::ReadContext ctx{file, "", false, {}};
        if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array())
          ctx.Fail("a scene needs an \"objects\" array");
        // The whole file is parsed and its references checked before the first object is made, so
        // a malformed node is reported without building anything.
        std::vector<TemplateNode> nodes;
        for (std::size_t i = 0; i < json["objects"].size(); ++i) {
          std::string path = "objects[" + std::to_string(i) + "]";
          nodes.push_back(ParseTemplateNode(json["objects"][i], file, path, *registry_, layers_));
          CheckTemplateRefs(nodes.back(), file, *registry_);
        }
        // NewObject stamps objects with the active scene, so it is switched for the duration of
        // the build. It is restored before waking, so that what Awake creates goes to the scene
        // that was active before.
        activeScene_ = id;
        for (const auto& node : nodes) {
          std::vector<std::pair<Handle<GameObject>, reflect::PendingRef>> refs;
          GameObject& root = Build(node, nullptr, file, false, refs, 0);
          // Recorded before its references are resolved, so that a failure there still frees this
          // root along with the earlier ones.
          roots.push_back(root.self_);
          ResolveRefs(root, refs, file);
        }
        activeScene_ = savedActive;
        // Listed before the roots wake, so Awake can find the scene by name. Waking starts after
        // the last root is built, so the first Awake can also find objects of later roots.
        scenes_.push_back({id, op.name});
        for (auto h : roots)
          if (GameObject* r = h.Get()) RefreshActive(*r, true);
        op.state->sceneId = id;
      } catch (const std::exception& e) {
        activeScene_ = savedActive;
        for (auto h : roots)
          if (GameObject* r = h.Get()) DestroyNow(*r);
        fail(e.what());
      }
    } else {
      auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const Scene& s) { return s.name == op.name; });
      if (it == scenes_.end()) {
        fail("scene '" + op.name + "' is not loaded");
      } else if (it->id == kPersistentScene) {
        fail("the persistent scene is never unloaded");
      } else {
        int id = it->id;
        // Removed from the list first, so callbacks during the destruction no longer find the
        // scene as loaded.
        scenes_.erase(it);
        for (GameObject* r : RootObjects(id)) Destroy(*r);
        // Flushed here so that the objects are gone by the time the operation reports it is done.
        FlushDestroys();
        if (activeScene_ == id) activeScene_ = kPersistentScene;
        op.state->sceneId = id;
      }
    }
    // Set after failures too, so done alone does not mean success; the failed flag tells the two
    // apart.
    op.state->done = true;
  }
}

// ---------------------------------------------------------------- frame

void World::RunPendingStarts() {
  // The size is read on each turn, so a component enabled by another's Start gets its own Start in
  // this same pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Handle<Component> h = pendingStart_[i];
    Component* c = ResolveComponent(h.index(), h.generation());
    if (!c) continue;
    c->startQueued_ = false;
    // A component that is inactive by now is dropped with startQueued_ cleared, so its next enable
    // queues it again.
    if (c->started_ || !c->activeAndEnabled_ || c->destroyPending_) continue;
    // Set before the call, so a Start that throws is not repeated and the component is still
    // stepped.
    c->started_ = true;
    Invoke(*c, &Component::Start, "Start");
  }
  pendingStart_.clear();
}

// Requires started_, so a component enabled in the middle of a pass gets no step before its Start
// has run. Gives null for one that is gone, disabled or marked for destruction.
Component* World::Steppable(const std::vector<Handle<Component>>& order, std::size_t i) const {
  const Handle<Component> h = order[i];
  Component* c = ResolveComponent(h.index(), h.generation());
  return c && c->activeAndEnabled_ && c->started_ && !c->destroyPending_ ? c : nullptr;
}

template <class Call>
void World::Dispatch(Call call, const char* what, std::size_t group) {
  // By index: a component added during the pass grows the list and joins from the next pass.
  const std::vector<Handle<Component>>& order = stepOrder_[group];
  const std::size_t n = order.size();
  // One try block around the loop rather than one per call: what a call throws ends only that
  // call, and the pass goes on with the next component.
  std::size_t i = 0;
  // After a throw, `i` still stands at the component that threw. If number 2 of 5 throws, it is
  // logged, `i` becomes 3 and the inner loop is entered again from there.
  while (i < n) {
    Component* c = nullptr;
    try {
      if (stepTimers_.enabled()) {
        for (; i < n; ++i) {
          if (!(c = Steppable(order, i))) continue;
          const ScopedStepTimer timer(stepTimers_, stepTimers_.KeyedSlot(group, std::size_t(std::max(c->typeId_, 0)), what, typeid(*c)));
          call(*c);
        }
      } else {
        for (; i < n; ++i)
          if ((c = Steppable(order, i))) call(*c);
      }
    } catch (const std::exception& e) {
      LogThrown(*c, what, e.what());
      ++i;
    } catch (...) {
      LogThrown(*c, what, nullptr);
      ++i;
    }
  }
}

// Runs one frame: fixed steps, Start, Update, routines, LateUpdate and rendering, then destruction
// and scene changes. Callbacks see time_ as it stands in their phase, so moving a phase changes
// what they read.
void World::Frame(float realSeconds) {
  MakeCurrent();
  realSeconds = std::max(0.0f, realSeconds);
  ++time_.frameCount;
  time_.unscaledDeltaTime = realSeconds;
  time_.realtimeSinceStartup += realSeconds;
  const float simSeconds = std::min(realSeconds, kMaxFrameTime);
  time_.timeScale = std::max(0.0f, time_.timeScale);

  ForEachService(&Service::BeginFrame, "BeginFrame", 3);

  fixedAccumulator_ += double(simSeconds) * time_.timeScale;
  // With a fixed step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The small
  // tolerance lets a sum that rounding left just short of a step count as one. The time scale is
  // checked on every turn, so a step that pauses the game ends the loop.
  while (time_.timeScale > 0 && fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime) {
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    // Repeated for each fixed step, so a component created in one step has had its Start before
    // the next.
    RunPendingStarts();
    Dispatch([](Component& c) { c.FixedUpdate(); }, "FixedUpdate", 0);
    ForEachService(&Service::FixedStep, "FixedStep", 4);
    time_.fixedTime += time_.fixedDeltaTime;
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.inFixedStep = false;
  }
  // Pausing discards the partial step, so resuming does not begin with time left from before the
  // pause.
  if (time_.timeScale == 0) fixedAccumulator_ = 0;

  // Replaces the fixed value left by the loop above. A frame of 0.05 at half speed gives 0.025.
  time_.deltaTime = simSeconds * time_.timeScale;
  time_.time += time_.deltaTime;
  RunPendingStarts();
  Dispatch([](Component& c) { c.Update(); }, "Update", 1);
  if (stepTimers_.enabled()) {
    const ScopedStepTimer timer(stepTimers_, stepTimers_.SlotFor("Routines"));
    routines_->ResumeAfterUpdate();
  } else {
    routines_->ResumeAfterUpdate();
  }
  ForEachService(&Service::Update, "Update", 5);
  Dispatch([](Component& c) { c.LateUpdate(); }, "LateUpdate", 2);
  ForEachService(&Service::Render, "Render", 6);

  // Frees what the steps destroyed before scenes change. The second flush below takes care of what
  // waking scenes and end-of-frame routines destroy, so it does not linger into the next frame.
  FlushDestroys();
  ProcessSceneOps();
  routines_->ResumeEndOfFrame();
  FlushDestroys();
  ForEachService(&Service::EndFrame, "EndFrame", 7);
}

// `group` serves to key the timings; 3 to 7 follow the component groups 0 to 2. Unlike component
// steps, an exception from a hook is not caught here and leaves Frame.
void World::ForEachService(void (Service::*hook)(), const char* name, std::size_t group) {
  // By index: a hook may add a service (a component waking inside it asks for one), which
  // grows the list; the new service joins from the next hook.
  const bool timed = stepTimers_.enabled();
  const std::size_t n = services_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Service& service = *services_[i];
    if (timed) {
      const ScopedStepTimer timer(stepTimers_, stepTimers_.KeyedSlot(group, i, name, typeid(service)));
      (service.*hook)();
    } else {
      (service.*hook)();
    }
  }
}

void World::Tick(int frames) {
  // Uses the configured frame time instead of a clock, so the steps do not depend on how fast the
  // calls run. A count of zero or less runs nothing.
  for (int i = 0; i < frames; ++i) Frame(options_.manualFrameTime);
}

}  // namespace engine
