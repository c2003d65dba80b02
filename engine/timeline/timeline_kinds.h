#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/timeline/clip_behaviour.h"

namespace engine::timeline {

/// What a track's output is bound to.
enum class BindingKind { Object, Animator };

/// One kind of clip: its settings record (read through the reflection registry, defaults from
/// its constructor) and how a behaviour is made from them for each play.
struct ClipKind {
  std::string name;
  std::type_index settingsType = typeid(void);
  std::function<std::shared_ptr<void>()> makeSettings;
  std::function<std::unique_ptr<ClipBehaviour>(const void* settings)> makeBehaviour;
  /// Makes a behaviour this kind made into a fresh one from `settings` in the storage it has;
  /// false when the behaviour cannot (a new one is made then).
  std::function<bool(ClipBehaviour& behaviour, const void* settings)> remakeBehaviour;
};

/// One kind of track: its name in assets, what it binds to and the clip kinds it accepts.
struct TrackType {
  std::string name;
  BindingKind binding = BindingKind::Object;
  std::vector<std::string> clipKinds;

  bool Accepts(std::string_view kind) const;
};

/// The track types and clip kinds that timeline assets may name. Entries are shared read-only
/// by the assets that use them, so an asset stays valid whatever is registered later.
class TimelineKinds {
 public:
  /// A clip kind whose settings are `S` (a registered record) and whose behaviour `B` is made
  /// from a copy of them: `B(const S&)`; a `B` with `Remake(const S&)`, which leaves it as a new
  /// `B(s)` would be, is reused by the next play of its player. A second kind of the same name
  /// replaces the first.
  template <class S, class B>
  void AddClipKind(std::string name) {
    auto kind = std::make_shared<ClipKind>();
    kind->name = std::move(name);
    kind->settingsType = typeid(S);
    kind->makeSettings = [] { return std::static_pointer_cast<void>(std::make_shared<S>()); };
    kind->makeBehaviour = [](const void* settings) -> std::unique_ptr<ClipBehaviour> {
      return std::make_unique<B>(*static_cast<const S*>(settings));
    };
    kind->remakeBehaviour = [](ClipBehaviour& behaviour, const void* settings) {
      if constexpr (requires(B& b, const S& s) { b.Remake(s); }) {
        static_cast<B&>(behaviour).Remake(*static_cast<const S*>(settings));
        return true;
      } else {
        return false;
      }
    };
    Add(std::move(kind));
  }
  void AddTrackType(TrackType type);
  /// Adds clip kinds to the list a track type accepts (the skill system fills its track so).
  void AcceptClipKinds(std::string_view trackType, const std::vector<std::string>& kinds);

  std::shared_ptr<const ClipKind> FindClipKind(std::string_view name) const;
  std::shared_ptr<const TrackType> FindTrackType(std::string_view name) const;

 private:
  void Add(std::shared_ptr<ClipKind> kind);
  std::vector<std::shared_ptr<const ClipKind>> clipKinds_;
  std::vector<std::shared_ptr<TrackType>> trackTypes_;
};

}  // namespace engine::timeline
