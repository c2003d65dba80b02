// Bullets and areas between two started games on two threads against the real room server:
// the owner runs them, the other client shows, hides and mirrors its copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/sprite_animator.h"
#include "engine/net/network_view.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/bullet_show.h"
#include "game/combat/effect_auto_destroy.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity.h"
#include "game/combat/entity_mk2_bullet_collider.h"
#include "game/combat/object_show.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/uuid.h"
#include "tests/game/combat/two_games.h"
#include "tests/game/core/core_world.h"

using namespace engine;
using game::NetworkManager;
using game_testing::WorldThread;

namespace {

using Targets = std::vector<Handle<GameObject>>;

// Collects the view ids of the targets a hook list runs on (the bullets an area sees enter, a
// removed bullet itself); lives on one client's thread.
class TargetViewLog : public game::BaseActionModule {
 public:
  explicit TargetViewLog(std::vector<std::int32_t>* views) : views_(views) {}
  void Apply(const Targets& targets, const game::BuffInfo*, game::DamageInfo*) const override {
    for (auto t : targets)
      if (t.Get()) views_->push_back(t.Get()->Get<net::NetworkView>().viewId());
  }

 private:
  std::vector<std::int32_t>* views_;
};

struct ShotCoop : combat_test::TwoGames {
  void SetUp() override {
    MeetIn("shots");
    for (WorldThread* w : {host.get(), guest.get()})
      ASSERT_TRUE(w->TickUntil(
          [](World&) { return NetworkManager::GetPlayers().size() == 1 && !game::SceneLoadManager::instance()->isLoading(); },
          "the other's character, in the hub"));
  }

