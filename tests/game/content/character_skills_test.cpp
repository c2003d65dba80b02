// Each shipped character, spawned as the game spawns it, casts its five skills through the input
// bindings in a small arena with a dummy foe, and each cast shows its effect.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera_view.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "game/skills/dash_skill.h"
#include "game/skills/reticle_point.h"
#include "game/combat/entity.h"
#include "game/combat/summon_handler.h"
#include "game/core/camera_manager.h"
#include "game/run/characters_manager.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"
#include "tests/game/combat/shot_world.h"

namespace {

using game::CharacterType;
using game::SkillModelType;

// Chooses twice in CastEach: what is prepared before the press and what is checked after it.
enum class Effect { Damage, DamageAndPush, Heal, DashInvincible, Summon, AttackSpeedBuff, Reload };

// One row of a character's table. The buff fields are ids; null skips that check.
struct Cast {
  SkillModelType slot;
  const char* binding;
  Effect effect;
  int holdFrames = 4;  ///< a charged skill is held until it is full
  const char* foeBuff = nullptr;   ///< a buff the cast leaves on the dummy
  const char* heroBuff = nullptr;  ///< a buff the cast leaves on the character
  const char* curedBuff = nullptr;  ///< a buff the character has before the cast and loses by it
};

// Spawn readies one character and a dummy foe; CastEach then plays its table of casts. world and
// hero come from ShotWorld, and hero and dummy are replaced by each Spawn, so pointers or
// references taken before it must not be used after.
struct CharacterArena : combat_test::ShotWorld {
  static constexpr engine::Vec2 kHome{100, 0};

  game::Entity* dummy = nullptr;
  std::vector<std::string> errors;

