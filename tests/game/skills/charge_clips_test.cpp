#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite_renderer.h"
#include "engine/timeline/timeline_player.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/camera_manager.h"
#include "game/skills/skill_cast.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/time_line_model.h"
#include "tests/game/skills/clip_world.h"
#include "tests/game/skills/skill_test_support.h"

namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
constexpr float kFrame = 0.02f;

struct ChargeClips : skill_test::ClipWorld {
  Strings logs;

  void SetUp() override {
    ClipWorld::SetUp();
    world->log().AddListener([this](std::string_view m, engine::LogType, std::string_view) { logs.emplace_back(m); });
    skill_test::AddRecordingKinds(*world);
    hero->AddComponent<skill_test::Recorder>();
    world->Tick();  // the character's skills are built
  }
  /// The character's own skills would answer the held buttons too.
  void DropHeroSkills() { hero->Get<game::SkillModelHandler>().skillModelInfos.clear(); }

  engine::input::InputDevices& Devices() { return world->FindService<engine::input::InputService>()->devices(); }
  void HoldSecondary(bool down) { Devices().Inject("<Mouse>/rightButton", down ? 1.0f : 0.0f); }
  int Logged(const std::string& line) const { return int(std::count(logs.begin(), logs.end(), line)); }

  engine::render::SpriteRenderer& Bar() {
    return world->Find("@UI/FrontSight Canvas/FrontSight/FrontSight Accumulation")->Get<engine::render::SpriteRenderer>();
  }

  /// A skill whose charge clip starts at `start` and lasts 0.5 s, looping over [start + 0.05,
  /// start + 0.45]; "wait" lies from the loop's end + 0.05 and "charged" from + 0.1, with a
  /// gap between, so that a release at + 0.1 never lands in "wait".
  std::shared_ptr<const game::SkillModelData> ChargeSkill(double start, const std::string& settings) {
    const double y = start + 0.45;
    Json clips = Json::array();
    Json charge = Json::parse("{" + settings + "}");
    charge["kind"] = "Accumulation";
    charge["start"] = start;
    charge["duration"] = 0.5;
    charge["clipTime"] = {start + 0.05, y};
    clips.push_back(charge);
    clips.push_back({{"kind", "Record"}, {"start", y + 0.05}, {"duration", 0.04}, {"name", "wait"}});
    clips.push_back({{"kind", "Record"}, {"start", y + 0.1}, {"duration", 0.05}, {"name", "charged"}});
    return skill_test::AddSkill(*world, Json::parse(R"({"id": "charge )" + std::to_string(++skillCount) +
                                        R"(", "timeLine": )" + skill_test::SkillTimeline(clips.dump(), y + 0.3) + "}"));
  }

  /// Casts the skill from `slot` for `caster` as its handler's cast does.
  static game::TimeLineModel* Cast(std::shared_ptr<const game::SkillModelData> skill, engine::GameObject& caster,
                                   game::SkillModelType slot) {
    game::TimeLineModel context;
    context.creator = caster.handle();
    context.skillModelData = std::move(skill);
    context.skillCastType = slot;
    return game::StartSkillTimeLine(context);
  }
};

