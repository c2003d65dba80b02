#pragma once

namespace engine::reflect {
class Registry;
}

namespace engine::timeline {

/// Registers the timeline player component (and the records of the built-in clip kinds) once.
void RegisterTimelineTypes(reflect::Registry& registry);

}  // namespace engine::timeline
