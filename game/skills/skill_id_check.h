#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/skills/skill_kinds.h"
#include "game/skills/skill_model_data.h"

namespace game {

/// Whether a registry holds a record of that id.
using SkillIdKnown = std::function<bool(SkillIdRegistry, std::string_view id)>;

/// The first id of the record's modules and timeline clips that its registry lacks, as "field
/// path: message" (e.g. "timeLine.tracks[0].clips[2].bullets[1]: no bullet 'x'"); none when every
/// id is known. Settings of kinds that declare no ids are not looked at.
std::optional<std::string> FindUnknownSkillId(const SkillModelData& record, const SkillKinds& kinds,
                                              const SkillIdKnown& known);

}  // namespace game
