/*
 * Puts a BuffHandler on a hero entity through adding, stacking, ticking, expiry and removal, and
 * checks it by the hook log and the held list. Definitions from Def carry logging modules, so the
 * order in cw.log is the order in which hooks ran. Time moves only through cw.world.Tick, in steps
 * of 0.02 s. The fixture puts the handler's own update timer out of reach, so a test starts each
 * pass itself unless it resets that timer. A pass takes 0.5 off a buff's duration when it handles
 * it, however much time the steps add up to.
 */
#include <gtest/gtest.h>
#include <utf8.h>

#include "game/combat/buff_handler.h"
#include "game/core/uuid.h"
#include "tests/game/combat/combat_test_support.h"

using game::BuffData;
using game::BuffHandler;
using game::BuffHook;
using game::BuffInfo;
using game::BuffRemoveStackUpdateEnum;
using game::BuffUpdateTimeEnum;

namespace {

// Appends "<text>" to the log each time it runs, with the stack the buff had then.
class LogModule : public game::BaseActionModule {
 public:
  LogModule(std::string text, std::vector<std::string>* log) : text_(std::move(text)), log_(log) {}
  void Apply(const std::vector<engine::Handle<engine::GameObject>>&, const BuffInfo* buff, game::DamageInfo*) const override {
    // A null buff leaves out the colon and number. The stack is read during the call, which shows
    // whether OnRemove ran before or after a stack was taken off.
    log_->push_back(text_ + (buff ? ":" + std::to_string(buff->curStack) : std::string()));
  }

 private:
  std::string text_;
  std::vector<std::string>* log_;
};

struct BuffHandlerTest : ::testing::Test {
  // Members are built in declaration order: the hero needs the world and the handler needs the
  // hero, so these three cannot be reordered.
  combat_test::CombatWorld cw;
  game::Entity& hero = cw.MakeEntity("Hero", 100, false);
  BuffHandler& buffs = hero.gameObject().AddComponent<BuffHandler>();

  BuffHandlerTest() {
    cw.world.Tick();  // Start: the entity initializes once more
    buffs.updateTimer = 1e9f;  // passes run only when a test starts them
  }
  // A duration of 1 is brought to 0 by two passes and acted on by the third. Limits, tick time and
  // update modes keep BuffData's defaults unless a test sets them.
  std::shared_ptr<BuffData> Def(const std::string& id, int priority = 0) {
    auto d = std::make_shared<BuffData>();
    d->id = id;
    d->priority = priority;
    d->duration = "1";
    d->OnCreate.push_back(std::make_shared<LogModule>(id + ".OnCreate", &cw.log));
    d->OnRemove.push_back(std::make_shared<LogModule>(id + ".OnRemove", &cw.log));
    d->OnTick.push_back(std::make_shared<LogModule>(id + ".OnTick", &cw.log));
    return d;
  }
  BuffInfo Info(std::shared_ptr<const BuffData> d, int stack = 1) {
    BuffInfo b(std::move(d), hero.gameObject().handle(), hero.gameObject().handle());
    // Only curStack changes here; stackCreator keeps what the constructor put in it, and growing
    // it to match is left to the handler.
    b.curStack = stack;
    return b;
  }
  // One tick pass over the list; each buff takes 0.05 s of it.
  void Pass() {
    // Counted first, because expiry during the pass shortens the list. Three steps make 0.06 s,
    // just over one buff's share; two buffs get 0.12 s for the 0.10 s they need.
    const std::size_t n = buffs.buffList.size();
    buffs.StartTickPass();
    for (std::size_t i = 0; i < n; ++i) cw.world.Tick(3);
  }
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const auto& b : buffs.buffList) ids.push_back(b->buffData->id);
    return ids;
  }
};

