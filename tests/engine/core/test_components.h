/*
 * A component that turns each callback it overrides into a line of text through Note, so that a
 * test can compare the order of calls with an expected list. The log must outlive the component,
 * since OnDisable and OnDestroy write to it as well.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace testing_support {

/// Records every lifecycle and hierarchy call as "<name>.<Callback>" into a log the test owns.
class Recorder : public engine::Component {
 public:
  Recorder() = default;
  Recorder(std::string label_, std::vector<std::string>* log_) : label(std::move(label_)), log(log_) {}
  std::string label;
  std::vector<std::string>* log = nullptr;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnParentChanged(engine::GameObject* oldParent) override {
    Note(("OnParentChanged(" + (oldParent ? oldParent->name() : std::string("-")) + ")").c_str());
  }
  void OnSiblingOrderChanged() override { Note("OnSiblingOrderChanged"); }

 private:
  // Without a log, as after default construction, the callbacks do nothing.
  void Note(const char* what) {
    if (log) log->push_back(label + "." + what);
  }
};

}  // namespace testing_support
