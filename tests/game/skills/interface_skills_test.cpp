// The clips that drive the interface from a skill, fired through the game's own path.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/game/skills/skill_game.h"

using game::TransitionMenuHandler;
using game::UIManager;

namespace {

// Fires skills built around a TransitionBossDeath clip and reads the boss-death panel and the UI
// mode from UIManager's transition menu. Skill puts the given clips on a 0.2 s timeline and
// registers the result in the world; the test then fires it and ticks past all the waits.
struct InterfaceGame : skill_test::SkillGame {
  std::shared_ptr<const game::SkillModelData> Skill(const std::string& id, const std::string& clips) {
    return skill_test::AddSkill(*world, nlohmann::ordered_json::parse(R"({"id": ")" + id + R"(", "timeLine": )" +
                                                                      skill_test::SkillTimeline(clips, 0.2) + "}"));
  }
  static TransitionMenuHandler& Menu() { return *UIManager::GetTransitionMenu(); }
};

TEST_F(InterfaceGame, TheBossDeathPlaysOnlyWithATarget) {
  auto& caster = Caster("Boss");
  // Nobody is passed to Fire, so a clip set to Target has no one to act on. The second skill gets
  // no list either but leaves skillTargetType out, and plays.
  Fire(*Skill("无目标", R"([{"kind": "TransitionBossDeath", "start": 0, "duration": 0.05, "skillTargetType": "Target"}])"),
       caster);
  world->Tick();
  EXPECT_FALSE(Menu().bossDeathPanel->activeSelf()) << "an empty target list shows nothing";
  Fire(*Skill("死亡", R"([{"kind": "TransitionBossDeath", "start": 0, "duration": 0.05, "waitTime1": 0.2,
      "waitTime2": 0.1, "waitTime3": 0.1}])"),
       caster);
  world->Tick();
  EXPECT_TRUE(Menu().bossDeathPanel->activeSelf());
  EXPECT_TRUE(UIManager::GetIsUIMode());
  // 0.2 + 0.5 + 0.1 + 0.5 + 0.1 + 1 s, from the frame it began.
  world->Tick(118);
  // The waits add up to 2.4 s, or 120 frames of 0.02 s: still up after 1 + 118 ticks, gone two
  // ticks later.
  EXPECT_TRUE(Menu().bossDeathPanel->activeSelf());
  world->Tick(2);
  EXPECT_FALSE(Menu().bossDeathPanel->activeSelf());
  EXPECT_FALSE(UIManager::GetIsUIMode());
}

}  // namespace