// Each case adds one definition twice, with 0.5 left on the first. For a duration of 2, Add gives
// 0.5 + 2 = 2.5, Replace gives 2 and Keep leaves 0.5, whether or not the stack could still grow.
// The last case evaluates its expression with the raised stack: 2 * 3 = 6, not 1 * 3.
TEST_F(BuffHandlerTest, ReapplyingStacksAndRetimesByUpdateMode) {
  struct Case {
    BuffUpdateTimeEnum mode;
    int maxStack;
    const char* duration;
    int stack;
    float timer;
  } cases[] = {
      {BuffUpdateTimeEnum::Add, 3, "2", 2, 2.5f},         {BuffUpdateTimeEnum::Add, 1, "2", 1, 2.5f},
      {BuffUpdateTimeEnum::Replace, 1, "2", 1, 2.0f},     {BuffUpdateTimeEnum::Keep, 1, "2", 1, 0.5f},
      {BuffUpdateTimeEnum::Keep, 3, "2", 2, 0.5f},        {BuffUpdateTimeEnum::Replace, 3, "{buff.stack}*3", 2, 6.0f},
  };
  for (const Case& c : cases) {
    buffs.buffList.clear();
    cw.log.clear();
    auto d = Def("A");
    d->buffUpdateTime = c.mode;
    d->maxStack = c.maxStack;
    d->duration = c.duration;
    buffs.AddBuff(Info(d));
    buffs.buffList[0]->durationTimer = 0.5f;
    // Another creator must still land on the held buff instead of adding a second one. At a
    // maxStack of 1 the creator list stays at one entry too.
    engine::GameObject& other = cw.world.CreateObject("Other");
    buffs.AddBuff(BuffInfo(d, other.handle(), hero.gameObject().handle()));
    ASSERT_EQ(buffs.buffList.size(), 1u);
    const BuffInfo& held = *buffs.buffList[0];
    EXPECT_EQ(held.curStack, c.stack) << static_cast<int>(c.mode) << " max " << c.maxStack;
    EXPECT_FLOAT_EQ(held.durationTimer, c.timer) << static_cast<int>(c.mode) << " max " << c.maxStack;
    EXPECT_EQ(held.stackCreator.size(), static_cast<std::size_t>(c.stack));
    EXPECT_EQ(cw.log, (std::vector<std::string>{"A.OnCreate:1"}));  // once, before the buff was listed
  }
}

TEST_F(BuffHandlerTest, EqualPrioritiesKeepTheirOrderAfterALowerOne) {
  buffs.AddBuff(Info(Def("A", 2)));
  buffs.AddBuff(Info(Def("B", 2)));
  buffs.AddBuff(Info(Def("C", 1)));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(buffs.FindBuff("B"), buffs.buffList[2].get());
  EXPECT_EQ(buffs.FindBuff("D"), nullptr);
}

// The buff ticks at once, then needs two passes to bring its timer from 1 to 0, and the pass after
// that ticks again: three passes apart, not two. isForever keeps the duration of 1 from ending the
// buff before pass 4.
TEST_F(BuffHandlerTest, TicksRunInPassesOneFourSeven) {
  auto d = Def("T");
  d->isForever = true;
  d->tickTime = 1;
  buffs.AddBuff(Info(d));
  std::vector<int> ticked;
  for (int pass = 1; pass <= 8; ++pass) {
    cw.log.clear();
    Pass();
    if (!cw.log.empty()) ticked.push_back(pass);
  }
  EXPECT_EQ(ticked, (std::vector<int>{1, 4, 7}));
}

// Two passes bring the timer to 0 and the third removes, so Clear drops the whole buff in pass 3
// with its stack still at 3. Reduce spends three passes on each of three stacks, 9 in all, and
// OnRemove sees the stack already lowered: 2, 1, 0.
TEST_F(BuffHandlerTest, ExpiryByRemovalMode) {
  struct Case {
    BuffRemoveStackUpdateEnum mode;
    int passesHeld;  // passes after which the buff is still held
    std::vector<std::string> removes;
  } cases[] = {
      {BuffRemoveStackUpdateEnum::Clear, 2, {"A.OnRemove:3"}},
      // One expiry per stack, the timer restarting after each.
      {BuffRemoveStackUpdateEnum::Reduce, 8, {"A.OnRemove:2", "A.OnRemove:1", "A.OnRemove:0"}},
  };
  for (const Case& c : cases) {
    buffs.buffList.clear();
    auto d = Def("A");
    d->buffRemoveStackUpdate = c.mode;
    buffs.AddBuff(Info(d, 3));
    cw.log.clear();
    int passes = 0;
    // The cap of 20 makes a buff that never expires fail on the count instead of hanging the test.
    while (!buffs.buffList.empty() && passes < 20) {
      Pass();
      ++passes;
    }
    EXPECT_EQ(passes, c.passesHeld + 1) << static_cast<int>(c.mode);
    EXPECT_EQ(cw.log, c.removes) << static_cast<int>(c.mode);
  }
}

