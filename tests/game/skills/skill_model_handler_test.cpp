/*
 * Exercises the component that holds a caster's skills: how it spends and recharges stacks, polls
 * and casts slots, locks out further casts, and ends or pools the timelines that casts start. Most
 * tests register records made from JSON text, give a caster a list of ids and step the world once
 * so that the handler builds its infos. They then cast by slot or fire a skill as an action, and
 * read the lines left by Record modules, the handler's fields or the running timelines. Steps last
 * 0.02 s, and many tests set the cast timer to 100 so that the handler's own poll stays out of the
 * way.
 */
#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "tests/game/skills/skill_game.h"

namespace {

using game::SkillModelHandler;
using game::SkillModelType;
using skill_test::AddSkill;
using skill_test::SkillGame;
using skill_test::SkillTimeline;
using Strings = std::vector<std::string>;
using Json = nlohmann::ordered_json;

// Sets the maximum health before Initialize and returns the same entity, so that a caller can go
// on setting fields on it.
game::Entity& Alive(game::Entity& e) {
  e.groupStats.baseStats.maxHp = 100;
  e.Initialize({0, 0, 0});
  return e;
}

// Builds a record whose one Record module bears the skill's own id, so a cast of "locks" by Caster
// leaves the line "locks Caster". The extra fields are raw JSON members without a leading comma,
// because the comma is added here.
std::string Skill(const std::string& id, const std::string& slot, const std::string& more = "") {
  return R"({"id": ")" + id + R"(", "skillModelType": ")" + slot + R"(", "skills": [{"type": "Record", "name": ")" + id +
         R"("}])" + (more.empty() ? "" : ", " + more) + "}";
}

TEST(SkillModelHandlerRules, PollIntervalsRechargeRatesAndStackCeilings) {
  const auto stats = [](float attackSpeed, float secondary = 0, float utility = 0, float special = 0) {
    game::EntityStats s;
    s.attackSpeed = attackSpeed;
    s.secondaryCooldownReduction = secondary;
    s.utilityCooldownReduction = utility;
    s.specialCooldownReduction = special;
    return s;
  };
  // The interval is 0.5 s divided by the largest of the speed factors: attack speed 120 gives 1.2,
  // special 60 gives 1.6, and 0.5 / 1.6 is used. It stays within bounds at both ends: speed 300
  // gives 0.25 s and not 0.167 s, and speed 50 stays at 0.5 s.
  const struct {
    game::EntityStats stats;
    float interval;
  } polls[] = {{stats(100), 0.5f}, {stats(150), 0.5f / 1.5f}, {stats(300), 0.25f}, {stats(100, 0, 50), 0.5f / 1.5f},
               {stats(120, 0, 0, 60), 0.5f / 1.6f}, {stats(50), 0.5f}};
  for (const auto& p : polls)
    EXPECT_NEAR(SkillModelHandler::PollInterval(&p.stats), p.interval, 1e-5) << p.stats.attackSpeed;
  EXPECT_FLOAT_EQ(SkillModelHandler::PollInterval(nullptr), 0.5f);

  const game::EntityStats s = stats(150, 20, 40, 60);
  // Attack speed is a percentage of normal, so 150 gives 1.5, while a cooldown reduction is added
  // to 100 percent, so 20 gives 1.2. The reload ignores stats, and None does not recharge at all.
  const struct {
    SkillModelType slot;
    float rate;
  } rates[] = {{SkillModelType::Primary, 1.5f}, {SkillModelType::Secondary, 1.2f}, {SkillModelType::Utility, 1.4f},
               {SkillModelType::Special, 1.6f}, {SkillModelType::ReloadAmmo, 1},    {SkillModelType::None, 0}};
  for (const auto& r : rates) EXPECT_FLOAT_EQ(SkillModelHandler::RechargeRate(r.slot, &s), r.rate) << int(r.slot);
  EXPECT_FLOAT_EQ(SkillModelHandler::RechargeRate(SkillModelType::Primary, nullptr), 1);

  // A started stack counts as a whole one, so 1.1 gives 2 and 3.2 gives 4, but a tiny rest such as
  // 0.05 gives 0 and not 1.
  const struct {
    float stat;
    int stacks;
  } ceilings[] = {{1.1f, 2}, {1.0f, 1}, {0.05f, 0}, {0, 0}, {3.2f, 4}};
  for (const auto& c : ceilings) EXPECT_EQ(SkillModelHandler::MaxStackOf(c.stat), c.stacks) << c.stat;
}