  // The authored bullet, resting where it is put and living long enough for a test.
  static std::shared_ptr<game::BulletData> RestingBullet() {
    auto data = std::make_shared<game::BulletData>(*game::BulletManager::GetBulletData("测试子弹"));
    data->moveSpeed = 0;
    data->duration = "30";
    data->durationExpression = {};
    return data;
  }
  // Just above and ahead of this client's character, where nothing stands.
  static Vec3 AheadOfMe(float dx = 1.5f) {
    const Vec3 p = NetworkManager::GetMinePlayer()->Position();
    return {p.x + dx, p.y + 0.5f, 0};
  }
  static std::int32_t ViewOf(const GameObject* o) { return o ? o->Get<net::NetworkView>().viewId() : 0; }
  static GameObject* Copy(std::int32_t view) {
    auto* v = game::NetworkServiceOf(*World::Current()).FindView(view);
    return v ? &v->gameObject() : nullptr;
  }
  static bool ShownAt(std::int32_t view, Vec3 at) {
    const GameObject* o = Copy(view);
    // A bullet's place travels in fixed point of 1/64 unit.
    const auto near = [](float a, float b) { return std::abs(a - b) <= 1.0f / 128; };
    return o && o->activeSelf() && near(o->Position().x, at.x) && near(o->Position().y, at.y) &&
           near(o->Position().z, at.z) && o->transform().localScale == Vec3{1, 1, 1};
  }
  // Effect events this World sent, alone or in a frame's batch.
  static std::uint64_t EffectEventsSent(World& world) {
    const auto& sent = game::NetworkServiceOf(world).client().sentTraffic();
    return sent.Event(NetworkManager::Event_CreateEffect).messages + sent.Event(NetworkManager::Event_CreateEffects).messages;
  }
  // Whether the test record's "EntityHit" plays within `within` of `at`, from the local pool.
  static bool EntityHitNear(World& world, Vec3 at, float within) {
    for (const auto* effect : world.FindObjectsOfType<game::EffectAutoDestroy>()) {
      const GameObject& o = effect->gameObject();
      const auto* state = effect->animator.Get() ? effect->animator.Get()->currentState() : nullptr;
      if (o.activeInHierarchy() && state && state->name == "Effect_Entity Hit" &&
          std::hypot(o.Position().x - at.x, o.Position().y - at.y) <= within)
        return true;
    }
    return false;
  }
  static bool Hidden(std::int32_t view) {
    const GameObject* o = Copy(view);
    return o && !o->activeSelf() && o->transform().localScale == Vec3{0, 0, 0};
  }
};

TEST_F(ShotCoop, TheHostsBulletShowsOnTheGuestMirrorsItsOutlineHidesAndShowsAgainWhenReused) {
  std::int32_t view = 0;
  Vec3 at;
  host->Do([&](World&) {
    GameObject* hero = NetworkManager::GetMinePlayer();
    auto& outline = hero->Get<game::EffectSpriteOutline>();
    outline.outline = true;
    outline.color = {0.25f, 0.5f, 0.75f, 1};
    at = AheadOfMe();
    view = ViewOf(game::BulletManager::CreateBullet(hero, RestingBullet(), at, {1, 0}, nullptr, 1));
  });
  ASSERT_NE(view, 0);
  ASSERT_TRUE(guest->TickUntil(
      [&](World&) {
        if (!ShownAt(view, at)) return false;
        const Color c = Copy(view)->Get<game::EffectSpriteOutline>().color;
        // In 8 bits a channel.
        const auto near = [](float a, float b) { return std::abs(a - b) <= 1.0f / 255; };
        return near(c.r, 0.25f) && near(c.g, 0.5f) && near(c.b, 0.75f) && c.a == 1;
      },
      "the bullet and its outline on the guest"));
  guest->Do([&](World&) {
    GameObject* copy = Copy(view);
    // The controllers a bullet template may author, one per faction.
    auto& handler = copy->Get<game::BulletHandler>();
    handler.friendlyAnimator = "Animation/Enemy";
    handler.hostileAnimator = "Animation/Chest";
  });
  host->Do([&](World&) { Copy(view)->Get<game::BulletHandler>().OnRemove(false); });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return Hidden(view); }, "the bullet hidden on the guest"));

  // Reused from the pool, fired by an enemy, then by the character again.
  const struct {
    bool byEnemy;
    const char* controller;
  } shots[] = {{true, "Animation/Chest"}, {false, "Animation/Enemy"}};
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.controller);
    std::int32_t again = 0;
    host->Do([&](World&) {
      GameObject* creator = NetworkManager::GetMinePlayer();
      if (shot.byEnemy) {
        creator = NetworkManager::GetNetworkObject("Entity/Enemy/TestDummy");
        creator->SetPosition(AheadOfMe(8));
      }
      at = AheadOfMe(shot.byEnemy ? 2.5f : 1);
      again = ViewOf(game::BulletManager::CreateBullet(creator, RestingBullet(), at, {1, 0}, nullptr, 1));
    });
    EXPECT_EQ(again, view);
    ASSERT_TRUE(guest->TickUntil([&](World&) { return ShownAt(view, at); }, "the reused bullet on the guest"));
    guest->Do([&](World&) {
      const auto* animator = Copy(view)->FindChild("View Container/Sprite Main")->TryGet<anim::SpriteAnimator>();
      ASSERT_NE(animator, nullptr);
      EXPECT_EQ(animator->controller, shot.controller);
    });
    host->Do([&](World&) { Copy(view)->Get<game::BulletHandler>().OnRemove(false); });
    ASSERT_TRUE(guest->TickUntil([&](World&) { return Hidden(view); }, "hidden again"));
  }
}

// Bullets fired in one frame are shown by one call, each where it was made; a bullet removed
// and fired again in that frame ends where its last show put it.
TEST_F(ShotCoop, TheShowsOfOneFrameGoInOneCall) {
  std::vector<std::int32_t> views;
  std::vector<Vec3> spots;
  std::uint64_t before = 0;
  host->Do([&](World& w) {
    before = game::NetworkServiceOf(w).client().sentTraffic().Call("SyncShowBullet").messages;
    for (float dx : {1.0f, 2.0f, 3.0f}) {
      spots.push_back(AheadOfMe(dx));
      views.push_back(ViewOf(game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), RestingBullet(), spots.back(),
                                                               {1, 0}, nullptr, 1)));
    }
    Copy(views[0])->Get<game::BulletHandler>().OnRemove(false);
    spots[0] = AheadOfMe(4);
    EXPECT_EQ(ViewOf(game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), RestingBullet(), spots[0], {1, 0},
                                                       nullptr, 1)),
              views[0]);
    w.Tick();
    EXPECT_EQ(game::NetworkServiceOf(w).client().sentTraffic().Call("SyncShowBullet").messages, before + 1);
  });
  ASSERT_EQ(std::set<std::int32_t>(views.begin(), views.end()).size(), 3u);
  ASSERT_TRUE(guest->TickUntil(
      [&](World&) { return ShownAt(views[0], spots[0]) && ShownAt(views[1], spots[1]) && ShownAt(views[2], spots[2]); },
      "the three bullets on the guest"));
}