TEST_F(BuffHandlerTest, ABuffRemovedDuringTheWaitEndsThePass) {
  buffs.AddBuff(Info(Def("A", 1)));
  buffs.AddBuff(Info(Def("B", 2)));
  buffs.StartTickPass();
  buffs.RemoveBuff(buffs.FindBuff("A"));
  // Six steps are enough to handle two buffs, so B's untouched timer shows that the pass stopped
  // and was not merely short of time.
  cw.world.Tick(6);
  EXPECT_FLOAT_EQ(buffs.FindBuff("B")->durationTimer, 1);  // the pass ended before reaching it
  buffs.RemoveBuff(nullptr);
  // Has the id of the held B but is a separate record: an equal id is not enough for RemoveBuff to
  // act.
  BuffInfo stray = Info(Def("B"));
  buffs.RemoveBuff(&stray);  // not held: nothing, no hook
  EXPECT_EQ(cw.log, (std::vector<std::string>{"A.OnCreate:1", "B.OnCreate:1", "A.OnRemove:1"}));
}

// The limit is compared with the stack already held, not with the one given. At 1 of 3 a given 5
// is taken whole, past the limit; at 5 a given 2 is ignored.
TEST_F(BuffHandlerTest, SetBuffTakesTheGivenStackOnlyBelowTheLimit) {
  auto d = Def("S");
  d->maxStack = 3;
  buffs.AddBuff(Info(d));
  buffs.buffList[0]->durationTimer = 0.1f;
  buffs.SetBuff(Info(d, 5));
  EXPECT_EQ(buffs.buffList[0]->curStack, 5);
  EXPECT_EQ(buffs.buffList[0]->stackCreator.size(), 5u);
  EXPECT_FLOAT_EQ(buffs.buffList[0]->durationTimer, 1);
  buffs.buffList[0]->durationTimer = 0.1f;
  buffs.SetBuff(Info(d, 2));
  EXPECT_EQ(buffs.buffList[0]->curStack, 5);
  EXPECT_FLOAT_EQ(buffs.buffList[0]->durationTimer, 1);  // re-timed all the same

  // A huge count (an item given in the millions) keeps its stack but not a handle per stack.
  buffs.buffList[0]->curStack = 1;
  buffs.SetBuff(Info(d, 5'000'000));
  EXPECT_EQ(buffs.buffList[0]->curStack, 5'000'000);
  // curStack and the creator count agree only up to this cap, so code that pairs them must allow
  // for a shorter creator list.
  EXPECT_LE(buffs.buffList[0]->stackCreator.size(), static_cast<std::size_t>(BuffHandler::kMaxStackCreators));
}

TEST_F(BuffHandlerTest, NoDefinitionOrABadDurationAppliesNothing) {
  buffs.AddBuff(BuffInfo(nullptr, hero.gameObject().handle(), hero.gameObject().handle()));
  auto bad = Def("Bad");
  bad->duration = "1 +";
  buffs.AddBuff(Info(bad));
  buffs.SetBuff(Info(bad, 2));
  // A division by zero never counts down: the buff would stay for good.
  for (const char* endless : {"1.0 / 0", "0.0 / 0"}) {
    // In floating point the first is infinity, still infinite after 0.5 is taken off, and the
    // second is NaN, which compares false with any limit. Neither would ever be seen to run out,
    // so both have to be refused before OnCreate.
    auto d = Def(endless);
    d->duration = endless;
    buffs.AddBuff(Info(d));
    buffs.SetBuff(Info(d, 2));
  }
  EXPECT_TRUE(buffs.buffList.empty());
  EXPECT_TRUE(cw.log.empty());  // not even OnCreate
}

