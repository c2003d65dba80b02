#pragma once
#include "engine/core/component.h"

namespace engine::audio {

/// Where placed sounds are heard from (usually on the camera); the last enabled one counts.
class AudioListener : public Component {
 public:
  void OnEnable() override;
};

}  // namespace engine::audio
