/*
 * Carries the profile and the settings between disk, memory and the running game. Awake has to
 * come first, because it sets both paths and the settings target that Start relies on. Start then
 * fills the authored records, reads the settings over them and loads a profile if there is one.
 * Profile saves end in WriteProfile, while a settings update is clamped, applied and then written.
 */
#include "game/core/archive_manager.h"

#include <yaml-cpp/yaml.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/data_file.h"
#include "game/core/engine_settings_target.h"
#include "game/core/manager_instances.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

// Fills a default-constructed T from the asset through the reflection registry, which is why Start
// registers both record types before calling this. Validate runs last, on the filled record.
template <class T>
T LoadAuthored(engine::World& world, const char* path) {
  T value;
  auto json = world.assets().ReadJson(path);
  engine::reflect::ReadContext ctx{path, "", false, {}};
  world.registry().Read(typeid(T), &value, json, ctx);
  value.Validate(path);
  return value;
}

}  // namespace

ArchiveManager* ArchiveManager::instance() { return BoundInstance<ArchiveManager>(); }

void ArchiveManager::Awake() {
  ManagerInstances::Of(world()).Bind(*this);
  filePath = world().dataDir() / "data.yml";
  settingsPath = world().dataDir() / "config.json";
  // A target put in beforehand is kept; the engine one only fills an empty slot.
  if (!settingsTarget) settingsTarget = std::make_unique<EngineSettingsTarget>(world());
}

void ArchiveManager::Start() {
  GameStats::Register(world().registry());
  GameSettings::Register(world().registry());
  gameStats = LoadAuthored<GameStats>(world(), GameStats::kAssetPath);
  gameStats.ClearGameStats();
  defaultSettings_ = LoadAuthored<GameSettings>(world(), GameSettings::kAssetPath);
  // LoadGameSettings reads the file over a copy of gameSettings, so the authored values must be in
  // place before it runs. defaultSettings_ stays apart as the baseline for clamping.
  gameSettings = defaultSettings_;
  LoadGameSettings();
  // The saved profile is read at start, so the first spawn already plays the character it chose.
  if (IsArchiveData()) LoadArchiveData();
}

void ArchiveManager::OnDestroy() {
  if (auto* registry = world().FindService<ManagerInstances>()) registry->Unbind(*this);
}

// ---------------------------------------------------------------- save profile

bool ArchiveManager::IsArchiveData() const {
  // The error_code overload does not throw: a failed query counts as no file.
  std::error_code ec;
  return std::filesystem::exists(filePath, ec);
}

bool ArchiveManager::IsEffectiveID(std::string_view id) {
  // The length is in bytes: "abc" (3) fails and "abc_1" (5) passes. A non-ASCII character fails in
  // the loop whatever the length.
  bool ok = id.size() >= 4 && id.size() <= 12;
  for (char c : id)
    ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  engine::LogInfo("{} {}", id, ok ? "True" : "False");
  return ok;
}

ArchiveLoad ArchiveManager::LoadArchiveData() {
  if (!IsArchiveData()) return ArchiveLoad::Missing;
  std::string text, error;
  std::optional<ArchiveData> data;
  // Whichever step fails, reading or parsing, leaves its reason in `error` for the log line below.
  if (ReadWholeFile(filePath, text, error)) data = ArchiveData::FromYaml(text, error);
  if (!data) {
    archiveDamaged_ = true;
    engine::LogError("[Archive] {} is damaged: {}", filePath.string(), error);
    return ArchiveLoad::Damaged;
  }
  archiveDamaged_ = false;
  archiveData = std::move(data);
  // The user name is the nick name in rooms.
  if (NetworkManager* network = NetworkManager::instance()) network->profileId = archiveData->id;
  engine::LogInfo("{}", archiveData->id);
  engine::LogInfo("加载数据");
  // The second parse is only for the log. FromYaml has already accepted this text as a mapping,
  // and its marker and checksum lines are YAML comments, so they yield no entries.
  for (const auto& entry : YAML::Load(text)) {
    YAML::Node node = entry.second;
    // Flow style puts a list or the counters on one log line.
    node.SetStyle(YAML::EmitterStyle::Flow);
    YAML::Emitter value;
    value.SetOutputCharset(YAML::EmitNonAscii);
    value << node;
    engine::LogInfo("{}: {}", entry.first.Scalar(), value.c_str());
  }
  return ArchiveLoad::Loaded;
}

bool ArchiveManager::CreateArchiveData(std::string_view id) {
  // A damaged file counts as existing too, so it has to be deleted before a new profile can be
  // made.
  if (IsArchiveData()) {
    engine::LogWarning("[Archive] a profile exists at {}: no new profile is made", filePath.string());
    return false;
  }
  if (!IsEffectiveID(id)) {
    engine::LogWarning("[Archive] '{}' is not a valid user name: no profile is made", id);
    return false;
  }
  ArchiveData data;
  data.version = dataVersion;
  data.id = std::string(id);
  data.statistics[kBossKillStatistic] = 0;
  if (!WriteProfile(data)) return false;
  engine::LogInfo("存储文件");
  return true;
}

