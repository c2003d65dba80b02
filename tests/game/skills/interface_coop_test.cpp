// Interface clips cast in a two-player room over the real room server: what each client's HUD
// and message bar show.
#include <gtest/gtest.h>

#include "engine/net/network_view.h"
#include "game/combat/damage_info.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/uuid.h"
#include "game/skills/skill_manager.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/game/combat/two_games.h"
#include "tests/game/skills/skill_test_support.h"

using engine::GameObject;
using engine::World;
using game::NetworkManager;
using game_testing::WorldThread;

namespace {

// Each skill is one clip at the start of a short timeline.
const struct {
  const char* id;
  const char* clip;
} kSkills[] = {
    {"首领血条", R"({"kind": "SetBossBar"})"},
    {"设置任务", R"({"kind": "ChangeQuest", "isSet": true, "text": "击败首领"})"},
    {"伪造任务", R"({"kind": "ChangeQuest", "isSet": true, "text": "伪造"})"},
    {"本地消息", R"({"kind": "SendMessage", "message": "只在这里"})"},
    {"全体消息", R"({"kind": "SendMessage", "isSync": true, "message": "大家都有"})"},
    {"全体转场", R"({"kind": "Transition"})"},
    {"目标死亡", R"({"kind": "TransitionBossDeath", "isSync": true, "skillTargetType": "Target"})"},
};

// Two games meet in one room, each with a world of its own. Whatever runs inside Do or TickUntil
// acts on that game only, so the helpers below give the HUD, messages and characters of whichever
// client calls them.
struct InterfaceCoop : combat_test::TwoGames {
  void SetUp() override {
    MeetIn("interface");
    // A fatal failure inside MeetIn only leaves MeetIn itself, so without this check SetUp would
    // go on with games that never met.
    if (HasFatalFailure()) return;
    // Both games get the same skills, so an id cast on one client names the same clip on the
    // other.
    for (WorldThread* w : {host.get(), guest.get()}) {
      w->Do([](World& world) {
        for (const auto& s : kSkills) {
          nlohmann::ordered_json clips = nlohmann::ordered_json::array();
          clips.push_back(nlohmann::ordered_json::parse(s.clip));
          clips[0]["start"] = 0;
          clips[0]["duration"] = 0.05;
          skill_test::AddSkill(world, {{"id", s.id}, {"timeLine", nlohmann::ordered_json::parse(
                                                                        skill_test::SkillTimeline(clips.dump(), 0.3))}});
        }
      });
      ASSERT_TRUE(w->TickUntil(
          [](World&) {
            // A client is ready when its own character exists, the other player's has appeared
            // with its id, and no scene is loading. Other() relies on this, as it takes the first
            // entry of the player list.
            return NetworkManager::GetMinePlayer() && NetworkManager::GetPlayers().size() == 1 &&
                   !NetworkManager::GetPlayers()[0]->Get<game::UUID>().ID().empty() &&
                   !game::SceneLoadManager::instance()->isLoading();
          },
          "both characters, in the hub"));
    }
  }
  static GameObject* Other() { return NetworkManager::GetPlayers().at(0); }
  static game::UIHudHandler& Hud() { return *game::UIManager::instance()->hudHandler.Get(); }
  static const std::deque<std::string>& Messages() { return game::UIManager::instance()->messageHandler->messages; }
  /// Casts the skill as the local character's hit would.
  static void Cast(const char* id, const game::SkillTargets& targets = {}) {
    // The hit's creator is the local character, which makes that character the caster on whichever
    // client this runs.
    game::DamageInfo hit(NetworkManager::GetMinePlayer()->handle(), {});
    game::SkillManager::GetSkillModelData(id)->Apply(targets, nullptr, &hit);
  }
  static game::TransitionMenuHandler& Menu() { return *game::UIManager::GetTransitionMenu(); }
};

TEST_F(InterfaceCoop, TheBossBarOfOneCastFollowsTheSameEntityOnBothClients) {
  // The caster stands in for the boss: the clip's first target is its creator.
  host->Do([](World&) { Cast("首领血条"); });
  ASSERT_TRUE(host->TickUntil([](World&) { return Hud().bossTarget == NetworkManager::GetMinePlayer()->handle(); },
                              "the host's bar on its character"));
  // Each client has its own object for the host's character, so the handle to expect here is that
  // of the guest's copy.
  ASSERT_TRUE(guest->TickUntil([](World&) { return Hud().bossTarget == Other()->handle(); },
                               "the guest's bar on the host's character"));
  guest->Do([](World&) { EXPECT_TRUE(Hud().BossBarShown()); });
  // The guest cannot point the host's bar by speaking on the host's character.
  guest->Do([](World&) {
    // Sent by hand on the host's character and carrying the guest's own id. Had the host accepted
    // it, its bar would have moved to the guest.
    Other()->Get<engine::net::NetworkView>().RPC("SyncBossBar", engine::net::CallTarget::Others,
                                                 NetworkManager::GetMinePlayer()->Get<game::UUID>().ID());
  });
  ASSERT_TRUE(host->TickUntil([&](World&) { return host->log().CountContaining("SyncBossBar from actor") == 1; },
                              "the forged bar refused"));
  host->Do([](World&) { EXPECT_EQ(Hud().bossTarget, NetworkManager::GetMinePlayer()->handle()); });
}

TEST_F(InterfaceCoop, TheMastersQuestReachesTheGuestAndAGuestsIsItsOwn) {
  host->Do([](World&) { Cast("设置任务"); });
  ASSERT_TRUE(guest->TickUntil([](World&) { return Hud().questText == "击败首领"; }, "the master's quest"));
  guest->Do([](World&) {
    // Casting is allowed to the guest, but it changes only the guest's own HUD.
    Cast("伪造任务");
    EXPECT_EQ(Hud().questText, "伪造") << "the guest's own HUD";
    // This call skips the clip and goes straight to the host, which has to refuse it because a
    // guest is not the master.
    NetworkManager::GetMineView()->RPC("SyncSetQuest", engine::net::CallTarget::Others, std::string("伪造"));
  });
  ASSERT_TRUE(host->TickUntil([&](World&) { return host->log().CountContaining("SyncSetQuest from actor") == 1; },
                              "the forged quest refused"));
  // Gives a quest that arrived late the time to show before the host's text is compared.
  host->TickFor(20);
  host->Do([](World&) { EXPECT_EQ(Hud().questText, "击败首领"); });
}

TEST_F(InterfaceCoop, AMessageReachesTheOtherClientOnlyWhenSynced) {
  host->Do([](World&) {
    // The local line goes first. If it travelled too, it would be on the guest ahead of the synced
    // one, so the exact comparison below shows that it stayed at home.
    Cast("本地消息");
    Cast("全体消息");
  });
  ASSERT_TRUE(guest->TickUntil([](World&) { return !Messages().empty() && Messages().back() == "大家都有"; },
                               "the synced line"));
  guest->Do([](World&) { EXPECT_EQ(Messages(), std::deque<std::string>{"大家都有"}); });
  host->Do([](World&) { EXPECT_EQ(Messages(), (std::deque<std::string>{"只在这里", "大家都有"})); });
}

// A replay takes its targets from its own copy of the context: the caster is there, the
// caster's target list is not.
TEST_F(InterfaceCoop, ASyncedTransitionPlaysOnTheReplayOnlyWhenItsTargetIsTheCaster) {
  // The target is the other player and not the caster, so the host shows the panel while the
  // guest's replay finds no one to show it for.
  host->Do([](World&) { Cast("目标死亡", {Other()->handle()}); });
  host->Do([](World&) { EXPECT_TRUE(Menu().bossDeathPanel->activeSelf()); });
  // Also serves as a marker: once its circle is up on the guest, the earlier cast has had its turn
  // there, and a hidden death panel means it was skipped and is not merely late.
  host->Do([](World&) { Cast("全体转场"); });
  ASSERT_TRUE(guest->TickUntil([](World&) { return Menu().circlePanel->activeSelf(); }, "the guest's circle"));
  guest->Do([](World&) { EXPECT_FALSE(Menu().bossDeathPanel->activeSelf()) << "no target in the replay"; });
}

}  // namespace
