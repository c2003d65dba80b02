#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/step_timers.h"
#include "engine/core/component.h"
#include "engine/core/frame_pool.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/service.h"
#include "engine/core/time.h"
#include "engine/reflect/registry.h"

namespace engine {

struct WorldOptions {
  std::filesystem::path assetsRoot = DefaultAssetsRoot();
  /// A second asset folder read beside assetsRoot (see Assets); empty: none, as the game runs.
  std::filesystem::path assetsOverlay;
  std::filesystem::path dataDir;  ///< empty: the per-user data folder
  /// Frame time of Tick(); 0.02 makes every tick exactly one fixed step.
  float manualFrameTime = 0.02f;
  std::uint64_t randomSeed = 0x9E3779B97F4A7C15ULL;
  bool logToStderr = true;
};

/// All running state of one client: objects, scenes, time, routines, services, the log, the
/// type registry and the random generator. Current() is per thread, so two Worlds on two
/// threads are two independent clients.
class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The World of the calling thread (the one made current last on it), or null.
  static World* Current() { return detail::tThreadWorld.world; }
  /// Makes this World current on the calling thread.
  void MakeCurrent();

  // ---- objects ----
  /// A new active object in the active scene, or under `parent`.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  /// Destroys at the end of the frame: OnDisable, then OnDestroy, children included.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  /// An active object by name, or by slash path from a root ("@UI/FrontSight Canvas/FrontSight").
  GameObject* Find(std::string_view nameOrPath) const;
  /// Active objects with the tag, in creation order. O(objects with the tag), through the tag
  /// index; ForEachWithTag visits the same objects without the list.
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  GameObject* FindWithTag(std::string_view tag) const;
  /// Calls `visit(GameObject&)` for each active object with the tag, in creation order, with no
  /// allocation. `visit` may create, destroy and deactivate objects (those it creates are not
  /// visited); a tag it changes may make the visit skip an object.
  template <class F>
  void ForEachWithTag(std::string_view tag, F&& visit) const {
    const std::size_t list = TagListIndex(tag);
    if (list == tagIndex_.size()) return;
    const std::size_t count = tagIndex_[list].objects.size();
    // Indices, not iterators: what `visit` does may grow the lists.
    for (std::size_t i = 0; i < count && i < tagIndex_[list].objects.size(); ++i)
      if (GameObject* o = tagIndex_[list].objects[i].object.Get(); o && o->activeInHierarchy_ && !o->destroyPending_)
        visit(*o);
  }
  /// Components of type T in creation order; inactive ones on request.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObjectOfType<T>([&out](T& t) { out.push_back(&t); }, includeInactive);
    return out;
  }
  /// Calls `visit(T&)` for each component of type T in creation order, as FindObjectsOfType
  /// lists them, without building the list. `visit` must not add or destroy components.
  template <class T, class F>
  void ForEachObjectOfType(F&& visit, bool includeInactive = false) const {
    for (auto h : componentOrder_)
      if (Component* c = h.Get())
        if (!c->destroyPending_ && (includeInactive || c->gameObject().activeInHierarchy()))
          if (T* t = TypeIds::Cast<T>(*c, c->typeId_)) visit(*t);
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  /// Root objects of a scene, in creation order.
  std::vector<GameObject*> RootObjects(int sceneId) const;

  // ---- templates ----
  /// Instantiates the template "<path>" (assets/<path>.json). The root is named "<name>(Clone)".
  /// Throws AssetError for a missing or bad template.
  GameObject& Instantiate(std::string_view templatePath, GameObject* parent = nullptr);
  GameObject& Instantiate(std::string_view templatePath, Vec3 position, float rotation, GameObject* parent = nullptr);
  /// Copies an object and its children; handles inside the copied tree point at the copy.
  GameObject& Clone(const GameObject& original, GameObject* parent = nullptr);

  // ---- scenes ----
  static constexpr int kPersistentScene = 0;
  /// Loads assets/Scenes/<name>.json additively at the end of this frame.
  SceneOperation LoadSceneAdditive(std::string_view name);
  /// Unloads a loaded scene (its objects are destroyed) at the end of this frame.
  SceneOperation UnloadScene(std::string_view name);
  std::vector<Scene> LoadedScenes() const;
  const Scene* FindScene(std::string_view name) const;
  /// New objects without a parent go into this scene.
  void SetActiveScene(int sceneId);
  int activeScene() const { return activeScene_; }

  // ---- frame and time ----
  /// Runs one frame of `realSeconds` (clamped to 1/3 s for the simulation).
  void Frame(float realSeconds);
  /// Runs `frames` frames of the manual frame time.
  void Tick(int frames = 1);
  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // ---- services ----
  template <class T, class... Args>
  T& AddService(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    const auto id = static_cast<std::size_t>(TypeIds::IdOf<T>());
    if (id >= servicesById_.size()) servicesById_.resize(id + 1, nullptr);
    servicesById_[id] = s.get();
    services_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* FindService() const {
    const auto id = static_cast<std::size_t>(TypeIds::IdOf<T>());
    return id < servicesById_.size() ? static_cast<T*>(servicesById_[id]) : nullptr;
  }

  // ---- the rest ----
  RoutineScheduler& routines() { return *routines_; }
  /// The memory of routine frames, reused from one routine to the next.
  FramePool& framePool() { return framePool_; }
  /// Where the frames go, once turned on.
  StepTimers& stepTimers() { return stepTimers_; }
  LogSink& log() { return log_; }
  Random& random() { return random_; }
  reflect::Registry& registry() { return *registry_; }
  LayerTable& layers() { return layers_; }
  Assets& assets() { return assets_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // ---- used by handles, objects and components ----
  GameObject* ResolveObject(std::uint32_t index, std::uint32_t generation) const {
    return index < tables_.objects.size() && tables_.objects[index].generation == generation
               ? static_cast<GameObject*>(tables_.objects[index].target)
               : nullptr;
  }
  Component* ResolveComponent(std::uint32_t index, std::uint32_t generation) const {
    return index < tables_.components.size() && tables_.components[index].generation == generation
               ? static_cast<Component*>(tables_.components[index].target)
               : nullptr;
  }
  void AttachComponent(GameObject& object, std::unique_ptr<Component> component);
  void SetObjectActive(GameObject& object, bool active);
  void SetComponentEnabled(Component& component, bool enabled);
  void Reparent(GameObject& object, GameObject* parent);
  /// Moves `object` in the tag index from `oldTag` to its tag now.
  void RetagObject(GameObject& object, std::string_view oldTag);
  /// Runs OnSiblingOrderChanged on `object`'s components, then its parent's.
  void NotifySiblingOrderChanged(GameObject& object);
  /// Calls fn on the component, catching and logging what it throws. False if it threw.
  bool Invoke(Component& component, void (Component::*fn)(), const char* what);

 private:
  struct PendingSceneOp {
    bool load = true;
    std::string name;
    std::shared_ptr<SceneOperation::State> state;
  };

  // The tag index: per tag, its objects in creation order (destroyed ones until Compact).
  struct TagEntry {
    std::uint64_t order = 0;
    Handle<GameObject> object;
  };
  struct TagList {
    std::string tag;
    std::vector<TagEntry> objects;
  };
  /// The place of the tag's list in tagIndex_, or its size when there is none.
  std::size_t TagListIndex(std::string_view tag) const;
  void IndexTag(const GameObject& object);

  GameObject& NewObject(std::string name, GameObject* parent, bool building);
  GameObject& InstantiateAt(std::string_view templatePath, GameObject* parent, const Transform* worldPose);
  void RefreshActive(GameObject& object, bool parentActive);
  void UpdateComponentState(Component& c, bool objectActive);
  void RunPendingStarts();
  /// Runs `call` on every steppable component of the pass `group` (0 FixedUpdate, 1 Update,
  /// 2 LateUpdate), which also keys the step timers of the call.
  template <class Call>
  void Dispatch(Call call, const char* what, std::size_t group);
  /// The component at `i` of the pass, when it is to be called now.
  Component* Steppable(const std::vector<Handle<Component>>& order, std::size_t i) const;
  /// Logs what a callback threw, with the component and its object.
  void LogThrown(Component& c, const char* what, const char* message);
  /// `name` and `group` (from 3) key the step timers of the hook.
  void ForEachService(void (Service::*hook)(), const char* name, std::size_t group);
  void FlushDestroys();
  void DestroyNow(GameObject& object);
  void ReleaseComponent(Component& component);
  void Compact();
  GameObject& Build(const TemplateNode& node, GameObject* parent, const std::string& file, bool isRoot,
                    std::vector<std::pair<Handle<GameObject>, reflect::PendingRef>>& refs, int depth);
  void ResolveRefs(GameObject& root, std::vector<std::pair<Handle<GameObject>, reflect::PendingRef>>& refs,
                   const std::string& file);
  GameObject& CloneTree(const GameObject& src, GameObject* parent, reflect::HandleRemap& remap,
                        std::vector<Component*>& copies);
  void ProcessSceneOps();

  WorldOptions options_;
  Time time_;
  double fixedAccumulator_ = 0;
  LogSink log_;
  Random random_;
  LayerTable layers_;
  Assets assets_;
  std::filesystem::path dataDir_;
  std::unique_ptr<reflect::Registry> registry_;
  FramePool framePool_;  // before routines_: it outlives the frames the scheduler holds
  std::unique_ptr<RoutineScheduler> routines_;
  StepTimers stepTimers_;

  // Each live object slot owns its GameObject (freed in DestroyNow); components are owned by
  // their objects.
  detail::HandleTables tables_;
  std::vector<std::uint32_t> freeObjects_;
  std::vector<std::uint32_t> freeComponents_;
  std::vector<Handle<GameObject>> objectOrder_;
  std::uint64_t nextObjectOrder_ = 1;
  std::vector<TagList> tagIndex_;  // few tags: a list beats a map
  std::vector<Handle<Component>> componentOrder_;
  // Per pass (0 FixedUpdate, 1 Update, 2 LateUpdate): the components whose type overrides it,
  // in the order of componentOrder_.
  std::vector<Handle<Component>> stepOrder_[3];
  std::vector<Handle<Component>> pendingStart_;
  std::vector<Handle<GameObject>> destroyObjects_;
  std::vector<Handle<Component>> destroyComponents_;
  std::vector<Handle<GameObject>> refreshStack_;  // children still to visit, by RefreshActive
  bool orderDirty_ = false;

  std::vector<Scene> scenes_;
  int nextSceneId_ = 1;
  int activeScene_ = kPersistentScene;
  std::vector<PendingSceneOp> sceneOps_;

  std::vector<std::unique_ptr<Service>> services_;
  std::vector<Service*> servicesById_;  // by TypeIds id
  bool quitRequested_ = false;
  World* previousCurrent_ = nullptr;
};

}  // namespace engine