bool ArchiveManager::SaveArchiveData() { return archiveData && WriteProfile(*archiveData); }

bool ArchiveManager::DeleteArchiveData() {
  // Memory is cleared before the file is removed, so even a failed removal leaves no profile
  // loaded.
  archiveData.reset();
  archiveDamaged_ = false;
  std::error_code ec;
  std::filesystem::remove(filePath, ec);
  // Removing a file that is not there sets no error, so that case returns true.
  if (ec) {
    engine::LogError("[Archive] cannot delete {}: {}", filePath.string(), ec.message());
    return false;
  }
  return true;
}

void ArchiveManager::AddStatistics(std::string_view id) {
  if (!archiveData) {
    engine::LogWarning("[Archive] no profile is loaded: statistic '{}' is not counted", id);
    return;
  }
  ++archiveData->statistics[std::string(id)];
  // The whole profile is rewritten on each count. If the write fails, the new count stays in
  // memory and goes out with the next successful save.
  SaveArchiveData();
}

bool ArchiveManager::WriteProfile(const ArchiveData& data) {
  std::string error;
  if (WriteFileAtomically(filePath, data.ToYaml(), error)) return true;
  engine::LogError("[Archive] the profile was not saved: {}", error);
  return false;
}

// ---------------------------------------------------------------- settings

void ArchiveManager::LoadGameSettings() {
  settingsDamaged_ = false;
  std::error_code ec;
  if (std::filesystem::exists(settingsPath, ec)) {
    std::string text, error;
    std::vector<std::string> problems;
    // Reading into a copy keeps a file that fails halfway from leaving gameSettings partly
    // changed.
    GameSettings read = gameSettings;
    const bool readable = ReadWholeFile(settingsPath, text, error);
    if (!readable) problems.push_back(error);
    // ReadJson is skipped when the file could not be read, since `text` would hold nothing usable.
    settingsDamaged_ = !readable || !read.ReadJson(text, problems);
    if (!settingsDamaged_) gameSettings = read;
    for (const auto& p : problems) engine::LogError("[Archive] {}: {}", settingsPath.string(), p);
    if (settingsDamaged_) {
      // The player's file is not replaced behind their back: it stays until a setting changes.
      engine::LogError("[Archive] {} is damaged: the defaults are used and the file is kept", settingsPath.string());
      if (settingsTarget && settingsTarget->controlType() == ControlType::Joystick) return;
      ClampGameSettings();
      ApplyGameSettings();
      return;
    }
  }
  // Reached with a good file or with none, so a missing "config.json" is created here and a good
  // one is rewritten with its clamped values, except under the joystick.
  UpdateGameSettings();
}

bool ArchiveManager::UpdateGameSettings() {
  if (settingsTarget && settingsTarget->controlType() == ControlType::Joystick) return false;
  // Clamping comes first so that the target and the file receive the same in-range values.
  ClampGameSettings();
  ApplyGameSettings();
  std::string error;
  if (WriteFileAtomically(settingsPath, gameSettings.ToJson().dump(2) + "\n", error)) return true;
  engine::LogError("[Archive] the settings were not saved: {}", error);
  return false;
}

void ArchiveManager::ClampGameSettings() {
  // The offered sizes are the authored ones, whatever the record was given.
  gameSettings.resolutionList = defaultSettings_.resolutionList;
  for (const auto& c : gameSettings.Clamp(defaultSettings_.resolution)) engine::LogWarning("[Archive] settings: {}", c);
}

void ArchiveManager::ApplyGameSettings() {
  if (!settingsTarget) return;
  // The cast turns a negative index into a huge one, so this single test rejects both ends. With a
  // rejected index the window keeps its size and full-screen state, but vSync and volumes are
  // still set.
  if (std::size_t(gameSettings.resolution) < gameSettings.resolutionList.size()) {
    const Resolution& size = gameSettings.resolutionList[gameSettings.resolution];
    settingsTarget->SetResolution(size.x, size.y, gameSettings.isFullScreen);
  }
  settingsTarget->SetVSyncCount(gameSettings.vSync);
  UpdateGameSettingsAudio();
}

// Also callable on its own, to make a volume change audible without clamping or writing the
// settings.
void ArchiveManager::UpdateGameSettingsAudio() {
  if (!settingsTarget) return;
  settingsTarget->SetMixerVolume("BG", VolumeToDecibels(gameSettings.musicVolume, kMusicFullDecibels));
  settingsTarget->SetMixerVolume("SE", VolumeToDecibels(gameSettings.soundVolume, kSoundFullDecibels));
}

}  // namespace game
