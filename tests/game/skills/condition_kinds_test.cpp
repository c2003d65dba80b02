// The condition kinds as the game registers them: each clip on a skill timeline (a failed clip
// stops the clips after it) and each module in a skill's `conditions` list.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/physics/box_collider_2d.h"
#include "game/combat/buff_data.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/player_rotate_gun.h"
#include "engine/input/input_service.h"
#include "game/run/coeff_manager.h"
#include "game/skills/skill_cast.h"
#include "tests/game/skills/skill_game.h"

namespace {

using Json = nlohmann::ordered_json;
using skill_test::AddSkill;
using skill_test::SkillTimeline;

// Puts one condition through both of its forms. Module() writes it into a skill's `conditions`
// list and asks TestSkillConditions for the verdict; Clip() sets it on a timeline ahead of a
// Record clip and looks for the line the Record leaves. The caster stands at (100, 50), and the
// positions in the tests are chosen by their distance from there.
struct Conditions : skill_test::SkillGame {
  engine::GameObject* caster = nullptr;
  // Counted up by both forms, so no two skills they register in one test share an id.
  int skills = 0;

  void SetUp() override {
    SkillGame::SetUp();
    caster = &Caster("Caster");
    caster->SetPosition({100, 50, 0});
  }

  /// An entity that has started, with a box for the entity queries.
  engine::GameObject& AddEntity(const std::string& name, engine::Vec3 at, float combatTimer = 0, float attack = 0) {
    engine::GameObject& o = world->CreateObject(name);
    o.SetPosition(at);
    o.SetTag("Entity");
    o.AddComponent<engine::physics::BoxCollider2D>();
    auto& e = o.AddComponent<game::Entity>();
    e.groupStats.baseStats.maxHp = 100;
    e.groupStats.baseStats.attack = attack;
    world->Tick();
    // Written after the tick, so that the entity's first update cannot change the value a test
    // asks for. The base stats go in before it, so the entity starts with them.
    e.combatTimer = combatTimer;
    return o;
  }

  void AddBuff(engine::GameObject& o, const std::string& id, int stacks, std::vector<std::string> tags = {}) {
    auto data = std::make_shared<game::BuffData>();
    data->id = id;
    data->buffName = id;
    // A high cap and no expiry keep the stack count exactly as given, even over the ticks that
    // Clip() runs.
    data->maxStack = 99;
    data->isForever = true;
    data->tags = std::move(tags);
    auto* buffs = o.TryGet<game::BuffHandler>();
    // A handler is added only where there is none: the caster starts as a plain object, while
    // other holders may already have one.
    if (!buffs) buffs = &o.AddComponent<game::BuffHandler>();
    // The holder is both the creator and the target of its own buff.
    game::BuffInfo info(data, o.handle(), o.handle());
    info.curStack = stacks;
    buffs->AddBuff(info);
  }

  // Keeps the order of the names, which matters to conditions that judge the first target only.
  // Every name must already belong to an object in the world, because the result of Find is used
  // directly.
  game::SkillTargets Targets(const std::vector<std::string>& names) const {
    game::SkillTargets out;
    for (const auto& n : names) out.push_back(world->Find(n)->handle());
    return out;
  }

  /// The module form's verdict for the caster with that target list.
  bool Module(const Json& condition, const game::SkillTargets& targets, const game::DamageInfo* hit = nullptr) {
    Json skill = {{"id", "module" + std::to_string(++skills)}, {"conditions", Json::array({condition})}};
    auto record = AddSkill(*world, skill);
    game::TimeLineModel context;
    context.creator = caster->handle();
    context.target = targets;
    // Without a hit the context's damage info stays empty, which is how a skill cast without a hit
    // looks to a condition.
    if (hit) context.damageInfo = *hit;
    return game::TestSkillConditions(*record, context);
  }