  // The fixture's hub spawns the suite's stand-in: put the shipped table back, choose, respawn.
  void SetUp() override {
    ShotWorld::SetUp();
    world->log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
      if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.emplace_back(m);
    });
  }

  void Spawn(CharacterType type) {
    game::CharactersManager& manager = *game::CharactersManager::instance();
    manager.characterInfos = game::CharactersManager{}.characterInfos;
    game::CharactersManager::SetCurCharacterType(type);
    game::CharactersManager::ReloadCharacter();
    world->Tick();
    // Reloading replaced the character, so the fixture's old pointer is stale.
    hero = game::NetworkManager::GetMinePlayer();
    ASSERT_NE(hero, nullptr);
    hero->Get<engine::physics::Rigidbody2D>().Teleport(kHome);
    world->Tick(60);  // landed, the camera settled
    // Close enough for every area, level with the muzzle, facing the character; a body without
    // gravity keeps it there unless a skill pushes it.
    const engine::Vec3 muzzle = hero->FindChild(game::SkillManager::GetGunFirePoint())->Position();
    dummy = &Target("Dummy", {hero->Position().x + 2, muzzle.y});
    dummy->gameObject().transform().localScale.x = -1;
    auto& body = dummy->gameObject().AddComponent<engine::physics::Rigidbody2D>();
    body.gravityScale = 0;
    body.fixedRotation = true;
    AimAndTick(60);
  }

  engine::input::InputDevices& Devices() { return world->FindService<engine::input::InputService>()->devices(); }
  game::Entity& Hero() { return hero->Get<game::Entity>(); }
  game::SkillModelInfo& Slot(SkillModelType slot) {
    game::SkillModelInfo* info = hero->Get<game::SkillModelHandler>().FindSkillModel(slot);
    EXPECT_NE(info, nullptr);
    return *info;
  }

  // Keeps the reticle straight ahead of the character, so that shots fly level into the dummy,
  // while the world runs `frames` frames. The reticle sits off the pointer by the gun's offset
  // and follows it with a lag: the pointer is moved by half of what the reticle still misses.
  void AimAndTick(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Taken anew each frame because the character may be moving: 6 to its right and a quarter
      // unit up.
      const engine::Vec2 wanted = hero->Position().xy() + engine::Vec2{6, 0.25f};
      // A miss of 1 moves the pointer 0.5. A full step could overshoot, as the lagging reticle has
      // not yet answered the last one.
      if (const auto reticle = game::ReticleWorldPoint()) pointer_ = pointer_ + (wanted - *reticle) * 0.5f;
      // pointer_ is kept in world units and turned into screen units each frame, because the view
      // may have moved meanwhile.
      const auto view = engine::render::SteadyView(*game::CameraManager::GetMainCamera());
      Devices().Inject("<Mouse>/position", view.WorldToScreenPoint(pointer_));
      world->Tick();
    }
  }
  engine::Vec2 pointer_{106, 0};

  // Speed times length of the skill's dash clips: how far the record says it goes.
  static float DashDistance(const game::SkillModelData& skill) {
    // Sums over every dash clip on all tracks: a speed of 20 for 0.25 s adds 5. The type check
    // must come first, since it is what makes the cast of settings valid.
    float distance = 0;
    for (const auto& track : skill.timeLine->tracks)
      for (const auto& clip : track.clips)
        if (clip.kind->settingsType == typeid(game::DashSkill::Settings))
          distance += static_cast<const game::DashSkill::Settings*>(clip.settings.get())->dashSpeed * float(clip.duration);
    return distance;
  }

  // Finds summons of any owner, so CastEach compares counts and then checks creators.
  std::vector<game::SummonHandler*> Summons() const { return world->FindObjectsOfType<game::SummonHandler>(); }
  // Rounds up so that a wait is not cut short: 0.03 s at a step of 0.02 s is 2 frames.
  int Frames(float seconds) const { return int(std::ceil(seconds / world->time().deltaTime)); }

  // Waits for the slot's first stack: skills with a recharge start empty.
  void WaitForStack(const Cast& c) {
    // Stops at the first stack or after 900 frames. The assertion leaves only this helper, so the
    // caller goes on after a failure.
    for (int i = 0; i < 900 && Slot(c.slot).curStack <= 0; ++i) AimAndTick(1);
    ASSERT_GT(Slot(c.slot).curStack, 0) << c.binding << " never recharged";
  }
  // The key is down for holdFrames frames; its release is only injected here, so a charged skill
  // lets go in the caller's next frame.
  void Press(const Cast& c) {
    Devices().Inject(c.binding, 1);
    AimAndTick(c.holdFrames);
    Devices().Inject(c.binding, 0);
  }

  // Rows run in order on one hero and one dummy, so a row that moves either has to put it back:
  // later shots need the foe 2 units ahead at muzzle height. Baselines are read after the wait for
  // a stack, because health and ammo may change during it.
  void CastEach(CharacterType type, const std::vector<Cast>& casts) {
    Spawn(type);
    for (const Cast& c : casts) {
      SCOPED_TRACE(c.binding);
      game::Entity& me = Hero();
      WaitForStack(c);
      const float foeHp = Hp(*dummy);
      const float maxAmmo = me.groupStats.entityStats.maxAmmo;
      // Half health leaves room to heal; myHp is read after this, so the gain is measured from the
      // half.
      if (c.effect == Effect::Heal) me.groupStats.currentStats.hp = me.groupStats.entityStats.maxHp / 2;
      if (c.effect == Effect::Reload) me.groupStats.currentStats.ammo = 1;
      const float myHp = me.groupStats.currentStats.hp;
      const float myX = hero->Position().x;
      const float foeX = dummy->gameObject().Position().x;
      const std::size_t summons = Summons().size();
      // The dummy waits just past the dash's end, inside the slash that ends it.
      if (c.effect == Effect::DashInvincible)
        MoveTo(dummy->gameObject(), {myX + DashDistance(*Slot(c.slot).skillModelData) + 0.8f, dummy->gameObject().Position().y});
      const game::EntityStats statsBeforeDebuff = me.groupStats.entityStats;
      if (c.curedBuff) {
        hero->Get<game::BuffHandler>().AddBuff(game::BuffInfo(game::BuffManager::GetBuffData(c.curedBuff), hero->handle(), hero->handle()));
        ASSERT_NE(hero->Get<game::BuffHandler>().FindBuff(c.curedBuff), nullptr);
        AimAndTick(1);
        ASSERT_LT(me.groupStats.entityStats.moveSpeed, statsBeforeDebuff.moveSpeed) << "the debuff slows before the cure";
      }
      Press(c);
      switch (c.effect) {
        case Effect::Damage:
          AimAndTick(90);
          EXPECT_LT(Hp(*dummy), foeHp);
          break;
        case Effect::DamageAndPush:
          AimAndTick(20);
          EXPECT_GT(dummy->gameObject().Position().x, foeX + 0.5f) << "pushed away from the caster";
          EXPECT_LT(Hp(*dummy), foeHp);
          dummy->gameObject().Get<engine::physics::Rigidbody2D>().Teleport({foeX, dummy->gameObject().Position().y});
          // The push's leftover speed would carry the foe off its spot again.
          dummy->gameObject().Get<engine::physics::Rigidbody2D>().SetVelocity({});
          AimAndTick(30);
          break;
        case Effect::Heal:
          AimAndTick(10);
          // With maxHp 100 the cast starts at 50 and must reach 70: a fifth of the maximum is more
          // than the passive gain over these few frames.
          EXPECT_GE(me.groupStats.currentStats.hp, myHp + me.groupStats.entityStats.maxHp * 0.2f) << "more than regeneration";
          break;
        case Effect::DashInvincible: {
          // Checked before any further frame, while the dash still protects.
          EXPECT_GT(me.groupStats.entityStats.invincible, 0);
          AimAndTick(20);
          const float authored = DashDistance(*Slot(c.slot).skillModelData);
          // Guards the comparison: with no dash clip found the distance would be 0, and a hero
          // that never moved would pass.
          ASSERT_GT(authored, 1);
          // The run control takes over within a frame of the dash's end.
          EXPECT_NEAR(hero->Position().x - myX, authored, 0.1f * authored) << "dashed toward the reticle";
          EXPECT_LT(Hp(*dummy), foeHp) << "slashed at the dash's end";
          AimAndTick(Frames(0.5f));
          EXPECT_LE(me.groupStats.entityStats.invincible, 0) << "the frames run out";
          hero->Get<engine::physics::Rigidbody2D>().Teleport(kHome);
          MoveTo(dummy->gameObject(), {foeX, dummy->gameObject().Position().y});
          AimAndTick(30);
          break;
        }
        case Effect::Summon: {
          AimAndTick(10);
          const auto now = Summons();
          EXPECT_EQ(now.size(), summons + 2);
          EXPECT_EQ(std::count_if(now.begin(), now.end(), [&](auto* m) { return m->creator == hero->handle(); }), 2);
          // Read again so that only damage dealt after the summons arrived counts.
          const float before = Hp(*dummy);
          AimAndTick(Frames(4));
          EXPECT_LT(Hp(*dummy), before) << "the summons shoot at the foe";
          break;
        }
        case Effect::AttackSpeedBuff:
          AimAndTick(10);
          EXPECT_NE(hero->Get<game::BuffHandler>().FindBuff("绘音_激昂"), nullptr);
          EXPECT_FLOAT_EQ(me.groupStats.entityStats.attackSpeed, 150);
          break;
        case Effect::Reload:
          AimAndTick(Frames(me.groupStats.entityStats.ammoTime) + 10);
          EXPECT_FLOAT_EQ(me.groupStats.currentStats.ammo, maxAmmo);
          break;
      }
      // Looked up after the effect's own wait, so the buff must outlast it, 90 frames for a plain
      // damage row.
      if (c.foeBuff) {
        EXPECT_NE(dummy->gameObject().Get<game::BuffHandler>().FindBuff(c.foeBuff), nullptr) << c.foeBuff;
      }
      if (c.curedBuff) {
        EXPECT_EQ(hero->Get<game::BuffHandler>().FindBuff(c.curedBuff), nullptr) << c.curedBuff;
        AimAndTick(Frames(1));
        EXPECT_FLOAT_EQ(me.groupStats.entityStats.moveSpeed, statsBeforeDebuff.moveSpeed) << "its slow goes with it";
      }
      if (c.heroBuff) {
        EXPECT_NE(hero->Get<game::BuffHandler>().FindBuff(c.heroBuff), nullptr) << c.heroBuff;
      }
      AimAndTick(30);
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();  // every hook and clip the casts ran
  }
};

