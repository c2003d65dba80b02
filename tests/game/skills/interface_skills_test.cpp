// The clips that drive the interface from a skill, fired through the game's own path.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/camera_view.h"
#include "engine/ui/hole_cover.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/core/camera_manager.h"
#include "game/core/uuid.h"
#include "game/combat/entity.h"
#include "game/run/coeff_manager.h"
#include "game/skills/skill_manager.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/game/skills/skill_game.h"

using game::TransitionMenuHandler;
using game::UIManager;

namespace {

struct InterfaceGame : skill_test::SkillGame {
  std::shared_ptr<const game::SkillModelData> Skill(const std::string& id, const std::string& clips) {
    return skill_test::AddSkill(*world, nlohmann::ordered_json::parse(R"({"id": ")" + id + R"(", "timeLine": )" +
                                                                      skill_test::SkillTimeline(clips, 0.2) + "}"));
  }
  // One clip of `kind` at the timeline's start with the given settings.
  void Cast(engine::GameObject& caster, const std::string& kind, const std::string& settings = "",
            const game::SkillTargets& targets = {}) {
    const std::string clip = R"([{"kind": ")" + kind + R"(", "start": 0, "duration": 0.05)" +
                             (settings.empty() ? "" : ", " + settings) + "}]";
    Fire(*Skill(kind + " " + std::to_string(++casts), clip), caster, targets);
  }
  int casts = 0;
  static TransitionMenuHandler& Menu() { return *UIManager::GetTransitionMenu(); }
  static game::UIHudHandler& Hud() { return *UIManager::instance()->hudHandler.Get(); }
  static float CircleWidth() { return Menu().circle->gameObject().Get<engine::ui::RectTransform>().size().x; }
};

TEST_F(InterfaceGame, TheBossDeathPlaysOnlyWithATarget) {
  auto& caster = Caster("Boss");
  Cast(caster, "TransitionBossDeath", R"("skillTargetType": "Target")");
  world->Tick();
  EXPECT_FALSE(Menu().bossDeathPanel->activeSelf()) << "an empty target list shows nothing";
  Cast(caster, "TransitionBossDeath", R"("waitTime1": 0.2, "waitTime2": 0.1, "waitTime3": 0.1)");
  world->Tick();
  EXPECT_TRUE(Menu().bossDeathPanel->activeSelf());
  EXPECT_TRUE(UIManager::GetIsUIMode());
  // 0.2 + 0.5 + 0.1 + 0.5 + 0.1 + 1 s, from the frame it began.
  world->Tick(118);
  EXPECT_TRUE(Menu().bossDeathPanel->activeSelf());
  world->Tick(2);
  EXPECT_FALSE(Menu().bossDeathPanel->activeSelf());
  EXPECT_FALSE(UIManager::GetIsUIMode());
}

TEST_F(InterfaceGame, AQuestIsSetAtOnceOrFadedOverWithTheStatuePoints) {
  auto& caster = Caster("Gate");
  game::CoeffManager::instance()->curStatue = 3;
  Cast(caster, "ChangeQuest", R"("isSet": true, "text": "激活雕像 {curStatue}/3")");
  EXPECT_EQ(Hud().questText, "激活雕像 3/3");
  EXPECT_EQ(Hud().shownQuestText, "激活雕像 3/3");
  EXPECT_EQ(Hud().questAlpha, 1);

  Cast(caster, "ChangeQuest", R"("text": "找到被开启的大门")");
  EXPECT_EQ(Hud().questText, "找到被开启的大门");
  const struct {
    int frames;
    const char* shown;
    float alpha;
  } fade[] = {{13, "激活雕像 3/3", 0.48f}, {13, "找到被开启的大门", 0}, {23, "找到被开启的大门", 0},
              {13, "找到被开启的大门", 0.48f}, {14, "找到被开启的大门", 1}};
  for (const auto& f : fade) {
    world->Tick(f.frames);
    EXPECT_EQ(Hud().shownQuestText, f.shown);
    EXPECT_NEAR(Hud().questAlpha, f.alpha, 0.01f) << f.shown;
  }
}

TEST_F(InterfaceGame, AMessageReticlePulseAndBossBarReachTheirPanels) {
  auto& caster = Caster("Caster");
  Cast(caster, "SendMessage", R"("isSync": true, "message": "<color=#ff7faa>首领出现了</color>")");
  EXPECT_EQ(UIManager::instance()->messageHandler->messages.back(), "<color=#ff7faa>首领出现了</color>")
      << "outside a room the line stays here";

  engine::GameObject& sight = *UIManager::GetFrontSight();
  Cast(caster, "PlayFrontSight", R"("value": 2, "pulseDuration": 0.2)");
  const float pulse[] = {1.15f, 1, 1.15f, 1, 1};
  for (float scale : pulse) {
    world->Tick(5);
    EXPECT_NEAR(sight.transform().localScale.x, scale, 0.01f);
  }

  engine::GameObject& boss = world->CreateObject("Boss");
  boss.AddComponent<game::Entity>();
  engine::GameObject& nameless = world->CreateObject("Nameless");
  nameless.AddComponent<game::Entity>();
  boss.AddComponent<game::UUID>().SetID("首领");
  Cast(caster, "SetBossBar", R"("skillTargetType": "Target")", {boss.handle()});
  EXPECT_EQ(Hud().bossTarget, boss.handle());
  EXPECT_TRUE(Hud().BossBarShown());
  for (const game::SkillTargets& none : {game::SkillTargets{}, game::SkillTargets{nameless.handle()}}) {
    Cast(caster, "SetBossBar", R"("skillTargetType": "Target")", none);
    EXPECT_EQ(Hud().bossTarget, boss.handle()) << "no target, or one without an identity, changes nothing";
  }
  boss.SetActive(false);
  EXPECT_FALSE(Hud().BossBarShown());
  Hud().SetBossInfoTarget(nullptr);
  EXPECT_EQ(Hud().bossTarget, boss.handle()) << "none is ignored";
  Hud().SetBossInfoTarget(&world->CreateObject("Door"));
  EXPECT_FALSE(Hud().bossTarget) << "an object that is not an entity clears the bar";
}

TEST_F(InterfaceGame, TheDefaultTransitionClosesOnTheCasterOncePerTarget) {
  auto& caster = Caster("Gate");
  Cast(caster, "Transition", R"("skillTargetType": "Target")");
  EXPECT_FALSE(Menu().circlePanel->activeSelf()) << "no target, no wipe";
  caster.SetPosition({3, 2, 0});
  Cast(caster, "Transition", R"("offset": [1, 0, 0])");
  ASSERT_TRUE(Menu().circlePanel->activeSelf());
  const auto& rect = Menu().circle->gameObject().Get<engine::ui::RectTransform>();
  const engine::render::MainCamera* camera = game::CameraManager::GetMainCamera();
  ASSERT_NE(camera, nullptr);
  // Canvas units are twice the 1280 x 720 pixels.
  const engine::Vec2 expected = engine::render::SteadyView(*camera).WorldToScreenPoint({4, 2}) * 2;
  EXPECT_NEAR(rect.anchoredPosition().x, expected.x, 0.01f);
  EXPECT_NEAR(rect.anchoredPosition().y, expected.y, 0.01f);
  world->Tick(25);
  EXPECT_NEAR(CircleWidth(), 4000, 1);
  world->Tick(50);
  EXPECT_NEAR(CircleWidth(), 1000, 1);

  Cast(caster, "Transition", R"("transitionType": "CircleEnd", "startTime": 0.2, "waitTime": 0, "endTime": 0.2)");
  world->Tick(19);
  EXPECT_TRUE(Menu().circlePanel->activeSelf());
  world->Tick(2);
  EXPECT_FALSE(Menu().circlePanel->activeSelf());
  EXPECT_FALSE(UIManager::GetIsUIMode());
}

TEST_F(InterfaceGame, TheLetterboxAndTitleComeAndGo) {
  auto& caster = Caster("Caster");
  Cast(caster, "TransitionMovieMode", R"("waitTime": 0.2)");
  world->Tick(11);
  EXPECT_FALSE(Hud().gameObject().activeSelf());
  EXPECT_EQ(Menu().blackTop->anchoredPosition().y, 0);
  Cast(caster, "TransitionMovieMode", R"("isMovieMode": false, "waitTime": 0.2)");
  world->Tick(11);
  EXPECT_TRUE(Hud().gameObject().activeSelf()) << "the HUD is back once the bars are out";
  EXPECT_TRUE(UIManager::GetFrontSight()->activeSelf());

  Cast(caster, "TransitionTitle", R"("title": "第一层", "titleSub": "雾中之城", "waitTime1": 0.1, "waitTime2": 0.2)");
  EXPECT_EQ(Menu().title->text(), "第一层");
  EXPECT_EQ(Menu().titleSub->text(), "雾中之城");
  EXPECT_TRUE(Menu().titlePanel->activeSelf());
  world->Tick(21);
  EXPECT_FALSE(Menu().titlePanel->activeSelf());
}

// The test gate's skill, cast by a gate as the game's gates cast theirs.
TEST_F(InterfaceGame, TheTestGateClosesOnTheGateFollowsItChangesTheQuestAndOpensAgain) {
  engine::GameObject& gate = world->CreateObject("Gate");
  gate.AddComponent<game::SkillModelHandler>();
  gate.SetPosition({105, 1, 0});
  const auto skill = game::SkillManager::GetSkillModelData("测试传送门");
  ASSERT_NE(skill, nullptr);
  Fire(*skill, gate);
  EXPECT_TRUE(Menu().circlePanel->activeSelf());
  EXPECT_EQ(game::CameraManager::instance()->traceTarget, gate.handle());
  EXPECT_FALSE(Hud().gameObject().activeSelf()) << "the letterbox is coming in";
  world->Tick(61);
  EXPECT_EQ(CircleWidth(), 0);
  EXPECT_EQ(Hud().questText, "穿过大门，击败首领");
  world->Tick(90);
  EXPECT_FALSE(Menu().circlePanel->activeSelf());
  EXPECT_TRUE(Hud().gameObject().activeSelf());
  EXPECT_FALSE(UIManager::GetIsUIMode());
}

}  // namespace