// Scripted charges: the key held over [holdFrom, holdTo) seconds of the cast; the outcome is
// what the timeline reached ("wait" then "charged" for a release at the loop's end + 0.05,
// "charged" alone for + 0.1) or "cancel", and when.
TEST_F(ChargeClips, ScriptedKeysReleaseOrCancelAtTheirFrame) {
  const struct Row {
    const char* name;
    double start;
    const char* settings;
    game::SkillModelType slot;
    float holdFrom, holdTo;
    Strings outcome;
    float at;  ///< seconds into the cast when the first clip past the loop acted or the cast ended
  } rows[] = {
      {"let go at 0.6 s of 1 s", 0, R"("keyDownType": "HoldKeyDown")", game::SkillModelType::Secondary, 0, 0.6f,
       {"cancel"}, 0.66f},
      {"held past 1 s", 0, R"("keyDownType": "HoldKeyDown", "keyTime": 5)", game::SkillModelType::Secondary, 0, 1.4f,
       {"charged"}, 1.44f},
      {"auto, never pressed", 0, R"("keyTime": 0.8)", game::SkillModelType::Secondary, 0, 0, {"cancel"}, 0.82f},
      {"auto, never pressed, success", 0, R"("keyTime": 0.8, "isSuccess": true)", game::SkillModelType::Secondary, 0,
       0, {"wait", "charged"}, 0.82f},
      {"auto, keyType pressed once full", 0, R"("keyTime": 5, "keyType": "Secondary")",
       game::SkillModelType::Utility, 1.2f, 1.3f, {"wait", "charged"}, 1.22f},
      {"slot None, key wait longer than the charge", 0, R"("keyDownType": "HoldKeyDown", "keyTime": 2)",
       game::SkillModelType::None, 0, 2, {"charged"}, 1.06f},
      {"slot None, key wait shorter", 0, R"("keyDownType": "HoldKeyDown", "keyTime": 0.5)",
       game::SkillModelType::None, 0, 2, {"cancel"}, 0.52f},
      {"accumulationTime 0", 0, R"("keyDownType": "HoldKeyDown", "accumulationTime": 0)",
       game::SkillModelType::Secondary, 0, 0.3f, {"charged"}, 0.36f},
      {"a clip starting at 0.4 s", 0.4, R"("keyDownType": "HoldKeyDown", "keyTime": 5)",
       game::SkillModelType::Secondary, 0, 1.8f, {"charged"}, 1.8f},
  };
  DropHeroSkills();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto skill = ChargeSkill(row.start, row.settings);
    auto& lines = hero->Get<skill_test::Recorder>().lines;
    lines.clear();
    logs.clear();
    HoldSecondary(row.holdFrom <= 0 && row.holdTo > 0);
    game::TimeLineModel* model = Cast(skill, *hero, row.slot);
    ASSERT_NE(model, nullptr);
    float at = -1, maxRatio = 0;
    for (int frame = 1; frame <= 150; ++frame) {
      const float t = frame * kFrame;
      HoldSecondary(t >= row.holdFrom && t < row.holdTo);
      world->Tick();
      if (model->skillModelData.get() == skill.get()) maxRatio = std::max(maxRatio, model->accumulation);
      if (at < 0 && (!lines.empty() || Logged("蓄力取消") > 0)) at = t;
    }
    HoldSecondary(false);
    model->CancelSkillCast(model->creator);
    Strings outcome;
    for (const auto& l : lines) outcome.push_back(l.substr(0, l.find(' ')));
    if (Logged("蓄力取消") > 0) outcome.push_back("cancel");
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_NEAR(at, row.at, 0.03f);
    if (std::string(row.name) == "accumulationTime 0") EXPECT_EQ(maxRatio, 0.0f) << "min(0, t) / 0.01";
    else EXPECT_GT(maxRatio, 0.0f);
    world->Tick(3);
  }
}

// Only the local player's charge reads the keys and writes the bar: a foe's charge counts the
// held key as not pressed, so it releases as soon as it is full, and its bar settings show
// nothing on this client.
TEST_F(ChargeClips, AnEnemysChargeIgnoresTheHeldKeyAndLeavesTheBarAlone) {
  auto foeSkill = ChargeSkill(0, R"("keyDownType": "HoldKeyDown", "keyTime": 5, "accumulationTime": 0.5,
                                  "isDisplayBar": true, "color": [1, 0, 0, 1])");
  auto heroSkill = ChargeSkill(0, R"("keyDownType": "HoldKeyDown", "keyTime": 5, "accumulationTime": 0.5)");
  DropHeroSkills();
  engine::GameObject& foe = Target("Foe", {104, 0}).gameObject();
  foe.AddComponent<skill_test::Recorder>();
  world->Tick();
  const engine::Color authored = Bar().color;
  HoldSecondary(true);
  ASSERT_NE(Cast(foeSkill, foe, game::SkillModelType::Secondary), nullptr);
  ASSERT_NE(Cast(heroSkill, *hero, game::SkillModelType::Secondary), nullptr);
  float bar = 0;
  for (int frame = 0; frame < 40; ++frame) {
    world->Tick();
    bar = std::max(bar, Bar().fillAmount);
  }
  EXPECT_EQ(foe.Get<skill_test::Recorder>().lines, (Strings{"charged Foe"})) << "released when full";
  auto& heroLines = hero->Get<skill_test::Recorder>().lines;
  EXPECT_TRUE(heroLines.empty()) << "the held key keeps the hero's charge looping";
  EXPECT_EQ(bar, 0.0f);
  EXPECT_EQ(Bar().color, authored);
  HoldSecondary(false);
  world->Tick(3);
  ASSERT_EQ(heroLines.size(), 1u);
  EXPECT_EQ(heroLines[0].substr(0, 8), "charged ");
}