// The outline goes with a new life's show, then with a show when it changed, and again only
// when the last one is a few seconds old; never in a call of its own.
TEST_F(ShotCoop, ABulletsOutlineGoesWithAShowWhenItChangesAndNowAndThenForALateJoiner) {
  std::int32_t view = 0;
  host->Do([&](World&) {
    view = ViewOf(game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), RestingBullet(), AheadOfMe(), {1, 0},
                                                    nullptr, 1));
  });
  ASSERT_NE(view, 0);
  ASSERT_TRUE(guest->TickUntil([&](World&) { return Copy(view) && Copy(view)->activeSelf(); }, "the bullet on the guest"));
  const auto sent = [&](const char* call) {
    std::uint64_t n = 0;
    host->Do([&](World& w) { n = game::NetworkServiceOf(w).client().sentTraffic().Call(call).messages; });
    return n;
  };
  const auto playSeconds = [&](double seconds) {
    host->Do([&](World& w) {
      const double until = w.time().realtimeSinceStartup + seconds;
      while (w.time().realtimeSinceStartup < until) w.Tick();
    });
  };
  const std::uint64_t first = sent("SyncShowBullet");
  playSeconds(2);  // four checks, nothing changed
  EXPECT_EQ(sent("SyncShowBullet"), first);
  const Color red{1, 0, 0, 1};
  host->Do([&](World&) {
    auto& outline = Copy(view)->Get<game::EffectSpriteOutline>();
    outline.outline = true;
    outline.color = red;
  });
  ASSERT_TRUE(guest->TickUntil(
      [&](World&) {
        const auto& outline = Copy(view)->Get<game::EffectSpriteOutline>();
        return outline.outline && outline.color == red;
      },
      "the changed outline on the guest"));
  EXPECT_EQ(sent("SyncShowBullet"), first + 1);
  playSeconds(game::BulletHandler::kOutlineRefreshSeconds + 0.5);
  EXPECT_EQ(sent("SyncShowBullet"), first + 2);
  EXPECT_EQ(sent("SyncBulletOutline"), 0u);
}

// The copy flies the bullet itself from the course its show carried: while the host stands
// still and sends nothing more, the guest's copy moves along the host's path, a step or two
// behind at most. A copy shown with a course that does not fit stays hidden.
TEST_F(ShotCoop, TheCopyFliesTheBulletAlongItsOwnersPathWithoutPoses) {
  constexpr int kSteps = 25;
  constexpr float kSpeed = 2;
  const Vec2 direction{0.6f, 0.8f};
  std::int32_t view = 0;
  Vec3 start;
  host->Do([&](World&) {
    auto data = RestingBullet();
    data->moveSpeed = kSpeed;
    view = ViewOf(game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), data, AheadOfMe(), direction,
                                                    nullptr, 1));
    start = Copy(view)->Position();
  });
  ASSERT_NE(view, 0);
  ASSERT_TRUE(guest->TickUntil([&](World&) { return Copy(view) && Copy(view)->activeSelf(); }, "the bullet on the guest"));
  // The host is not stepped from here on: whatever the copy does, it does alone.
  Vec3 from, to;
  double flownFor = 0;
  guest->Do([&](World& w) {
    from = Copy(view)->Position();
    const double begun = w.time().fixedTime;
    w.Tick(kSteps);
    to = Copy(view)->Position();
    flownFor = w.time().fixedTime - begun;
  });
  // Where the owner's bullet is after `t` seconds of its straight flight.
  const auto owners = [&](double t) {
    return Vec3{start.x + direction.x * kSpeed * float(t), start.y + direction.y * kSpeed * float(t), 0};
  };
  const auto distance = [](Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); };
  // Shown where the owner made it, a step or two along already.
  const float along = distance(start, from);
  EXPECT_LE(along, kSpeed * 0.1f);
  EXPECT_LT(distance(from, owners(along / kSpeed)), 0.01f) << "off the owner's path";
  EXPECT_GT(flownFor, 0.2);
  EXPECT_LT(distance(to, owners(along / kSpeed + flownFor)), 0.01f) << "off the owner's path or pace";
}