constexpr const char* kPrimary = "<Mouse>/leftButton";
constexpr const char* kSecondary = "<Mouse>/rightButton";
constexpr const char* kUtility = "<Keyboard>/shift";
constexpr const char* kSpecial = "<Keyboard>/q";
constexpr const char* kReload = "<Keyboard>/r";

TEST_F(CharacterArena, TessalyShootsChargesASnipeDashesAndBursts) {
  // Fields go by position: 40 holds the snipe until it is full, and the 4 and nullptr in the dash
  // row only fill the places before heroBuff.
  CastEach(CharacterType::Tessaly, {{SkillModelType::Primary, kPrimary, Effect::Damage},
                                    {SkillModelType::Secondary, kSecondary, Effect::Damage, 40, "素羽_破绽"},
                                    {SkillModelType::Utility, kUtility, Effect::DashInvincible, 4, nullptr, "素羽_疾风"},
                                    {SkillModelType::Special, kSpecial, Effect::Damage},
                                    {SkillModelType::ReloadAmmo, kReload, Effect::Reload}});
}

TEST_F(CharacterArena, MirtFiresMissilesThrowsAGrenadeHealsAndSummons) {
  // One id serves both sides: the grenade must leave 米拉娜_星尘 on the foe, while for the heal it is
  // first put on the hero and must be gone afterwards.
  CastEach(CharacterType::Mirt, {{SkillModelType::Primary, kPrimary, Effect::Damage},
                                 {SkillModelType::Secondary, kSecondary, Effect::Damage, 4, "米拉娜_星尘"},
                                 {SkillModelType::Utility, kUtility, Effect::Heal, 4, nullptr, "米拉娜_余韵", "米拉娜_星尘"},
                                 {SkillModelType::Special, kSpecial, Effect::Summon, 4, nullptr, "米拉娜_星灵护佑"},
                                 {SkillModelType::ReloadAmmo, kReload, Effect::Reload}});
}