// The shipped character's charged shot through the real buttons: while the button is held the
// slot's cooldown stays full, the bar fills and the caster is slowed; let go, the volley flies
// and the cooldown starts to run.
TEST_F(ChargeClips, TheHerosSecondaryChargesWhileHeldAndFiresItsVolleyOnRelease) {
  auto& handler = hero->Get<game::SkillModelHandler>();
  game::SkillModelInfo* info = handler.FindSkillModel(game::SkillModelType::Secondary);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->skillModelData->id, "测试副攻击");
  info->curStack = 1;
  info->cooldownTimer = 0;
  const float cooldown = info->skillModelData->cooldown;
  auto& modifiers = hero->Get<game::ModifiedStatsHandler>();
  const float walk = hero->Get<game::Entity>().groupStats.entityStats.moveSpeed;
  const auto bullets = [&] { return world->FindObjectsOfType<game::BulletHandler>().size(); };
  const std::size_t before = bullets();
  // Aimed level ahead, so that the volley flies clear of the floor.
  for (int i = 0; i < 5; ++i) {
    const auto view = engine::render::SteadyView(*game::CameraManager::GetMainCamera());
    Devices().Inject("<Mouse>/position", view.WorldToScreenPoint(hero->Position().xy() + engine::Vec2{8, 0.5f}));
    world->Tick();
  }

  HoldSecondary(true);
  world->Tick(50);  // 1 s: charged in 0.5 s, then looping while held
  EXPECT_EQ(info->curStack, 0);
  EXPECT_FLOAT_EQ(info->cooldownTimer, cooldown) << "held full while the charge loops";
  EXPECT_FLOAT_EQ(Bar().fillAmount, 1.0f);
  EXPECT_NE(modifiers.FindModifiedStats("蓄力时间"), nullptr);
  EXPECT_LT(hero->Get<game::Entity>().groupStats.entityStats.moveSpeed, walk);
  EXPECT_EQ(bullets(), before);

  HoldSecondary(false);
  world->Tick(15);
  EXPECT_EQ(bullets(), before + 3) << "the volley after the release";
  EXPECT_LT(info->cooldownTimer, cooldown);
  EXPECT_EQ(Bar().fillAmount, 0.0f);
  world->Tick(15);
  EXPECT_EQ(modifiers.FindModifiedStats("蓄力时间"), nullptr) << "the slow runs out after the charge";
  EXPECT_FLOAT_EQ(hero->Get<game::Entity>().groupStats.entityStats.moveSpeed, walk);
}