  /// Whether the clip form lets the clip after it play.
  /// `atCast` looks at the world right after the cast, before the timeline plays on.
  bool Clip(const Json& condition, const game::SkillTargets& targets, const game::DamageInfo* hit = nullptr,
            const std::function<void()>& atCast = {}) {
    // The same JSON serves both forms: a module names its kind under `type`, a clip under `kind`.
    // The clip runs from 0 to 0.05 and the Record starts at 0.1, so the verdict falls before the
    // Record's turn.
    Json clip = condition;
    clip["kind"] = clip["type"];
    clip.erase("type");
    clip["start"] = 0;
    clip["duration"] = 0.05;
    const std::string id = "clip" + std::to_string(++skills);
    auto record = AddSkill(*world, Json::parse(R"({"id": ")" + id + R"(", "timeLine": )" +
                                               SkillTimeline("[" + clip.dump() + R"(,
        {"kind": "Record", "start": 0.1, "duration": 0.05, "name": "after"}])", 0.2) + "}"));
    // Lines from an earlier Clip() call in the same test would otherwise count as a pass for this
    // one.
    Lines(*caster).clear();
    game::DamageInfo fired = hit ? *hit : game::DamageInfo(caster->handle(), {});
    // The caster is the creator even when a test hands in its own hit, since the line searched for
    // below carries the caster's name.
    fired.creator = caster->handle();
    record->Apply(targets, nullptr, &fired);
    if (atCast) atCast();
    // Has to carry the timeline past 0.1, or the Record could not have played and every condition
    // would seem to fail.
    world->Tick(15);
    return std::find(Lines(*caster).begin(), Lines(*caster).end(), "after Caster") != Lines(*caster).end();
  }
};

// The rows share one world and run in order, and nothing is reset between them. A row's setup
// therefore holds for the rows after it: once isBossKill is set, the reversed IsBossKill row
// passes because of it, and the player moved beside the caster stays there. Moving a row past one
// with a setup can change its expected result.
TEST_F(Conditions, EachConditionCombinesItsTargetsAsItsFormRequires) {
  // A combat timer of 5 lies above the 3 that the Combat rows ask for, and Busy's 0 lies below.
  // Calm is also 1 unit from the caster and Busy 30, one on each side of the radius of 5.
  AddEntity("Calm", {101, 50, 0}, 5);
  AddEntity("Busy", {130, 50, 0}, 0);
  // Has no Entity and no buffs, so it shows what a condition makes of a target it can read nothing
  // from: Combat fails in both forms, while a reversed HasBulletTag passes.
  world->CreateObject("Bare").SetPosition({102, 50, 0});
  // The tag is listed twice on a buff with three stacks. The tag rows expect a minIndex of 2 to be
  // met and 3 to be missed, so tags are counted by their entries and not by stacks.
  AddBuff(*world->Find("Calm"), "燃烧", 3, {"火", "火"});
  game::CoeffManager& run = *game::CoeffManager::instance();
  // The two verdicts differ where a target list is combined. For Combat the module passes when one
  // target does, so {Busy, Calm} holds and an empty list fails; the clip needs all of them, so
  // {Busy, Calm} fails and an empty list holds. HasBuff goes by the first target in both forms:
  // {Calm, Busy} passes and {Busy, Calm} does not. Radius fails on an empty list in both.
  const struct Row {
    const char* condition;
    std::vector<std::string> targets;
    bool module;
    bool clip;
    std::function<void()> setup;
  } rows[] = {
      {R"({"type": "Combat", "combatTime": 3})", {}, false, true},
      {R"({"type": "Combat", "combatTime": 3})", {"Calm"}, true, true},
      {R"({"type": "Combat", "combatTime": 3})", {"Busy", "Calm"}, true, false},
      {R"({"type": "Combat", "combatTime": 3})", {"Bare"}, false, false},
      {R"({"type": "Combat", "combatTime": 3, "skillConditionType": "None"})", {"Busy"}, false, true},
      {R"({"type": "HasBuff", "buffID": "燃烧", "isExist": true, "minStack": 3})", {"Calm", "Busy"}, true, true},
      {R"({"type": "HasBuff", "buffID": "燃烧", "isExist": true, "minStack": 3})", {"Busy", "Calm"}, false, false},
      {R"({"type": "HasBuff", "buffID": "燃烧", "isExist": true, "minStack": 4})", {"Calm"}, false, false},
      {R"({"type": "HasBuff", "buffID": "燃烧"})", {"Calm"}, false, false},
      {R"({"type": "HasBuffTag", "tag": "火", "minIndex": 2})", {"Calm", "Busy"}, true, true},
      {R"({"type": "HasBuffTagTag", "tag": "火", "minIndex": 3})", {"Calm"}, false, false},
      {R"({"type": "HasBuffTag", "tag": "火", "minIndex": 0})", {}, false, true},
      {R"({"type": "HasBulletTag", "tag": "火箭"})", {"Calm"}, false, false},
      {R"({"type": "HasBulletTag", "tag": "火箭", "isReverse": true})", {"Bare"}, true, true},
      {R"({"type": "IsValueGreaterValue", "valueA": "{entity.curhp}", "valueB": "50"})", {"Calm"}, true, true},
      {R"({"type": "IsValueGreaterValue", "valueA": "{entity.curhp}", "valueB": "100", "isReverse": true})",
       {"Calm"}, true, true},
      {R"({"type": "IsValueGreaterValue", "valueA": "{entity.curhp}", "valueB": "50"})", {"Bare"}, false, false},
      {R"({"type": "Chance", "expression": "-1"})", {"Calm", "Busy", "Bare"}, false, false},
      {R"({"type": "Chance", "expression": "100", "isProc": false})", {"Calm", "Busy"}, true, true},
      {R"({"type": "Radius", "radius": 5})", {}, false, false},
      {R"({"type": "Radius", "radius": 5})", {"Calm", "Busy"}, true, false},
      {R"({"type": "Radius", "radius": 5, "isReverse": true})", {"Busy"}, true, true},
      {R"({"type": "RadiusNearPlayer", "RadiusNearPlayer": 5})", {}, false, false},
      {R"({"type": "RadiusNearPlayer", "RadiusNearPlayer": 5})", {}, true, true,
       [&] { game::NetworkManager::GetMinePlayer()->SetPosition({103, 50, 0}); }},
      {R"({"type": "Extend", "extendType": "Swarming"})", {}, false, false},
      {R"({"type": "Extend", "extendType": "Swarming", "isReverse": true})", {}, true, true},
      {R"({"type": "Extend", "extendType": "Demon"})", {}, true, true, [&] { run.extendDemon = true; }},
      {R"({"type": "IsBossKill"})", {}, true, true},
      {R"({"type": "IsBossKill"})", {}, false, false, [&] { run.isBossKill = true; }},
      {R"({"type": "IsBossKill", "isReverse": true})", {}, true, true},
      {R"({"type": "IsMultiplayer"})", {}, false, false},
      {R"({"type": "IsMultiplayer", "isReverse": true})", {}, true, true},
      {R"({"type": "MapStage", "minStage": 2, "maxStage": 2})", {}, false, false},
      {R"({"type": "MapStage", "minStage": 2, "maxStage": 2})", {}, true, true,
       [] { game::CoeffManager::statics().StagesCompleted = 2; }},
      {R"({"type": "MapStage", "minStage": 2, "maxStage": 2, "isReverse": true})", {}, false, false},
  };
  for (const Row& row : rows) {
    if (row.setup) row.setup();
    Json condition = Json::parse(row.condition);
    // Points the condition at the list handed in. Left out, HasBuff and HasStatueBuff look at the
    // caster, which the two tests after this one rely on.
    condition["skillTargetType"] = "Target";
    const game::SkillTargets targets = Targets(row.targets);
    EXPECT_EQ(Module(condition, targets), row.module) << "module " << row.condition << " on " << row.targets.size();
    EXPECT_EQ(Clip(condition, targets), row.clip) << "clip " << row.condition << " on " << row.targets.size();
  }
}

TEST_F(Conditions, HasBuffLogsTheStacksItFinds) {
  AddBuff(*caster, "燃烧", 3);
  std::vector<std::string> logs;
  world->log().AddListener([&](std::string_view m, engine::LogType, std::string_view) { logs.emplace_back(m); });
  // With isExist left out, the clip fails on a caster that has the buff. The count is logged all
  // the same, so the line must be there although the clip after it never plays.
  EXPECT_FALSE(Clip(Json::parse(R"({"type": "HasBuff", "buffID": "燃烧"})"), {}));
  EXPECT_NE(std::find(logs.begin(), logs.end(), "燃烧层数:3"), logs.end());
}

// With one player the 4 stacks meet a minStack of 4. With two the need grows by half, 4 * 1.5 = 6,
// so the same 4 stacks fall short until they are raised to 6.
TEST_F(Conditions, StatueStacksGrowByHalfPerFurtherPlayer) {
  AddBuff(*caster, "雕像", 4);
  const Json condition = Json::parse(R"({"type": "HasStatueBuff", "buffID": "雕像", "isExist": true, "minStack": 4})");
  EXPECT_TRUE(Module(condition, {}));
  EXPECT_TRUE(Clip(condition, {}));
  game::CoeffManager::statics().PlayerCount = 2;
  EXPECT_FALSE(Module(condition, {}));
  EXPECT_FALSE(Clip(condition, {}));
  // FindBuff hands back the caster's own record, so the new count is what the next check reads.
  caster->Get<game::BuffHandler>().FindBuff("雕像")->curStack = 6;
  EXPECT_TRUE(Module(condition, {}));
}

// Chance rolls the World's general source in [0, 100]; the hit's proc coefficient scales it,
// and a skill fired without a hit keeps the plain chance.
TEST_F(Conditions, ChanceRollsAgainstTheScaledPercentage) {
  const Json condition = Json::parse(R"({"type": "Chance", "expression": "30"})");
  game::DamageInfo hit(caster->handle(), {});
  // Half a coefficient turns the 30 percent into 15, the bound used for the checks with a hit
  // below.
  hit.procCoefficient = 0.5f;
  for (int i = 0; i < 20; ++i) {
    // A copy of the world's generator: drawing from it tells the roll the condition is about to
    // make without using it up. This holds only while the condition draws once, over the same
    // range, and nothing else draws in between.
    engine::Random next = world->random();
    const float roll = next.Range(0.0f, 100.0f);
    EXPECT_EQ(Module(condition, {}, &hit), roll <= 15) << roll;
    // Copied afresh, because the check above has moved the world's generator on by one roll.
    next = world->random();
    const float plain = next.Range(0.0f, 100.0f);
    EXPECT_EQ(Module(condition, {}), plain <= 30) << plain;
  }
}

// In the module form each setting given has to hold; in the clip form one is enough. A Magic hit
// of 30 against a damageValue of 40 therefore fails as a module, but passes as a clip on its cause
// alone.
TEST_F(Conditions, DamageCauseReadsTheHitThatFiredTheSkill) {
  caster->AddComponent<game::Entity>().groupStats.baseStats.attack = 10;
  world->Tick();
  AddEntity("Foe", {101, 50, 0}, 0, 20);
  game::DamageInfo magic(caster->handle(), {});
  magic.damageCause = game::DamageCause::Magic;
  // 30 is three times the caster's attack of 10 but only one and a half times Foe's 20. The rows
  // with a damageMultiple of 2 expect the clip to pass and the module to fail; a multiple of 4
  // would need 40 even against the caster, and fails in both.
  magic.damage = 30;
  const struct {
    const char* condition;
    bool module;
    bool clip;
  } rows[] = {
      {R"({"type": "DamageCause", "damageCause": "Magic"})", true, true},
      {R"({"type": "DamageCause", "damageCause": "Entity"})", false, false},
      {R"({"type": "DamageCause", "damageCause": "Entity", "damageMultiple": 2})", false, true},
      {R"({"type": "DamageCause", "damageCause": "Magic", "damageMultiple": 2})", false, true},
      {R"({"type": "DamageCause", "damageCause": "Magic", "damageValue": 40})", false, true},
      {R"({"type": "DamageCause", "damageCause": "None", "damageMultiple": 4})", false, false},
  };
  for (const auto& row : rows) {
    Json condition = Json::parse(row.condition);
    condition["skillTargetType"] = "Target";
    EXPECT_EQ(Module(condition, Targets({"Foe"}), &magic), row.module) << row.condition;
    EXPECT_EQ(Clip(condition, Targets({"Foe"}), &magic), row.clip) << row.condition;
  }
  EXPECT_FALSE(Module(Json::parse(R"({"type": "DamageCause", "damageCause": "Magic"})"), {}))
      << "a skill cast without a hit has no cause";
}

// The condition also has a result: it writes the entity it finds into the context's track list,
// where later steps of the skill can aim at it. Near is 4 units away and Far 8, both within the
// distance of 10, and only the nearer one may end up in the list.
TEST_F(Conditions, NearEntityTargetMakesTheNearestOfTheFactionTheTrackTarget) {
  AddEntity("Near", {104, 50, 0}).Get<game::Entity>().factionsType = game::FactionsType::Hostile;
  AddEntity("Far", {108, 50, 0}).Get<game::Entity>().factionsType = game::FactionsType::Hostile;
  // The closest of the three at 1 unit, but not made Hostile, so distance alone must not select
  // it.
  AddEntity("Friend", {101, 50, 0});
  auto skill = AddSkill(*world, Json::parse(R"({"id": "near",
      "conditions": [{"type": "NearEntityTarget", "factionsType": "Hostile", "distance": 10}]})"));
  game::TimeLineModel context;
  context.creator = caster->handle();
  EXPECT_TRUE(game::TestSkillConditions(*skill, context));
  EXPECT_EQ(skill_test::Names(context.trackTarget), "Near");

  // Here the search starts from the track list instead of the caster. A new context has nothing in
  // that list, so the condition fails and leaves it empty.
  auto track = AddSkill(*world, Json::parse(R"({"id": "track",
      "conditions": [{"type": "NearEntityTargetCondition", "skillTargetType": "Track", "distance": 10}]})"));
  game::TimeLineModel empty;
  empty.creator = caster->handle();
  EXPECT_FALSE(game::TestSkillConditions(*track, empty)) << "no origin in an empty track list";
  EXPECT_TRUE(empty.trackTarget.empty());

  // The refusal comes while the skill is being read, before there is anything to cast.
  EXPECT_THROW(AddSkill(*world, Json::parse(R"({"id": "onTrack", "timeLine": )" +
                                            SkillTimeline(R"([{"kind": "NearEntityTarget", "start": 0}])") + "}")),
               std::exception)
      << "the skill track refuses the clip";
}

// A wall on the ground layer between the caster and one target, in the game's physics.
TEST_F(Conditions, LineObstacleCastsAgainstTheNamedLayers) {
  // The wall spans x 102.75 to 103.25 and y 48.5 to 52.5, so the level line from the caster to
  // Behind at x 106 crosses it, while the vertical line to Above at y 56 does not.
  engine::GameObject& wall = world->CreateObject("Wall");
  wall.SetPosition({103, 50.5f, 0});
  wall.SetLayer(world->layers().NameToLayer("Ground"));
  wall.AddComponent<engine::physics::BoxCollider2D>().SetSize({0.5f, 4});
  AddEntity("Behind", {106, 50, 0});
  AddEntity("Above", {100, 56, 0});
  // One clear line is enough for the module, whereas the clip needs each of them clear. An offset
  // of 4 starts the line at x 104, past the wall; the last row expects that to free the module's
  // line and not the clip's.
  const struct {
    const char* condition;
    std::vector<std::string> targets;
    bool module;
    bool clip;
  } rows[] = {
      {R"({"type": "LineObstacle", "groundLayer": ["Ground"]})", {"Behind"}, false, false},
      {R"({"type": "LineObstacle", "groundLayer": ["Ground"]})", {"Behind", "Above"}, true, false},
      {R"({"type": "LineObstacle", "groundLayer": ["Ground"]})", {}, false, true},
      {R"({"type": "LineObstacle", "groundLayer": ["Platform"]})", {"Behind"}, true, true},
      {R"({"type": "LineObstacle", "groundLayer": ["Ground"], "offset": [4, 0, 0]})", {"Behind"}, true,
       false},
  };
  for (const auto& row : rows) {
    Json condition = Json::parse(row.condition);
    condition["skillTargetType"] = "Target";
    EXPECT_EQ(Module(condition, Targets(row.targets)), row.module) << row.condition;
    EXPECT_EQ(Clip(condition, Targets(row.targets)), row.clip) << row.condition;
  }
}

// The shipped character: a short magazine reloads in both forms, and only the clip empties it;
// the module spends only when every condition of the cast held.
TEST_F(Conditions, AmmoSpendsOrReloadsThePlayersGun) {
  engine::GameObject& hero = *game::NetworkManager::GetMinePlayer();
  auto& gun = hero.Get<game::PlayerRotateGun>();
  // A reference into the live stats, so the rows can set the magazine directly and read back what
  // the condition did to it.
  float& ammo = hero.Get<game::Entity>().groupStats.currentStats.ammo;
  const game::SkillTargets heroOnly{hero.handle()};
  const Json ammoCondition = Json::parse(R"({"type": "Ammo", "skillTargetType": "Target", "hasAmmo": 1, "takeAmmo": 1})");
  // Half a round is less than the 1 asked for, so the check fails and a reload starts; the module
  // leaves the 0.5 and the clip drops it to 0. With 3 rounds the check holds and takes one,
  // leaving 2 and no reload.
  const struct {
    float before;
    bool clip;
    bool held;
    float after;
    bool reloads;
  } rows[] = {
      {0.5f, false, false, 0.5f, true}, {0.5f, true, false, 0, true}, {3, false, true, 2, false}, {3, true, true, 2, false},
  };
  for (const auto& row : rows) {
    // Put below zero before each row, so a positive timer afterwards can only come from a reload
    // this row began.
    gun.reloadAmmoTimer = -1;
    ammo = row.before;
    // Clip() runs it right after the cast, because the ticks that follow for the Record could move
    // both the timer and the magazine.
    const auto check = [&] {
      EXPECT_FLOAT_EQ(ammo, row.after) << row.before << (row.clip ? " clip" : " module");
      EXPECT_EQ(gun.reloadAmmoTimer > 0, row.reloads) << row.before << (row.clip ? " clip" : " module");
    };
    if (row.clip) {
      EXPECT_EQ(Clip(ammoCondition, heroOnly, nullptr, check), row.held);
    } else {
      EXPECT_EQ(Module(ammoCondition, heroOnly), row.held);
      check();
    }
  }

  ammo = 3;
  // Ammo comes first and would hold with 3 rounds, but the Check after it refuses. The round must
  // still be there, so spending has to wait until the whole list has passed.
  auto refused = AddSkill(*world, Json::parse(R"({"id": "refused", "conditions": [
      {"type": "Ammo", "skillTargetType": "Target", "hasAmmo": 1, "takeAmmo": 1}, {"type": "Check", "pass": false}]})"));
  game::TimeLineModel context;
  context.creator = caster->handle();
  context.target = heroOnly;
  EXPECT_FALSE(game::TestSkillConditions(*refused, context));
  EXPECT_FLOAT_EQ(ammo, 3) << "a refused cast spends nothing";
  // The caster has no gun. The module needs a player among its targets and fails; the clip finds
  // nobody to object and lets the timeline go on.
  EXPECT_FALSE(Module(ammoCondition, {caster->handle()})) << "no player among the targets";
  EXPECT_TRUE(Clip(ammoCondition, {caster->handle()}));
}