// A bullet's removal shows its record's effect where the bullet ended, on the owner and on the
// other client, which takes it with the hide: no effect event goes for it. A lifetime that runs
// out ends the copy on the other client by itself, where the owner's ended: no hide goes.
TEST_F(ShotCoop, ABulletsRemovalEffectPlaysOnBothWithoutAnEffectEvent) {
  const struct {
    const char* name;
    float speed;
    bool byLifetime;
  } cases[] = {{"resting, lifetime over", 0, true}, {"flying, lifetime over", 2, true}, {"removed", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t view = 0;
    std::uint64_t effectEvents = 0, shows = 0;
    host->Do([&](World& w) {
      effectEvents = EffectEventsSent(w);
      shows = game::NetworkServiceOf(w).client().sentTraffic().Call("SyncShowBullet").messages;
      auto data = RestingBullet();
      data->duration = "0.3";
      data->moveSpeed = c.speed;
      view = ViewOf(game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), data, AheadOfMe(), {0.6f, 0.8f}, nullptr, 1));
      if (!c.byLifetime) {
        w.Tick();
        Copy(view)->Get<game::BulletHandler>().OnRemove(true);
        w.Tick();
      }
    });
    ASSERT_NE(view, 0);
    ASSERT_TRUE(host->TickUntil([&](World&) { return !Copy(view)->Get<game::BulletHandler>().IsLive(); }, "the bullet's end"));
    const Vec3 at = host->Get<Vec3>([&](World&) { return Copy(view)->Position(); });
    // The record's "EntityHit", playing from the local pool where the bullet ended.
    const auto effectAt = [&](World& world) { return EntityHitNear(world, at, 0.02f); };
    EXPECT_TRUE(host->Get<bool>(effectAt)) << "the effect on the owner";
    ASSERT_TRUE(guest->TickUntil([&](World& w) { return Hidden(view) && effectAt(w); }, "the bullet hidden and its effect on the guest"));
    host->Do([&](World& w) {
      const auto& sent = game::NetworkServiceOf(w).client().sentTraffic();
      EXPECT_EQ(EffectEventsSent(w), effectEvents);
      EXPECT_EQ(sent.Call("SyncShowBullet").messages, shows + (c.byLifetime ? 1 : 2));
    });
  }
}

// A hit the bullet flies on through shows the record's effect at the hit on both clients; the
// other takes it with the shows, and its copy stays shown: no effect event goes for it.
TEST_F(ShotCoop, AHitThroughShowsItsEffectOnBothWithoutAnEffectEvent) {
  std::int32_t view = 0;
  std::uint64_t effectEvents = 0;
  host->Do([&](World& w) {
    effectEvents = EffectEventsSent(w);
    GameObject* enemy = NetworkManager::GetNetworkObject("Entity/Enemy/TestDummy");
    const Vec3 at = AheadOfMe(4);
    enemy->SetPosition({at.x, at.y - 0.5f, 0});
    physics::Physics2D::SyncTransforms();
    auto data = RestingBullet();
    data->maxHitCount = 100;
    data->hitTargetDelay = 100;
    view = ViewOf(game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), data, at, {1, 0}, nullptr, 1));
  });
  ASSERT_NE(view, 0);
  ASSERT_TRUE(host->TickUntil([&](World&) { return Copy(view)->Get<game::BulletHandler>().bulletInfo->curHitCount == 1; },
                              "the hit on the enemy"));
  // The record's "EntityHit" near the bullet, which hit where it rests.
  const auto effectNear = [&](World& world) { return EntityHitNear(world, Copy(view)->Position(), 1); };
  EXPECT_TRUE(host->Get<bool>(effectNear)) << "the effect on the owner";
  ASSERT_TRUE(guest->TickUntil([&](World& w) { return effectNear(w); }, "the effect on the guest"));
  guest->Do([&](World&) { EXPECT_TRUE(Copy(view)->activeSelf()) << "the copy flies on"; });
  host->Do([&](World& w) {
    EXPECT_TRUE(Copy(view)->Get<game::BulletHandler>().IsLive());
    EXPECT_EQ(EffectEventsSent(w), effectEvents);
  });
}