TEST_F(CharacterArena, PenloScattersDrillsShocksAwayAndRallies) {
  CastEach(CharacterType::Penlo, {{SkillModelType::Primary, kPrimary, Effect::Damage, 4, "绘音_压制"},
                                  {SkillModelType::Secondary, kSecondary, Effect::Damage},
                                  {SkillModelType::Utility, kUtility, Effect::DamageAndPush, 4, "绘音_震慑"},
                                  {SkillModelType::Special, kSpecial, Effect::AttackSpeedBuff},
                                  {SkillModelType::ReloadAmmo, kReload, Effect::Reload}});
}

// While rallied, a kill recharges the shockwave at once: its cooldown is far longer than this.
TEST_F(CharacterArena, PenlosKillWhileRalliedRechargesTheShockwave) {
  Spawn(CharacterType::Penlo);
  const Cast shock{SkillModelType::Utility, kUtility, Effect::DamageAndPush};
  const Cast rally{SkillModelType::Special, kSpecial, Effect::AttackSpeedBuff};
  const Cast shot{SkillModelType::Primary, kPrimary, Effect::Damage};
  // Both are awaited before either is spent: a long wait for the rally after the shockwave could
  // let the shockwave recharge by itself.
  for (const Cast* c : {&shock, &rally}) WaitForStack(*c);
  const engine::Vec2 foeAt = dummy->gameObject().Position().xy();
  Press(shock);
  AimAndTick(20);
  ASSERT_EQ(Slot(SkillModelType::Utility).curStack, 0);
  // Undoes the push, so the foe is back in line with the shot and stays there.
  dummy->gameObject().Get<engine::physics::Rigidbody2D>().SetVelocity({});
  MoveTo(dummy->gameObject(), foeAt);
  Press(rally);
  AimAndTick(30);
  ASSERT_NE(hero->Get<game::BuffHandler>().FindBuff("绘音_激昂"), nullptr);
  // Shows that neither the rally nor the time passed refills the slot, which leaves the kill as
  // the cause further down.
  EXPECT_EQ(Slot(SkillModelType::Utility).curStack, 0) << "no kill yet";
  dummy->groupStats.currentStats.hp = 1;
  WaitForStack(shot);
  Press(shot);
  AimAndTick(30);
  EXPECT_LE(Hp(*dummy), 0) << "the shot kills";
  EXPECT_EQ(Slot(SkillModelType::Utility).curStack, 1);
}

TEST_F(CharacterArena, EachCharacterSpawnsWithItsNameStatsAndFiveSlots) {
  const struct {
    CharacterType type;
    const char* clone;
  } cases[] = {{CharacterType::Tessaly, "Tessaly(Clone)"}, {CharacterType::Mirt, "Mirt(Clone)"},
               {CharacterType::Penlo, "Penlo(Clone)"}};
  for (const auto& c : cases) {
    Spawn(c.type);
    EXPECT_EQ(hero->name(), c.clone);
    // GetPlayers is empty although the hero is alive, so it does not list the local character; a
    // leftover one would show up here.
    EXPECT_TRUE(game::NetworkManager::GetPlayers().empty()) << "the previous character is gone";
    const auto& handler = hero->Get<game::SkillModelHandler>();
    // Asserted, because the loop below indexes exactly five slots.
    ASSERT_EQ(handler.skillModelInfos.size(), 5u) << c.clone << ": every listed skill exists";
    const SkillModelType order[] = {SkillModelType::Primary, SkillModelType::Secondary, SkillModelType::Utility,
                                    SkillModelType::Special, SkillModelType::ReloadAmmo};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(handler.skillModelInfos[i].skillModelData->skillModelType, order[i]);
    // The next Spawn makes its own dummy; this one is switched off so that two do not stand in the
    // same place.
    dummy->gameObject().SetActive(false);
  }
}

}  // namespace