// The shipped character's gun: a shot spends a round, the reload key reloads.
TEST_F(Conditions, TheHerosShotSpendsARoundAndTheReloadKeyReloads) {
  engine::GameObject& hero = *game::NetworkManager::GetMinePlayer();
  auto& gun = hero.Get<game::PlayerRotateGun>();
  float& ammo = hero.Get<game::Entity>().groupStats.currentStats.ammo;
  auto& devices = world->FindService<engine::input::InputService>()->devices();
  world->Tick();  // the character starts with a full magazine
  gun.reloadAmmoTimer = -1;
  ammo = 5;
  devices.Inject("<Mouse>/leftButton", 1);
  world->Tick(4);  // the next poll
  // Released before the longer wait below, so that the held button cannot fire a second round.
  devices.Inject("<Mouse>/leftButton", 0);
  EXPECT_FLOAT_EQ(ammo, 4);
  world->Tick(20);  // past the shot's lock-out
  devices.Inject("<Keyboard>/r", 1);
  world->Tick(4);
  EXPECT_GT(gun.reloadAmmoTimer, 0);
  EXPECT_FLOAT_EQ(ammo, 4) << "the reload skill is refused; its reload fills the magazine when it ends";
  // Looks at the skill data loaded with the game and not at the gun: this skill must have kept
  // exactly one condition.
  EXPECT_EQ(game::SkillManager::GetSkillModelData("测试雕像技能")->conditions.size(), 1u);
}

}  // namespace