// The host's area counts the host's own bullet, not its copy of the guest's, shows and hides
// on the guest, and shows again where it is made next.
TEST_F(ShotCoop, AnAreaShowsHidesAndCountsOnlyTheBulletsOwnedHere) {
  std::int32_t guestBullet = 0;
  Vec3 at;
  guest->Do([&](World&) {
    at = AheadOfMe();
    guestBullet = ViewOf(game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), RestingBullet(), at, {1, 0}, nullptr, 1));
  });
  ASSERT_TRUE(host->TickUntil([&](World&) { return ShownAt(guestBullet, at); }, "the guest's bullet on the host"));
  std::vector<std::int32_t> entered;  // the host's thread only
  std::int32_t area = 0, hostBullet = 0;
  host->Do([&](World&) {
    auto data = std::make_shared<game::AoeData>(*game::AoeManager::GetAoeData("测试区域"));
    data->hitAlly = true;  // both characters and their bullets are of one faction
    data->duration = 30;
    data->OnBulletEnter = {std::make_shared<TargetViewLog>(&entered)};
    area = ViewOf(game::AoeManager::CreateAoe(NetworkManager::GetMinePlayer(), data, at, {1, 0}, false));
  });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return ShownAt(area, at); }, "the area on the guest"));
  host->TickFor(100);
  host->Do([&](World&) {
    EXPECT_TRUE(entered.empty());
    hostBullet = ViewOf(game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), RestingBullet(),
                                                          {at.x + 0.5f, at.y, 0}, {1, 0}, nullptr, 1));
  });
  ASSERT_TRUE(host->TickUntil([&](World&) { return !entered.empty(); }, "the host's bullet inside"));
  host->TickFor(100);
  host->Do([&](World&) {
    EXPECT_EQ(entered, (std::vector<std::int32_t>{hostBullet}));
    Copy(area)->Get<game::AoeHandler>().OnRemove();
  });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return Hidden(area); }, "the area hidden on the guest"));

  const Vec3 next{at.x + 3, at.y, 0};
  std::int32_t again = 0;
  host->Do([&](World&) {
    again = ViewOf(game::AoeManager::CreateAoe(NetworkManager::GetMinePlayer(), game::AoeManager::GetAoeData("测试区域"),
                                               next, {1, 0}, false));
  });
  EXPECT_EQ(again, area);
  EXPECT_TRUE(guest->TickUntil([&](World&) { return ShownAt(area, next); }, "the reused area on the guest"));
}