// A skill fired as an action, by its recharge time, whether the caster already holds an info
// of it (with how many stacks) and whether the caster's noCallback is set.
TEST_F(SkillGame, ApplyFiresBySkillStackAndNoCallback) {
  // Without a recharge time a skill fires freely: no info is made, and one already held keeps its
  // stack. With a recharge time of 2 and no info held, the first call makes the info and leaves it
  // at stack 0 with the timer at 2. A set noCallback stops both kinds and leaves a held info
  // untouched.
  const struct {
    float cooldown;
    int heldStack;  // -1: no info held
    bool noCallback;
    bool fired;
    std::size_t infos;
    int stack;  // of the info held afterwards
    float timer;
  } cases[] = {
      {0, -1, false, true, 0, 0, 0},  {0, 1, false, true, 1, 1, 0},  {2, -1, false, true, 1, 0, 2},
      {2, 0, false, false, 1, 0, 0},  {2, 1, false, true, 1, 0, 2},  {2, 1, true, false, 1, 1, 0},
      {0, -1, true, false, 0, 0, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string id = "apply" + std::to_string(i);
    auto skill = AddSkill(*world, Json::parse(Skill(id, "Secondary", "\"cooldown\": " + std::to_string(c.cooldown))));
    auto& caster = Caster("Caster" + std::to_string(i));
    caster.AddComponent<game::Entity>().groupStats.entityStats.noCallback = c.noCallback ? 1 : 0;
    auto& handler = caster.Get<SkillModelHandler>();
    if (c.heldStack >= 0) handler.skillModelInfos.emplace_back(skill, caster.handle()).curStack = c.heldStack;
    // The world is not stepped between the three calls, so nothing recharges: a skill with a
    // recharge time gets through once, one without gets through three times.
    for (int call = 0; call < 3; ++call) Fire(*skill, caster);
    const std::size_t calls = c.fired ? (c.cooldown > 0 ? 1 : 3) : 0;
    EXPECT_EQ(Lines(caster).size(), calls) << i;
    ASSERT_EQ(handler.skillModelInfos.size(), c.infos) << i;
    if (c.infos) {
      EXPECT_EQ(handler.skillModelInfos[0].curStack, c.stack) << i;
      EXPECT_FLOAT_EQ(handler.skillModelInfos[0].cooldownTimer, c.timer) << i;
    }
  }
  auto skill = AddSkill(*world, Json::parse(Skill("both", "None")));
  auto& byBuff = Caster("ByBuff");
  auto& byHit = Caster("ByHit");
  // The buff and the hit name different casters and are passed to the same Apply, so the lines
  // show which of the two is used.
  game::BuffInfo buff(nullptr, byBuff.handle(), byBuff.handle());
  game::DamageInfo hit(byHit.handle(), {});
  skill->Apply({}, &buff, &hit);
  EXPECT_EQ(Lines(byBuff), (Strings{"both ByBuff"})) << "the buff's creator casts";
  EXPECT_TRUE(Lines(byHit).empty());
  auto& bare = world->CreateObject("Bare");
  // The recorder is there so that a cast would leave a line; the missing handler is then the
  // reason for the empty list.
  bare.AddComponent<skill_test::Recorder>();
  Fire(*skill, bare);
  EXPECT_TRUE(Lines(bare).empty()) << "a caster without a handler fires nothing";
}

TEST_F(SkillGame, ASlotCastWalksItsReadyInfosInOrder) {
  // The infos follow the order of skillList, so the indices used below are 0 refused, 1 locks, 2
  // also, 3 charged and 4 after. The failing condition still writes "test no", which shows that
  // the walk reached this skill and went on past it.
  AddSkill(*world, Json::parse(Skill("refused", "Secondary", R"("conditions": [{"type": "Check", "name": "no", "pass": false}])")));
  AddSkill(*world, Json::parse(Skill("locks", "Secondary", R"("continuous": 0.5)")));
  AddSkill(*world, Json::parse(Skill("also", "Secondary")));
  AddSkill(*world, Json::parse(Skill("charged", "Utility", R"("tags": ["蓄力技能"])")));
  AddSkill(*world, Json::parse(Skill("after", "Utility")));
  auto hooked = AddSkill(*world, Json::parse(Skill("hooked", "None")));
  auto& caster = Caster("Caster");
  auto& handler = caster.Get<SkillModelHandler>();
  handler.skillList = {"refused", "locks", "also", "charged", "after", "missing"};
  handler.castTimer = 100;  // no poll of its own
  // A buff on the caster whose OnSkill runs "hooked", so the line "hooked Caster" marks each cast
  // that triggers the hooks.
  auto onSkill = std::make_shared<game::BuffData>();
  onSkill->id = "施法";
  onSkill->duration = "100";
  onSkill->OnSkill = {hooked};
  caster.AddComponent<game::BuffHandler>().AddBuff(game::BuffInfo(onSkill, caster.handle(), caster.handle()));
  // The infos do not exist until the handler has run a step, and the casts below need them.
  world->Tick();
  ASSERT_EQ(handler.skillModelInfos.size(), 5u) << "an id the registry lacks gives no info";

  // "locks" sets a lock-out of 0.5 s, but "also" is still cast because the lock-out was checked
  // before the walk began. "also" then writes its own lock-out of 0 over it.
  handler.CastSkillModel(SkillModelType::Secondary);
  EXPECT_EQ(Lines(caster), (Strings{"test no", "locks Caster", "hooked Caster", "also Caster", "hooked Caster"}))
      << "the lock-out is tested once per call; each cast runs the caster's skill hooks";
  EXPECT_EQ(handler.skillModelInfos[0].curStack, 1) << "a refused cast costs nothing";
  EXPECT_EQ(handler.skillModelInfos[1].curStack, 0);
  EXPECT_FLOAT_EQ(handler.continuousTimer, 0);  // "also" has no lock-out and was cast last

  handler.skillModelInfos[1].curStack = handler.skillModelInfos[2].curStack = 1;
  handler.continuousTimer = 0.5f;
  Lines(caster).clear();
  handler.CastSkillModel(SkillModelType::Utility);
  EXPECT_TRUE(Lines(caster).empty()) << "locked out";
  // 26 steps are 0.52 s, just past the lock-out of 0.5 s set above.
  world->Tick(26);
  // "after" is ready in the same slot but is not reached, because the walk stops at the charged
  // skill.
  handler.CastSkillModel(SkillModelType::Utility);
  EXPECT_EQ(Lines(caster), (Strings{"charged Caster"})) << "a charged skill ends the call, without hooks";
}

TEST_F(SkillGame, AnEnabledCasterSizesTheTimelinePoolForTheCastsItCanHaveInPlay) {
  const auto timed = [](double seconds, const char* lock) {
    return std::string(R"("continuous": )") + lock + R"(, "timeLine": )" + SkillTimeline("[]", seconds);
  };
  // The longest timeline (0.7 s) over the shortest lock-out (0.15 s): five plays at once at most.
  AddSkill(*world, Json::parse(Skill("long", "Secondary", timed(0.7, "0.5"))));
  // 0.7 / 0.15 is about 4.67, which rounds up to 5. The two values come from different skills, so
  // the size is an upper bound and not what one skill can reach.
  AddSkill(*world, Json::parse(Skill("quick", "Primary", timed(0.3, "0.15"))));
  // Its 3 s timeline and zero lock-out must stay out of the sum: with 3 s as the longest, the
  // result would be 20 and not 5.
  AddSkill(*world, Json::parse(Skill("hooked", "None", timed(3, "0"))));  // fired by hooks, not by a slot
  // Counts inactive models as well, so those made ahead and waiting in the pool are included.
  const auto made = [&] { return world->FindObjectsOfType<game::TimeLineModel>(true).size(); };
  const auto caster = [&](const std::string& name) -> SkillModelHandler& {
    auto& o = world->CreateObject(name);
    // The object is inactive while its skill list is filled in, because the pool is sized when the
    // handler is enabled and the ids must be there by then.
    o.SetActive(false);
    auto& handler = o.AddComponent<SkillModelHandler>();
    handler.skillList = {"long", "quick", "hooked"};
    handler.castTimer = 100;  // no poll of its own
    o.SetActive(true);
    return handler;
  };
  const std::size_t before = made();
  SkillModelHandler& first = caster("First");
  EXPECT_EQ(first.TimeLinesAtOnce(), 5u);
  EXPECT_EQ(made(), before + 5);
  first.gameObject().SetActive(false);
  first.gameObject().SetActive(true);
  EXPECT_EQ(made(), before + 5) << "enabled again, it holds what it held";
  // The pool grows by a second five: each caster reserves its own share and does not count on the
  // first one's.
  caster("Second");
  EXPECT_EQ(made(), before + 10);

  world->Tick();
  std::size_t inPlay = 0;
  // A new slot cast ends a running Primary, so the overlap comes from the longer Secondary.
  for (int i = 0; i < 60; ++i) {
    // Called on every step, but the lock-out of 0.5 s turns most calls away. A 0.7 s timeline is
    // therefore still running for about 0.2 s when the next one starts, which gives the two at
    // once expected below.
    first.CastSkillModel(SkillModelType::Secondary);
    world->Tick();
    inPlay = std::max(inPlay, Running(first.gameObject()).size());
  }
  EXPECT_GE(inPlay, 2u);
  EXPECT_EQ(made(), before + 10) << "the casts take what was made for them";
}

// A computer-controlled caster casts its slots on a timer, at the foe that tops its threat.
TEST_F(SkillGame, AnEnemyPollsOnATimerAtItsTopThreat) {
  AddSkill(*world, Json::parse(R"({"id": "bite", "skillModelType": "Primary",
      "skills": [{"type": "Record", "name": "bite", "skillTargetType": "Target"}]})"));
  auto& foe = world->CreateObject("Foe");
  Alive(foe.AddComponent<game::Entity>()).factionsType = game::FactionsType::Friendly;
  auto& enemy = Caster("Enemy");
  auto& entity = enemy.AddComponent<game::Entity>();
  entity.factionsType = game::FactionsType::Hostile;
  // Attack speed 100 keeps the poll at the plain 0.5 s, on which the times below rest.
  entity.groupStats.baseStats.attackSpeed = 100;
  Alive(entity);
  enemy.Get<SkillModelHandler>().skillList = {"bite"};
  // The first poll falls in this step, before there is any threat, so the skill is cast without a
  // target and leaves "bite " with an empty name.
  world->Tick();
  entity.AddThreat(&foe, 10);
  world->Tick(60);  // 1.2 s: polls at 0, 0.5 and 1.0 s
  EXPECT_EQ(Lines(enemy), (Strings{"bite ", "bite Foe", "bite Foe"}));
}

// The character's poll casts the slots of the held buttons; noFire holds back only the primary
// attack and the reload. A cast's lock-out then holds back the rest of the poll.
TEST_F(SkillGame, HeldButtonsCastTheirSlotsAndNoFireHoldsBackOnlyTheGun) {
  engine::GameObject* hero = game::NetworkManager::GetMinePlayer();
  auto& handler = hero->Get<SkillModelHandler>();
  auto& devices = world->FindService<engine::input::InputService>()->devices();
  // Nothing releases the buttons, so one press holds them through both rounds.
  for (const char* button : {"<Mouse>/leftButton", "<Mouse>/rightButton", "<Keyboard>/r"}) devices.Inject(button, 1);
  // Each round refills the stacks and clears both the lock-outs and the poll timer, so that the
  // next step polls at once and what the first round cast cannot hold back the second.
  for (bool noFire : {false, true}) {
    for (auto& info : handler.skillModelInfos) {
      info.curStack = 1;
      info.continuousTimer = 0;
    }
    handler.continuousTimer = 0;
    handler.castTimer = 0;
    hero->Get<game::Entity>().groupStats.baseStats.noFire = noFire ? 1.0f : 0.0f;
    world->Tick();
    const auto stack = [&](const char* id) { return handler.FindSkillModel(std::string_view(id))->curStack; };
    // Without noFire the primary attack is cast first and its lock-out stops the rest of the poll,
    // so the reload keeps its stack. With noFire the primary is passed over and the secondary is
    // cast, whose lock-out again stops the reload.
    EXPECT_EQ(stack("测试主攻击"), noFire ? 1 : 0) << noFire;
    EXPECT_EQ(stack("测试换弹"), 1) << noFire;
    Strings running;
    for (auto* m : Running(*hero)) running.push_back(m->skillModelData->id);
    EXPECT_EQ(running, (Strings{noFire ? "测试副攻击" : "测试主攻击"})) << "a slot cast ends the running primary";
  }
}

TEST_F(SkillGame, TheOwnersActionSpeedFollowsItsCreatorEverySecond) {
  // The 5 s timeline has to be still running after the 55 steps below, even when it plays three
  // times as fast.
  auto skill = AddSkill(*world, Json::parse(Skill("speed", "None", std::string(R"("timeLine": )") + SkillTimeline("[]", 5))));
  auto& caster = Caster("Caster");
  auto& entity = Alive(caster.AddComponent<game::Entity>());
  entity.groupStats.baseStats.actionSpeed = 1.5f;
  world->Tick();
  // The speed is read back after a step instead of being taken as 1.5, so the test does not depend
  // on how the entity turns base stats into final ones.
  const float first = entity.groupStats.entityStats.actionSpeed;
  ASSERT_GT(first, 1.0f);
  Fire(*skill, caster);
  game::TimeLineModel& model = *Running(caster).at(0);
  EXPECT_FLOAT_EQ(model.actionSpeed, first);
  entity.groupStats.baseStats.actionSpeed = 3;
  // 55 steps are 1.1 s, enough for one refresh of the speed, which comes once a second.
  world->Tick(55);
  EXPECT_GT(model.actionSpeed, first);
  EXPECT_FLOAT_EQ(model.actionSpeed, entity.groupStats.entityStats.actionSpeed);
}

TEST_F(SkillGame, ACancelledSlotGetsItsStackBackWithinTwoSteps) {
  AddSkill(*world, Json::parse(Skill("slow", "Secondary", R"("cooldown": 4, "continuous": 1)")));
  auto& caster = Caster("Caster");
  auto& handler = caster.Get<SkillModelHandler>();
  handler.skillList = {"slow"};
  handler.castTimer = 100;
  world->Tick();
  auto& info = handler.skillModelInfos.at(0);
  EXPECT_EQ(info.curStack, 0) << "a skill with a recharge time starts empty";
  // The stack is given by hand, as it would otherwise take 4 s of recharge to get one.
  info.curStack = 1;
  handler.CastSkillModel(SkillModelType::Secondary);
  EXPECT_EQ(info.curStack, 0);
  EXPECT_FLOAT_EQ(handler.continuousTimer, 1);
  // Cancelling clears the lock-out at once, but the stack comes back during the following steps,
  // so code that reads it straight after this call still sees 0.
  handler.CancelSkillCast(SkillModelType::Secondary);
  EXPECT_FLOAT_EQ(handler.continuousTimer, 0);
  world->Tick(2);
  EXPECT_EQ(info.curStack, 1);
  // The timer stands at the full 4 s again, so the recharge that the cancelled cast began does not
  // carry over.
  EXPECT_FLOAT_EQ(info.cooldownTimer, 4);
  const auto stack = handler.GetSkillStack(game::SkillStackSlot::Secondary);
  ASSERT_TRUE(stack.has_value());
  EXPECT_EQ(stack->curStack, 1);
  // The caster has no utility skill, and that is reported as no value, which differs from a skill
  // with 0 stacks.
  EXPECT_FALSE(handler.GetSkillStack(game::SkillStackSlot::Utility).has_value());
}

TEST_F(SkillGame, RepeatedInfosAreDroppedEveryThreeSeconds) {
  auto a = AddSkill(*world, Json::parse(Skill("a", "None", R"("cooldown": 9)")));
  auto b = AddSkill(*world, Json::parse(Skill("b", "None", R"("cooldown": 9)")));
  auto& caster = Caster("Caster");
  auto& handler = caster.Get<SkillModelHandler>();
  handler.castTimer = 100;
  world->Tick();  // the first removal, on an empty list; the next is 3 s away
  // Put straight into the list, past skillList, in the order a, b, a, a, b. Removal must leave the
  // first a and the first b, in that order.
  for (const auto& skill : {a, b, a, a, b}) handler.skillModelInfos.emplace_back(skill, caster.handle());
  handler.skillModelInfos[0].curStack = 0;
  // With two arguments it tests equality, with one it gives the hash. Infos that are equal must
  // hash alike, or a hash set would keep both, so the two forms have to change together.
  const SkillModelHandler::SkillModelInfoComparer same;
  EXPECT_TRUE(same(handler.skillModelInfos[0], handler.skillModelInfos[2]));
  EXPECT_EQ(same(handler.skillModelInfos[0]), same(handler.skillModelInfos[3]));
  EXPECT_FALSE(same(handler.skillModelInfos[0], handler.skillModelInfos[1]));
  world->Tick(140);
  EXPECT_EQ(handler.skillModelInfos.size(), 5u) << "2.8 s";
  // 140 steps and 20 more are 3.2 s, so the removal due at 3 s falls between the two checks.
  world->Tick(20);
  ASSERT_EQ(handler.skillModelInfos.size(), 2u);
  EXPECT_EQ(handler.skillModelInfos[0].skillModelData, a);
  EXPECT_EQ(handler.skillModelInfos[0].curStack, 0) << "the first of each id is kept";
  EXPECT_EQ(handler.skillModelInfos[1].skillModelData, b);
}

// Which running timeline of a caster a new cast ends: a slot cast ends the caster's running
// primary attack; nothing else ends, and an action's cast ends nothing.
TEST_F(SkillGame, ANewSlotCastEndsTheRunningPrimary) {
  // The timelines last 5 s and the world is not stepped between the two casts, so one that ends
  // was ended by the cast and did not run out.
  const std::string timeline = std::string(R"("timeLine": )") + SkillTimeline("[]", 5);
  AddSkill(*world, Json::parse(Skill("primary", "Primary", timeline)));
  AddSkill(*world, Json::parse(Skill("secondary", "Secondary", timeline)));
  auto action = AddSkill(*world, Json::parse(Skill("action", "None", timeline)));
  const struct {
    SkillModelType running;
    SkillModelType cast;  // None: fired as an action
    bool ended;
  } cases[] = {{SkillModelType::Primary, SkillModelType::Primary, true},
               {SkillModelType::Primary, SkillModelType::Secondary, true},
               {SkillModelType::Primary, SkillModelType::None, false},
               {SkillModelType::Secondary, SkillModelType::Primary, false}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    auto& caster = Caster("Caster" + std::to_string(i));
    auto& handler = caster.Get<SkillModelHandler>();
    handler.skillList = {"primary", "secondary"};
    handler.castTimer = 100;
    world->Tick();
    // Refills the stacks and clears the lock-out before each cast, so that neither can refuse it
    // and the count of running timelines depends on the slots alone.
    const auto cast = [&](SkillModelType slot) {
      for (auto& info : handler.skillModelInfos) info.curStack = 1;
      handler.continuousTimer = 0;
      if (slot == SkillModelType::None) Fire(*action, caster);
      else handler.CastSkillModel(slot);
    };
    cast(c.running);
    ASSERT_EQ(Running(caster).size(), 1u) << i;
    // Taken before the second cast, since an ended timeline is no longer in the Running list. Its
    // object is switched off and not destroyed, so it can still be asked for its state.
    engine::GameObject& first = Running(caster)[0]->gameObject();
    cast(c.cast);
    EXPECT_EQ(first.activeSelf(), !c.ended) << i;
    EXPECT_EQ(Running(caster).size(), c.ended ? 1u : 2u) << i;
  }
}

// Pooled timeline objects come back for other casters and other slots: a slot cast ends only
// what plays its own caster's primary now, and each of those once.
TEST_F(SkillGame, ASlotCastEndsOnlyItsCastersPrimaryOnReusedTimelines) {
  const std::string timeline = std::string(R"("timeLine": )") + SkillTimeline("[]", 5);
  AddSkill(*world, Json::parse(Skill("primary", "Primary", timeline)));
  AddSkill(*world, Json::parse(Skill("secondary", "Secondary", timeline)));
  auto& a = Caster("A");
  auto& b = Caster("B");
  for (auto* caster : {&a, &b}) {
    auto& handler = caster->Get<SkillModelHandler>();
    handler.skillList = {"primary", "secondary"};
    handler.castTimer = 100;
  }
  world->Tick();
  // Clears what the setup may have logged, so that the last check is about the casts alone.
  warnings.clear();
  const auto cast = [&](engine::GameObject& caster, SkillModelType slot) {
    auto& handler = caster.Get<SkillModelHandler>();
    for (auto& info : handler.skillModelInfos) info.curStack = 1;
    handler.continuousTimer = 0;
    handler.CastSkillModel(slot);
  };
  // Counts the timelines of this caster that are switched on and marked with the slot. Both tests
  // matter, because an ended object keeps its old slot mark while it waits in the pool.
  const auto playing = [&](engine::GameObject& caster, SkillModelType slot) {
    int n = 0;
    for (auto* m : Running(caster)) n += m->gameObject().activeSelf() && m->skillCastType == slot;
    return n;
  };
  // Four ended casts fill the pool, which hands its objects out first in, first out.
  for (auto* caster : {&a, &b, &a, &b}) cast(*caster, SkillModelType::Secondary);
  // 300 steps are 6 s, longer than the 5 s timelines, so all four have ended and their objects are
  // free for the casts below.
  world->Tick(300);
  cast(b, SkillModelType::Primary);
  cast(a, SkillModelType::Primary);
  cast(a, SkillModelType::Secondary);
  EXPECT_EQ(playing(a, SkillModelType::Primary), 0);
  EXPECT_EQ(playing(b, SkillModelType::Primary), 1) << "another caster's primary plays on";
  // a's ended primary now waits in the pool behind another object, still marked primary.
  cast(a, SkillModelType::Secondary);
  EXPECT_EQ(playing(a, SkillModelType::Secondary), 2);
  // b's primary has played on through three casts by a, and ends now because b itself casts a
  // slot.
  cast(b, SkillModelType::Secondary);
  EXPECT_EQ(playing(b, SkillModelType::Primary), 0);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SkillGame, SkillsThatFireThemselvesOrTouchTheirOwnBuffStop) {
  // Each level writes its line before it fires the skill again, so the number of lines is the
  // depth reached. The limit stops the chain and gives one warning, not one per level on the way
  // back.
  auto loop = AddSkill(*world, Json::parse(R"({"id": "loop", "skills": [{"type": "Record", "name": "r"},
                                                                         {"type": "Fire", "id": "loop"}]})"));
  auto& caster = Caster("Caster");
  Fire(*loop, caster);
  EXPECT_EQ(Lines(caster).size(), std::size_t(game::SkillManager::kMaxApplyDepth));
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& w) { return w.find("levels deep") != w.npos; }),
            1);

  // Both hooks act on the very buff that runs them: OnCreate adds it again and OnRemove removes it
  // again. Without a guard either one could call itself without end.
  auto add = AddSkill(*world, Json::parse(R"({"id": "add", "skills": [{"type": "Buff", "id": "自身"}]})"));
  auto remove = AddSkill(*world, Json::parse(R"({"id": "remove", "skills": [{"type": "Buff", "id": "自身", "remove": true}]})"));
  auto buff = std::make_shared<game::BuffData>();
  buff->id = "自身";
  buff->duration = "5";
  buff->OnCreate = {add};
  buff->OnRemove = {remove};
  // The buff is built in code and has no data file, so it is put into the manager's list by hand.
  game::BuffManager::instance()->BuffDatasList.push_back(buff);
  auto& holder = Caster("Holder");
  auto& buffs = holder.AddComponent<game::BuffHandler>();
  // Drops the depth warning from the first half, so that the count at the end covers the buff
  // hooks alone.
  warnings.clear();
  buffs.AddBuff(game::BuffInfo(buff, holder.handle(), holder.handle()));
  ASSERT_EQ(buffs.buffList.size(), 1u);
  EXPECT_EQ(buffs.buffList[0]->curStack, 1) << "the add from its own OnCreate is ignored";
  buffs.RemoveBuff(buffs.FindBuff("自身"));
  EXPECT_TRUE(buffs.buffList.empty());
  // One line per hook shows that neither ran a second time, and the two warnings below are one for
  // the ignored add and one for the ignored removal.
  EXPECT_EQ(Lines(holder), (Strings{"add 自身", "remove 自身"}));
  EXPECT_EQ(warnings.size(), 2u);
}

}  // namespace