// Callers pass text only: a record is found by its id in BuffDatasList, an entity by its UUID. Of
// the four adds, the first creates R and the second stacks it to 2; the unknown creator and the
// unknown record change nothing.
TEST_F(BuffHandlerTest, RemoteCallsFindTheirEntitiesByIdentity) {
  game::UUID::Register(cw.world.registry());
  auto& uuid = hero.gameObject().AddComponent<game::UUID>();
  auto d = Def("R");
  d->buffRemoveStackUpdate = BuffRemoveStackUpdateEnum::Reduce;
  d->maxStack = 5;
  game::BuffManager::instance()->BuffDatasList.push_back(d);
  // Creator and target the same entity.
  buffs.SyncAddBuff("R", uuid.ID(), uuid.ID());
  buffs.SyncAddBuff("R", uuid.ID(), uuid.ID());
  buffs.SyncAddBuff("R", "nobody", uuid.ID());
  buffs.SyncAddBuff("unknown", uuid.ID(), uuid.ID());
  ASSERT_EQ(Ids(), (std::vector<std::string>{"R"}));
  EXPECT_EQ(buffs.buffList[0]->curStack, 2);
  buffs.AddBuff(Info(Def("Other")));
  // One removal step each: the stacked buff loses one stack, the other leaves.
  buffs.SyncRemoveAllBuff(uuid.ID());
  ASSERT_EQ(Ids(), (std::vector<std::string>{"R"}));
  EXPECT_EQ(buffs.buffList[0]->curStack, 1);
  // The first call takes the last stack and the buff with it; the second finds nothing held and
  // must pass quietly.
  buffs.SyncRemoveBuff("R", uuid.ID());
  buffs.SyncRemoveBuff("R", uuid.ID());
  EXPECT_TRUE(buffs.buffList.empty());
}

// The character used takes three bytes in UTF-8, so shortening at an arbitrary byte could split
// one and leave invalid text. That is why validity is checked besides length.
TEST_F(BuffHandlerTest, UnknownIdentitiesFromAPeerAreLoggedShortAndWhole) {
  std::vector<std::string> lines;
  cw.world.log().AddListener([&](std::string_view m, engine::LogType, std::string_view) { lines.emplace_back(m); });
  std::string longId;
  for (int i = 0; i < 100; ++i) longId += "无";  // 300 bytes
  buffs.SyncAddBuff("R", "nobody", longId);
  buffs.SyncRemoveBuff("R", longId);
  buffs.SyncRemoveAllBuff(longId);
  ASSERT_EQ(lines.size(), 4u);  // the missing creator and the missing target of the first call
  const char* calls[] = {"SyncAddBuff", "SyncAddBuff", "SyncRemoveBuff", "SyncRemoveAllBuff"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find(calls[i]), std::string::npos) << lines[i];
    EXPECT_LT(lines[i].size(), 160u) << lines[i];
    EXPECT_TRUE(utf8::is_valid(lines[i].begin(), lines[i].end())) << lines[i];
  }
}

TEST_F(BuffHandlerTest, HookRunnersWalkACopyOfTheList) {
  auto remover = Def("First", 0);
  struct RemoveOthers : game::BaseActionModule {
    engine::Handle<BuffHandler> handler;
    void Apply(const std::vector<engine::Handle<engine::GameObject>>&, const BuffInfo*, game::DamageInfo*) const override {
      BuffHandler* h = handler.Get();
      h->RemoveBuff(h->FindBuff("Second"));
    }
  };
  auto module = std::make_shared<RemoveOthers>();
  module->handler = buffs.HandleAs<BuffHandler>();
  remover->OnLevelUp.push_back(module);
  auto second = Def("Second", 1);
  second->OnLevelUp.push_back(std::make_shared<LogModule>("Second.OnLevelUp", &cw.log));
  buffs.AddBuff(Info(remover));
  buffs.AddBuff(Info(second));
  cw.log.clear();
  // First comes before Second by priority and removes it in the middle of the run. Second's
  // OnLevelUp still follows its OnRemove, so the copy also has to keep the removed record usable.
  buffs.RunHook(BuffHook::OnLevelUp, nullptr);
  EXPECT_EQ(cw.log, (std::vector<std::string>{"Second.OnRemove:1", "Second.OnLevelUp:1"}));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"First"}));
}

