#pragma once
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline_player.h"
#include "engine/timeline/timeline_service.h"

namespace timeline_test {

/// Every hook a probe clip hears, as "<label>.<hook>@<local time>" ("#n" counts the process calls
/// of that behaviour, so state kept or fresh shows).
struct HookLog : engine::Service {
  std::vector<std::string> lines;
};

struct ProbeSettings {
  std::string label;
  /// What the probe does to its player from `hook`: "pause", "stop", "play", "settime",
  /// "deactivate", "setasset" or "" (nothing).
  std::string action;
  std::string hook = "process";
  double value = 0;
  /// How many times the action runs (each time the hook is heard), -1 always.
  int times = 1;
};

class ProbeBehaviour : public engine::timeline::ClipBehaviour {
 public:
  explicit ProbeBehaviour(const ProbeSettings& s) : s_(s) {}

  void OnGraphStart() override { Note("start", -1); }
  void OnGraphStop() override { Note("stop", -1); }
  void OnBehaviourPlay(const engine::timeline::FrameInfo& f) override { Note("play", f.localTime); }
  void OnBehaviourPause(const engine::timeline::FrameInfo& f) override { Note("pause", f.localTime); }
  void PrepareFrame(const engine::timeline::FrameInfo& f) override { Note("prepare", f.localTime); }
  void ProcessFrame(const engine::timeline::FrameInfo& f, const engine::timeline::TrackBinding& b) override {
    ++processed_;
    bound = b.object ? b.object->name() : std::string();
    Note("process", f.localTime);
  }
  std::string bound;

 private:
  void Note(const char* hook, double local) {
    auto* log = engine::World::Current()->FindService<HookLog>();
    std::string line = s_.label + "." + hook;
    if (local >= 0) line += fmt::format("@{:g}", local);
    if (std::string(hook) == "process") line += fmt::format("#{}", processed_) + (bound.empty() ? "" : ">" + bound);
    log->lines.push_back(line);
    if (s_.hook == hook && s_.times != 0) {
      if (s_.times > 0) --s_.times;
      Act();
    }
  }
  void Act() {
    engine::timeline::TimelinePlayer* p = player();
    if (!p) return;
    if (s_.action == "pause") p->Pause();
    if (s_.action == "stop") p->Stop();
    if (s_.action == "play") p->Play();
    if (s_.action == "settime") p->SetTime(s_.value);
    if (s_.action == "deactivate") p->gameObject().SetActive(false);
    if (s_.action == "setasset") p->SetAsset(p->playableAsset());
    if (s_.action == "throw") throw std::runtime_error("probe failed");
  }
  ProbeSettings s_;
  int processed_ = 0;
};

/// A probe that its player's next play remakes in place; each remake is logged as "<label>.remake".
class RemadeProbeBehaviour : public ProbeBehaviour {
 public:
  using ProbeBehaviour::ProbeBehaviour;
  void Remake(const ProbeSettings& s) {
    *this = RemadeProbeBehaviour(s);
    engine::World::Current()->FindService<HookLog>()->lines.push_back(s.label + ".remake");
  }
};

/// A World at 0.25 s a frame with the timeline service, a "Skill" track taking probe clips.
struct TimelineWorld {
  engine::World world{engine::WorldOptions{.manualFrameTime = 0.25f, .logToStderr = false}};
  engine::timeline::TimelineService& service;
  HookLog& log;

  TimelineWorld()
      : service(AddTimelines(world)), log(world.AddService<HookLog>()) {
    world.registry()
        .Record<ProbeSettings>("ProbeSettings")
        .Field("label", &ProbeSettings::label)
        .Field("action", &ProbeSettings::action)
        .Field("hook", &ProbeSettings::hook)
        .Field("value", &ProbeSettings::value)
        .Field("times", &ProbeSettings::times);
    service.kinds().AddClipKind<ProbeSettings, ProbeBehaviour>("Probe");
    service.kinds().AddClipKind<ProbeSettings, RemadeProbeBehaviour>("RemadeProbe");
    service.kinds().AddTrackType({"Skill", engine::timeline::BindingKind::Object, {"Probe", "RemadeProbe"}});
  }

  static engine::timeline::TimelineService& AddTimelines(engine::World& w) {
    return w.AddService<engine::timeline::TimelineService>(w);
  }

  std::shared_ptr<const engine::timeline::TimelineAsset> Read(const std::string& text) {
    return engine::timeline::TimelineAsset::Read(nlohmann::ordered_json::parse(text), "test.json", service.kinds(),
                                                 world.registry());
  }

  engine::timeline::TimelinePlayer& Player(const std::string& text, const std::string& name = "Player") {
    auto& p = world.CreateObject(name).AddComponent<engine::timeline::TimelinePlayer>();
    p.SetAsset(Read(text));
    return p;
  }

  std::vector<std::string> Take() { return std::exchange(log.lines, {}); }
};

}  // namespace timeline_test