// Held frames at several speeds: a held frame keeps the playhead where it is for the next
// one, so the playhead moves on in one frame of ceil(1 / speed).
TEST_F(ChargeClips, ActionSpeedHoldsAllButOneFrameInCeilOfItsInverse) {
  const struct {
    float speed;
    Strings moved;  ///< per frame: "+" the playhead moved on, "=" it stood
  } rows[] = {
      {0.5f, {"+", "=", "+", "=", "+", "="}},
      {0.3f, {"+", "=", "=", "=", "+", "=", "=", "="}},
      {1.2f, {"+", "+", "+", "+"}},
      {0.0f, {"+", "=", "=", "=", "="}},
  };
  DropHeroSkills();
  auto skill = Skill(R"([{"kind": "ActionSpeed", "start": 0, "duration": 1}])");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.speed);
    logs.clear();
    game::TimeLineModel* model = Cast(skill, *hero, game::SkillModelType::None);
    ASSERT_NE(model, nullptr);
    model->actionSpeed = row.speed;
    auto& player = model->gameObject().Get<engine::timeline::TimelinePlayer>();
    Strings moved;
    double last = player.time();
    for (std::size_t i = 0; i < row.moved.size(); ++i) {
      world->Tick();
      moved.push_back(player.time() > last + 1e-9 ? "+" : "=");
      last = player.time();
    }
    EXPECT_EQ(moved, row.moved);
    model->CancelSkillCast(model->creator);
    world->Tick(2);  // the owner pools the stopped timeline
    EXPECT_FALSE(model->gameObject().activeSelf());
    EXPECT_EQ(Logged("速度回收"), row.speed <= 0.01f ? 1 : 0);
  }
}

// Both kinds are refused where they cannot work: a loop outside its charge clip, an
// action-speed clip that does not start the timeline.
TEST(ChargeClipLoad, MisplacedClipsAreRefusedNamingFileAndClip) {
  testing_support::TempAssets assets;
  const auto skill = [](const std::string& clips) {
    return R"({"id": "x", "timeLine": {"duration": 2, "tracks": [{"name": "Skill", "type": "Skill", "clips": )" + clips +
           "}]}}";
  };
  const struct {
    const char* clips;
    const char* error;  ///< empty: loads
  } rows[] = {
      {R"([{"kind": "Accumulation", "start": 0.4, "duration": 0.5, "clipTime": [0.45, 0.85]}])", ""},
      {R"([{"kind": "Accumulation", "start": 0.4, "duration": 0.5, "clipTime": [0.05, 0.45]}])",
       "timeLine.tracks[0].clips[0]: Accumulation: clipTime"},
      {R"([{"kind": "Record", "start": 0, "duration": 1},
           {"kind": "Accumulation", "start": 0, "duration": 0.5, "clipTime": [0.1, 0.6]}])",
       "timeLine.tracks[0].clips[1]: Accumulation: clipTime"},
      {R"([{"kind": "Accumulation", "start": 0, "duration": 0.5, "clipTime": [0.3, 0.2]}])", "clips[0]: Accumulation"},
      {R"([{"kind": "Accumulation", "start": 0, "duration": 0.5, "clipTime": [0.05, 0.4]}])",
       "clips[0]: Accumulation: the clip (0.000000, 0.500000) must end by clipTime.y + 0.05"},
      {R"([{"kind": "ActionSpeed", "start": 0, "duration": 2}])", ""},
      {R"([{"kind": "ActionSpeed", "start": 0.5, "duration": 1}])",
       "timeLine.tracks[0].clips[0]: ActionSpeed: an ActionSpeed clip must start at 0"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i)
    assets.Write("Data/Skill/s" + std::to_string(i) + ".json", skill(rows[i].clips));
  assets.Write("Data/Skill/module.json", R"({"id": "m", "skills": [{"type": "Accumulation"}]})");
  skill_test::SkillWorld sw(assets.root(), [](engine::World& w) { skill_test::AddRecordingKinds(w); });
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const std::string file = "Data/Skill/s" + std::to_string(i) + ".json: ";
    const bool found = std::any_of(sw.errors.begin(), sw.errors.end(), [&](const std::string& e) {
      return e.find(file) != std::string::npos && (!*rows[i].error || e.find(rows[i].error) != std::string::npos);
    });
    EXPECT_EQ(found, *rows[i].error != 0) << file << rows[i].error;
  }
  const bool moduleRefused = std::any_of(sw.errors.begin(), sw.errors.end(), [](const std::string& e) {
    return e.find("module.json: skills[0]: 'Accumulation' is not a kind of skill module") != std::string::npos;
  });
  EXPECT_TRUE(moduleRefused) << "a clip of its own behaviour has no instant twin";
}

}  // namespace