TEST_F(BuffHandlerTest, ABuffThatRemovesItselfOnTickIsRemovedOnce) {
  struct RemoveSelf : game::BaseActionModule {
    engine::Handle<BuffHandler> handler;
    void Apply(const std::vector<engine::Handle<engine::GameObject>>&, const BuffInfo* buff, game::DamageInfo*) const override {
      handler.Get()->RemoveBuff(buff);
    }
  };
  auto d = Def("Once");
  d->duration = "0";  // its own expiry is due in the same pass
  d->tickTime = 1;
  auto module = std::make_shared<RemoveSelf>();
  module->handler = buffs.HandleAs<BuffHandler>();
  // Placed ahead of the logger, so OnRemove is logged before OnTick, and the logger still reads a
  // stack of 1 from a buff that has already left the list. A second OnRemove would mean that the
  // expiry removed it again.
  d->OnTick.insert(d->OnTick.begin(), module);
  buffs.AddBuff(Info(d));
  Pass();
  EXPECT_TRUE(buffs.buffList.empty());
  EXPECT_EQ(cw.log, (std::vector<std::string>{"Once.OnCreate:1", "Once.OnRemove:1", "Once.OnTick:1"}));
}

TEST_F(BuffHandlerTest, PassesStartOnTheFirstStepThenEveryUpdateTick) {
  auto d = Def("P");
  d->duration = "10";
  buffs.AddBuff(Info(d));
  buffs.updateTimer = 0;
  cw.world.Tick(3);
  EXPECT_FLOAT_EQ(buffs.buffList[0]->durationTimer, 9.5f);
  // With the three steps above this makes 63. Passes begin at steps 1, 27 and 53, and the next
  // would begin at 79, so three have run: 10 - 1.5 = 8.5.
  cw.world.Tick(60);  // a pass every 0.52 s (26 steps), each handling the buff 0.05 s in
  EXPECT_FLOAT_EQ(buffs.buffList[0]->durationTimer, 8.5f);
}

}  // namespace

namespace {

// Throws in its first run only.
class ThrowOnceModule : public game::BaseActionModule {
 public:
  void Apply(const std::vector<engine::Handle<engine::GameObject>>&, const BuffInfo*, game::DamageInfo*) const override {
    // The passes share this one module through the definition, so whichever runs it first breaks
    // and later runs go through. The flag is set before the throw, and is mutable because Apply is
    // const.
    if (!thrown_) {
      thrown_ = true;
      throw std::runtime_error("broken tick");
    }
  }