// The guest's calls on the host's objects are refused; the host's malformed calls are each
// dropped by the guest with one line, and change nothing.
TEST_F(ShotCoop, ForgedAndMalformedCallsAreRefused) {
  std::int32_t bullet = 0, area = 0;
  Vec3 at;
  host->Do([&](World&) {
    GameObject* hero = NetworkManager::GetMinePlayer();
    at = AheadOfMe();
    bullet = ViewOf(game::BulletManager::CreateBullet(hero, RestingBullet(), at, {1, 0}, nullptr, 1));
    auto data = std::make_shared<game::AoeData>(*game::AoeManager::GetAoeData("测试区域"));
    data->duration = 30;
    area = ViewOf(game::AoeManager::CreateAoe(hero, data, at, {1, 0}, false));
  });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return ShownAt(bullet, at) && ShownAt(area, at); }, "both on the guest"));

  const Color colour = host->Get<Color>([&](World&) { return Copy(bullet)->Get<game::EffectSpriteOutline>().color; });
  ASSERT_NE(colour.r, 0);
  guest->Do([&](World&) {
    game::PackedTextWriter hide;
    hide.Unsigned(0);
    game::BulletShow::Chain chain;
    game::BulletShow{}.Write(hide, chain);
    Copy(bullet)->Get<net::NetworkView>().RPC("SyncShowBullet", net::CallTarget::Others, hide.text());
    Copy(bullet)->Get<net::NetworkView>().RPC("SyncBulletOutline", net::CallTarget::Others, std::string(),
                                              net::ValueMap{{"outline", net::Value(1.0f)}, {"colorR", net::Value(0.0f)}});
    game::PackedTextWriter areaHide;
    areaHide.Unsigned(0);
    game::ObjectShow::Chain areaChain;
    game::ObjectShow{}.Write(areaHide, areaChain);
    Copy(area)->Get<net::NetworkView>().RPC("SyncShowAoe", net::CallTarget::Others, areaHide.text());
    // Malformed, so that the host says when the calls before it have arrived.
    Copy(area)->Get<net::NetworkView>().RPC("SyncShowAoe", net::CallTarget::Others, std::string(), false);
  });
  ASSERT_TRUE(host->TickUntil([&](World&) { return host->log().CountContaining("dropped remote call SyncShowAoe") == 1; },
                              "the guest's calls on the host"));
  EXPECT_EQ(host->log().CountContaining("SyncShowBullet dropped: the sender does not control a view it names"), 1);
  EXPECT_EQ(host->log().CountContaining("SyncShowAoe dropped: the sender does not control a view it names"), 1);
  host->Do([&](World&) {
    EXPECT_TRUE(Copy(bullet)->activeSelf());
    EXPECT_TRUE(Copy(bullet)->Get<game::BulletHandler>().IsLive());
    EXPECT_EQ(Copy(bullet)->Get<game::EffectSpriteOutline>().color, colour);
    EXPECT_TRUE(Copy(area)->activeSelf());
    EXPECT_TRUE(Copy(area)->Get<game::AoeHandler>().IsLive());
  });

  const float nan = std::numeric_limits<float>::quiet_NaN();
  net::ValueMap nine;
  for (int i = 0; i < 9; ++i) nine["k" + std::to_string(i)] = net::Value(0.0f);
  // A show of the first record's bullet, flying at `speed`.
  const auto Show = [](std::int32_t record) {
    game::BulletShow show;
    show.isShow = true;
    show.position = {5, 5, 0};
    show.course = game::BulletShow::Course{.record = record, .direction = {1, 0}, .speed = 2};
    game::PackedTextWriter packed;
    packed.Unsigned(0);
    game::BulletShow::Chain chain;
    show.Write(packed, chain);
    return packed.text();
  };
  const struct {
    const char* line;
    bool onArea;
    std::function<void(net::NetworkView&)> send;
  } cases[] = {
      {"dropped remote call SyncShowAoe", true,
       [](net::NetworkView& v) { v.RPC("SyncShowAoe", net::CallTarget::Others, std::string(), false, Vec3{}); }},
      {"dropped remote call SyncShowAoe", true, [](net::NetworkView& v) { v.RPC("SyncShowAoe", net::CallTarget::Others, 5); }},
      // A hide, then a show cut short: neither is taken.
      {"SyncShowAoe dropped: a show has a bad position", true,
       [](net::NetworkView& v) { v.RPC("SyncShowAoe", net::CallTarget::Others, std::string("\x00\x00\x00\x01", 4)); }},
      {"SyncShowAoe dropped: a show has flags that name no form", true,
       [](net::NetworkView& v) { v.RPC("SyncShowAoe", net::CallTarget::Others, std::string("\x00\x08", 2)); }},
      {"dropped remote call SyncShowBullet", false,
       [](net::NetworkView& v) { v.RPC("SyncShowBullet", net::CallTarget::Others, 5, false, Vec3{}); }},
      {"SyncShowBullet dropped: a show has a bad course", false,
       [&](net::NetworkView& v) {
         std::string cut = Show(0);
         cut.pop_back();
         v.RPC("SyncShowBullet", net::CallTarget::Others, cut);
       }},
      {"SyncShowBullet dropped: a course names no bullet record", false,
       [&](net::NetworkView& v) { v.RPC("SyncShowBullet", net::CallTarget::Others, Show(100000)); }},
      {"SyncBulletOutline dropped: statsList has 9", false,
       [nine](net::NetworkView& v) { v.RPC("SyncBulletOutline", net::CallTarget::Others, std::string(), nine); }},
      {"SyncBulletOutline dropped: statsList.colorR", false,
       [nan](net::NetworkView& v) {
         v.RPC("SyncBulletOutline", net::CallTarget::Others, std::string(),
               net::ValueMap{{"outline", net::Value(1.0f)}, {"colorR", net::Value(nan)}});
       }},
  };
  // Each case, then a good outline that says when it has arrived. The host's bullet takes the marker's
  // outline too, so that its own periodic outline, landing in the same guest step, does not undo it.
  int marker = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const int before = guest->log().CountContaining(c.line);
    // Within the clamped channel for every case, and exact in the 8 bits a show carries.
    const float m = static_cast<float>(17 * ++marker) / 255;
    host->Do([&](World&) {
      auto& own = Copy(bullet)->Get<game::EffectSpriteOutline>();
      own.color.a = m;
      own.outline = false;
      c.send(Copy(c.onArea ? area : bullet)->Get<net::NetworkView>());
      Copy(bullet)->Get<net::NetworkView>().RPC("SyncBulletOutline", net::CallTarget::Others, std::string(),
                                                net::ValueMap{{"colorA", net::Value(m)}, {"outline", net::Value(0.0f)}});
    });
    ASSERT_TRUE(guest->TickUntil([&](World&) { return Copy(bullet)->Get<game::EffectSpriteOutline>().color.a == m; }, "marker"));
    EXPECT_EQ(guest->log().CountContaining(c.line), before + 1);
    guest->Do([&](World&) {
      EXPECT_TRUE(ShownAt(bullet, at));
      EXPECT_TRUE(ShownAt(area, at));
      EXPECT_FALSE(Copy(bullet)->Get<game::EffectSpriteOutline>().outline);
      EXPECT_NE(Copy(bullet)->Get<game::EffectSpriteOutline>().color.r, 0);
    });
  }
}

