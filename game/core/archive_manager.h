#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "game/core/archive_data.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_target.h"
#include "game/core/game_stats.h"

namespace game {

/// How a profile load went.
enum class ArchiveLoad { Loaded, Missing, Damaged };

/// Keeps the save profile ("data.yml"), the run sheet and the settings ("config.json"); the
/// files live in the World's data folder. One per World, on an object of the persistent scene:
/// it binds itself when it wakes, and when it starts loads the authored sheet and settings and
/// reads "config.json" over them. Every file is written atomically (temporary file, flush,
/// rename), so a crash never leaves half a profile.
class ArchiveManager : public engine::Component {
 public:
  static constexpr int dataVersion = 1;
  /// The counter of level-boss kills that every new profile starts with.
  static constexpr const char* kBossKillStatistic = "关卡首领_击败次数";

  /// The manager bound in the current World, or null.
  static ArchiveManager* instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- save profile ----
  /// The loaded profile, or null before a load succeeds (and after DeleteArchiveData).
  ArchiveData* GetArchiveData() { return archiveData ? &*archiveData : nullptr; }
  /// Whether "data.yml" exists.
  bool IsArchiveData() const;
  /// Whether the last load found the file damaged: the title screen offers its deletion.
  bool IsArchiveDamaged() const { return archiveDamaged_; }
  /// Whether id has 4 to 12 ASCII letters, digits or underscores; logs the id and the answer.
  static bool IsEffectiveID(std::string_view id);
  static bool IsDataVersion(int ver) { return ver >= dataVersion; }
  /// Reads "data.yml" into archiveData. A damaged file (not YAML, not a mapping, an unknown key,
  /// a value of the wrong kind, unreadable) is logged and reported, and archiveData left as it was.
  ArchiveLoad LoadArchiveData();
  /// Writes a new profile for `id` (not loaded). Refused, with a log line, when a file exists
  /// or the id is not effective. True when the file was written.
  bool CreateArchiveData(std::string_view id);
  /// Writes the loaded profile over the file; nothing without one. True when written.
  bool SaveArchiveData();
  /// Deletes the file and forgets the profile in memory. False (and logged) when the file
  /// exists but cannot be removed.
  bool DeleteArchiveData();
  /// statistics[id] + 1 (1 when new), then saves. Nothing without a loaded profile.
  void AddStatistics(std::string_view id);

  // ---- run sheet ----
  GameStats& GetGameStats() { return gameStats; }
  void ClearGameStats() { gameStats.ClearGameStats(); }
  void SetGameStats(std::string_view key, std::string_view value, bool isSize) { gameStats.SetGameStats(key, value, isSize); }
  void AddGameStats(std::string_view key, std::int64_t value) { gameStats.AddGameStats(key, value); }
  /// The score screen passes the local character's level and the run state.
  void UpdateGameStats(const RunSummary& run) { gameStats.UpdateGameStats(run); }
  std::int64_t ComputeGameStatsScore(int difficulty, float timeInSeconds) const {
    return gameStats.ComputeGameStatsScore(difficulty, timeInSeconds);
  }

  // ---- settings ----
  GameSettings& GetGameSettings() { return gameSettings; }
  /// Reads "config.json" over the authored defaults, then applies and writes them. A damaged
  /// file is logged and reported; the defaults are applied and the file is left as it is.
  void LoadGameSettings();
  /// Clamps the settings, applies them to the target and writes "config.json". Nothing at all
  /// under the touch joystick. True when the file was written.
  bool UpdateGameSettings();
  /// Sets the mixer's "BG" and "SE" levels from the two volumes.
  void UpdateGameSettingsAudio();
  /// Whether the last LoadGameSettings found "config.json" damaged.
  bool IsGameSettingsDamaged() const { return settingsDamaged_; }
  const GameSettings& defaultSettings() const { return defaultSettings_; }

  /// The window and mixer the settings go to: the World's renderer and mixer unless replaced
  /// before the manager starts; without one they are only stored.
  std::unique_ptr<GameSettingsTarget> settingsTarget;

  /// "<data folder>/data.yml" and "<data folder>/config.json", set when the manager wakes.
  std::filesystem::path filePath;
  std::filesystem::path settingsPath;
  /// The loaded profile; empty until LoadArchiveData succeeds.
  std::optional<ArchiveData> archiveData;
  /// The run sheet, from the authored asset, cleared at start.
  GameStats gameStats;
  /// The live settings: the authored defaults with "config.json" read over them.
  GameSettings gameSettings;

 private:
  bool WriteProfile(const ArchiveData& data);
  void ClampGameSettings();
  void ApplyGameSettings();

  GameSettings defaultSettings_;
  bool archiveDamaged_ = false;
  bool settingsDamaged_ = false;
};

}  // namespace game
