#pragma once

namespace engine::reflect {
class Registry;
}

namespace game {

/// Registers the skill records and components (the skill enums, `SkillModelData`,
/// `TimeLineModel`, `SkillModelHandler`) once, so that templates naming them load.
void RegisterSkillTypes(engine::reflect::Registry& registry);

}  // namespace game