 private:
  mutable bool thrown_ = false;
};

// Both buffs end the first part with 0.5 gone, the work of one pass: the throw leaves A's duration
// untouched and keeps that pass from B. Two full passes would have left both at 0. The exception
// must also stay inside Tick, or the test would end there.
TEST_F(BuffHandlerTest, PassesOverlapAndEndWithTheObjectOrAThrowingTick) {
  auto a = Def("A", 1);
  auto b = Def("B", 2);
  a->tickTime = 1;
  a->OnTick.insert(a->OnTick.begin(), std::make_shared<ThrowOnceModule>());
  buffs.AddBuff(Info(a));
  buffs.AddBuff(Info(b));
  // The first pass throws on A and stops there; the second, a step behind, handles A and B.
  buffs.StartTickPass();
  cw.world.Tick();
  buffs.StartTickPass();
  cw.world.Tick(8);
  EXPECT_FLOAT_EQ(buffs.FindBuff("A")->durationTimer, 0.5f);
  EXPECT_FLOAT_EQ(buffs.FindBuff("B")->durationTimer, 0.5f);
  // A deactivated object ends its passes, and they do not come back with it.
  buffs.StartTickPass();
  hero.gameObject().SetActive(false);
  // The update timer is still far off, so a further drop below 0.5 could only come from the pass
  // begun before the deactivation.
  cw.world.Tick(8);
  hero.gameObject().SetActive(true);
  cw.world.Tick(8);
  EXPECT_FLOAT_EQ(buffs.FindBuff("A")->durationTimer, 0.5f);
}

TEST_F(BuffHandlerTest, AHookRunInsideAHookKeepsTheOuterTargetsAndList) {
  // Each OnHit takes B out, then runs OnLevelUp inside: the outer run still reaches B with its
  // own target.
  struct Nesting : game::BaseActionModule {
    engine::Handle<BuffHandler> handler;
    std::vector<std::string>* log = nullptr;
    void Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const BuffInfo*, game::DamageInfo*) const override {
      // Copied because targets is a reference: if the nested run refilled the same storage, there
      // would be nothing left to compare it with.
      const std::vector<engine::Handle<engine::GameObject>> before = targets;
      BuffHandler* h = handler.Get();
      h->RemoveBuff(h->FindBuff("B"));
      h->RunHook(BuffHook::OnLevelUp, nullptr);
      log->push_back(targets == before && targets.size() == 1 ? "targets kept" : "targets changed");
    }
  };
  auto module = std::make_shared<Nesting>();
  module->handler = buffs.HandleAs<BuffHandler>();
  module->log = &cw.log;
  auto a = Def("A", 1);
  auto b = Def("B", 2);
  for (const auto& d : {a, b}) {
    d->OnHit.push_back(module);
    d->OnLevelUp.push_back(std::make_shared<LogModule>(d->id + ".OnLevelUp", &cw.log));
  }
  engine::GameObject& other = cw.world.CreateObject("Other");
  buffs.AddBuff(Info(a));
  buffs.AddBuff(BuffInfo(b, hero.gameObject().handle(), other.handle()));
  cw.log.clear();
  // A's hit removes B, and the nested run finds A alone. B's hit then comes from the outer copy;
  // its FindBuff gives null, which RemoveBuff ignores, so B.OnRemove appears once.
  buffs.RunHook(BuffHook::OnHit, nullptr);
  EXPECT_EQ(cw.log, (std::vector<std::string>{"B.OnRemove:1", "A.OnLevelUp:1", "targets kept", "A.OnLevelUp:1",
                                              "targets kept"}));
}

// A removed buff's record serves the next buff: that one starts from its own values, and a
// record someone still holds is never handed out again.
TEST_F(BuffHandlerTest, ANewBuffNeverInheritsARemovedOnesRecord) {
  engine::GameObject& other = cw.world.CreateObject("Other");
  auto a = Def("A");
  a->maxStack = 3;
  auto b = Def("B");
  b->duration = "4";
  // In the first round the list holds the only reference to A's record, so it may be reused. In
  // the second, kept shares it, and the new buff must get another while kept still shows A with
  // its three creators.
  for (const bool heldElsewhere : {false, true}) {
    buffs.buffList.clear();
    buffs.AddBuff(Info(a));
    buffs.AddBuff(BuffInfo(a, other.handle(), hero.gameObject().handle()));
    buffs.AddBuff(BuffInfo(a, other.handle(), hero.gameObject().handle()));
    // Gives the old record a value that B must not show: B has to start with a tick timer of 0,
    // one stack and the hero as its sole creator.
    buffs.buffList[0]->tickTimer = 0.3f;
    std::shared_ptr<BuffInfo> kept = heldElsewhere ? buffs.buffList[0] : nullptr;
    buffs.RemoveBuff(buffs.FindBuff("A"));
    ASSERT_TRUE(buffs.buffList.empty());

    buffs.AddBuff(Info(b));
    ASSERT_EQ(buffs.buffList.size(), 1u);
    const BuffInfo& fresh = *buffs.buffList[0];
    EXPECT_EQ(fresh.buffData, b) << heldElsewhere;
    EXPECT_EQ(fresh.curStack, 1) << heldElsewhere;
    EXPECT_EQ(fresh.stackCreator, (std::vector<engine::Handle<engine::GameObject>>{hero.gameObject().handle()}))
        << heldElsewhere;
    EXPECT_FLOAT_EQ(fresh.durationTimer, 4) << heldElsewhere;
    EXPECT_FLOAT_EQ(fresh.tickTimer, 0) << heldElsewhere;
    if (kept) {
      EXPECT_NE(kept.get(), &fresh);
      EXPECT_EQ(kept->buffData, a);
      EXPECT_EQ(kept->stackCreator.size(), 3u);
    }
  }
}

}  // namespace