// A bullet made solid with the MK2 collider, as its template authors it, resting on the guest's
// character: both clients see the contact, and only the owner, the host, removes the bullet and
// runs its removal hooks, once; the guest's copy just hides.
TEST_F(ShotCoop, AnMk2BulletIsRemovedOnContactOnceByItsOwner) {
  std::vector<std::int32_t> hostRemovals;
  const auto makeMk2 = [](GameObject& bullet) {
    bullet.Get<physics::CircleCollider2D>().SetTrigger(false);
    bullet.AddComponent<game::EntityMK2BulletCollider>();
  };
  std::int32_t view = 0;
  Vec3 away;
  host->Do([&](World&) {
    auto data = RestingBullet();
    data->OnRemove = {std::make_shared<TargetViewLog>(&hostRemovals)};
    away = AheadOfMe(6);
    GameObject* bullet = game::BulletManager::CreateBullet(NetworkManager::GetMinePlayer(), data, away, {1, 0}, nullptr, 1);
    view = ViewOf(bullet);
    makeMk2(*bullet);
    // Solid and moved by physics on its owner, so that it touches the guest's character there.
    bullet->Get<physics::Rigidbody2D>().SetBodyType(physics::BodyType::Dynamic);
  });
  ASSERT_NE(view, 0);
  ASSERT_TRUE(guest->TickUntil([&](World&) { return ShownAt(view, away); }, "the bullet on the guest"));
  Vec3 guestAt;
  guest->Do([&](World&) {
    // A copy is never live: it flies for show and never removes itself.
    GameObject& copy = *Copy(view);
    ASSERT_FALSE(copy.Get<game::BulletHandler>().IsLive());
    makeMk2(copy);
    guestAt = NetworkManager::GetMinePlayer()->Position();
  });
  host->TickFor(200);
  host->Do([&](World&) { EXPECT_TRUE(Copy(view)->Get<game::BulletHandler>().IsLive()) << "nothing touched yet"; });

  host->Do([&](World&) {
    Copy(view)->SetPosition({guestAt.x, guestAt.y + 0.3f, 0});
    physics::Physics2D::SyncTransforms();
  });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return Hidden(view); }, "the bullet removed and hidden on the guest"));
  host->TickFor(300);
  guest->TickFor(300);
  host->Do([&](World&) { EXPECT_EQ(hostRemovals, std::vector<std::int32_t>{view}); });
  guest->Do([&](World&) { EXPECT_FALSE(Copy(view)->Get<game::BulletHandler>().IsLive()); });
}

}  // namespace
