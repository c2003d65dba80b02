/*
 * Walks one skill record for ids that name no known record: first its conditions, then its skills,
 * then its timeline clips, stopping at the first one found. Each settings record is matched to its
 * kind by type, the kind's id fields pull out the ids, and the caller's `known` function judges
 * them.
 */
#include "game/skills/skill_id_check.h"

#include "engine/timeline/timeline_asset.h"

namespace game {
namespace {

// The word goes into the message, so an unknown Aoe id reads "no area 'x'". A value outside the
// enum falls through to "record".
const char* RegistryName(SkillIdRegistry registry) {
  switch (registry) {
    case SkillIdRegistry::Buff: return "buff";
    case SkillIdRegistry::Bullet: return "bullet";
    case SkillIdRegistry::Aoe: return "area";
    case SkillIdRegistry::Particle: return "particle";
    case SkillIdRegistry::Sound: return "sound";
    case SkillIdRegistry::Skill: return "skill";
  }
  return "record";
}

/// The first unknown id of one settings record found at `path`.
std::optional<std::string> CheckSettings(std::type_index type, const void* settings, const std::string& path,
                                         const SkillKinds& kinds, const SkillIdKnown& known) {
  // Null settings, and settings whose type belongs to no registered kind, pass unchecked.
  const SkillKind* kind = settings ? kinds.FindBySettings(type) : nullptr;
  if (!kind) return std::nullopt;
  for (const SkillIdField& field : kind->idFields) {
    const std::vector<std::string> ids = field.ids(settings);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Empty entries are skipped but still counted, so the index matches the data: for the list
      // "", "x" with "x" unknown, the path ends in [1].
      if (ids[i].empty() || known(field.registry, ids[i])) continue;
      std::string at = path + "." + field.field;
      if (field.list) at += "[" + std::to_string(i) + "]";
      return at + ": no " + RegistryName(field.registry) + " '" + ids[i] + "'";
    }
  }
  return std::nullopt;
}

template <class Module>
std::optional<std::string> CheckModules(const std::vector<std::shared_ptr<const Module>>& modules,
                                        const std::string& list, const SkillKinds& kinds, const SkillIdKnown& known) {
  // The entries must not be null here. A module reports the type and address of its own settings,
  // which lets modules and clips share CheckSettings.
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (auto bad = CheckSettings(modules[i]->KindSettingsType(), modules[i]->KindSettings(),
                                 list + "[" + std::to_string(i) + "]", kinds, known))
      return bad;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindUnknownSkillId(const SkillModelData& record, const SkillKinds& kinds,
                                              const SkillIdKnown& known) {
  if (auto bad = CheckModules(record.conditions, "conditions", kinds, known)) return bad;
  if (auto bad = CheckModules(record.skills, "skills", kinds, known)) return bad;
  if (!record.timeLine) return std::nullopt;
  const auto& tracks = record.timeLine->tracks;
  for (std::size_t t = 0; t < tracks.size(); ++t)
    for (std::size_t c = 0; c < tracks[t].clips.size(); ++c) {
      const engine::timeline::TimelineClip& clip = tracks[t].clips[c];
      // Without a kind there is no settings type to look up.
      if (!clip.kind) continue;
      const std::string path = "timeLine.tracks[" + std::to_string(t) + "].clips[" + std::to_string(c) + "]";
      if (auto bad = CheckSettings(clip.kind->settingsType, clip.settings.get(), path, kinds, known)) return bad;
    }
  return std::nullopt;
}

}  // namespace game
