/*
 * Checks how an entity's owner tells its copies about its state in small messages, and how a copy
 * takes them in. For the owner, Build fills a stats map, BuildBuffs adds the buff list and its
 * marks, BuildName gives a changed name and Sends decides whether the message goes now. For the
 * copy, NeedsFull says when to ask for everything, Apply writes the stats and TakeBuffs updates
 * the buffs. Build empties the map it is given, so it must run before BuildBuffs. An
 * EntityStateSync remembers what it last told, so each sequence starts with a new one. No network
 * is used: the maps are handed over directly.
 */
#include <cmath>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "game/combat/entity_state_sync.h"
#include "tests/game/combat/combat_test_support.h"

using engine::net::Value;
using engine::net::ValueMap;
using game::EntityStateSync;

namespace {

// A field's key in a message.
std::string Key(std::string_view name) { return std::string(EntityStateSync::FieldKey(name)); }

// Follows one sender through its first full message, a change, a quiet stretch and a full message
// on request. The same map is reused throughout, which also shows that Build clears what the last
// message left.
TEST(EntityStateSync, SendsEverythingFirstThenOnlyWhatChanged) {
  combat_test::CombatWorld cw;
  game::Entity& e = cw.MakeEntity("E", 100);
  EntityStateSync sync;
  ValueMap stats;
  sync.Build(e, stats);
  EXPECT_TRUE(sync.full());
  EXPECT_EQ(stats.size(), 4u + 1u + 42u + 1u);
  EXPECT_TRUE(stats.contains(EntityStateSync::kFullKey));
  EXPECT_EQ(*stats.at(Key("maxHp")).TryGet<float>(), 100);
  // The faction travels as a float like the other stats, so a reader has to turn it back into the
  // enum.
  EXPECT_EQ(*stats.at(Key("FactionsType")).TryGet<float>(), 0);
  EXPECT_EQ(*sync.BuildName("E").TryGet<std::string>(), "E");
  e.groupStats.currentStats.hp = 50;
  e.groupStats.entityStats.attack = 3;
  sync.Build(e, stats);
  EXPECT_FALSE(sync.full());
  // Exact equality: the two changed fields and nothing else, without the key that marks a full
  // message.
  EXPECT_EQ(stats, (ValueMap{{Key("hp"), Value(50.0f)}, {Key("attack"), Value(3.0f)}}));
  EXPECT_TRUE(sync.BuildName("E").IsNull()) << "an unchanged name stays home";
  // BuildName compares with the last name it was given, so "E", "E", "F" yields "E", null, "F".
  EXPECT_EQ(*sync.BuildName("F").TryGet<std::string>(), "F");
  // Nobody joins a World without a room: quiet from here on until a copy asks.
  for (int i = 2; i < 32; ++i) {
    sync.Build(e, stats);
    ASSERT_FALSE(sync.full()) << "message " << i;
    ASSERT_TRUE(stats.empty()) << "message " << i;
  }
  // AskFull holds for the next Build only. That one has all 48 entries again although no stat
  // changed, and the one after it is empty.
  sync.AskFull();
  sync.Build(e, stats);
  EXPECT_TRUE(sync.full());
  EXPECT_EQ(stats.size(), 4u + 1u + 42u + 1u);
  sync.Build(e, stats);
  EXPECT_FALSE(sync.full()) << "one request, one full message";
  EXPECT_TRUE(stats.empty());
}

// A copy asks while it has had no full message, at most once per interval, and never after one.
TEST(EntityStateSync, ACopyAsksForAFullMessageUntilOneComes) {
  const ValueMap delta{{Key("hp"), Value(3.0f)}};
  // The same stat as the delta, so only kFullKey tells the two messages apart.
  const ValueMap full{{Key("hp"), Value(3.0f)}, {std::string(EntityStateSync::kFullKey), Value(1.0f)}};
  struct Step {
    double time;
    const ValueMap* message;
    bool asks;
  };
  // The first delta asks at 0.0, 0.5 is too soon after that, and 1.0 asks again. The full message
  // at 1.5 ends the asking for good, so even the long gap up to 9.0 brings no new request.
  const Step steps[] = {{0.0, &delta, true},  {0.5, &delta, false}, {1.0, &delta, true},
                        {1.5, &full, false},  {3.0, &delta, false}, {9.0, &delta, false}};
  EntityStateSync copy;
  for (const Step& s : steps) EXPECT_EQ(copy.NeedsFull(*s.message, s.time), s.asks) << "at " << s.time;
  EntityStateSync fresh;
  EXPECT_FALSE(fresh.NeedsFull(full, 0.0)) << "a copy whose first message is full has everything";
}

// A message with nothing to tell stays back until the quiet interval has passed since the last
// one that went; anything to tell goes at once and starts the interval again.
TEST(EntityStateSync, AQuietMessageGoesOnlyOnceAQuietInterval) {
  const ValueMap none;
  const ValueMap changed{{Key("hp"), Value(3.0f)}};
  const ValueMap buffs{{"0", Value(engine::net::ValueArray{Value(std::int32_t(1)), Value(std::int32_t(1))})}};
  struct Step {
    double time;
    const ValueMap* stats;
    const ValueMap* buffs;
    Value name;
    bool sends;
  };
  // The quiet interval is 2 s, counted from the last message that went. The one at 0.0 holds back
  // 0.5 and 1.5 and lets 2.0 go. Stats, buffs and a name then go at 2.5, 3.0 and 3.5, and each
  // restarts the interval, so 5.49 is held and 5.5 goes.
  const Step steps[] = {{0.0, &none, &none, {}, true},          {0.5, &none, &none, {}, false},
                        {1.5, &none, &none, {}, false},         {2.0, &none, &none, {}, true},
                        {2.5, &changed, &none, {}, true},       {3.0, &none, &buffs, {}, true},
                        {3.5, &none, &none, Value("E"), true},  {4.0, &none, &none, {}, false},
                        {5.49, &none, &none, {}, false},        {5.5, &none, &none, {}, true}};
  EntityStateSync sync;
  for (const Step& s : steps) EXPECT_EQ(sync.Sends(*s.stats, *s.buffs, s.name, s.time), s.sends) << "at " << s.time;
}

// A copy that hears every message from the first has the owner's stats and buffs after each.
TEST(EntityStateSync, ACopyThatHearsEveryMessageMatchesTheOwnerAfterEach) {
  combat_test::CombatWorld cw;
  game::Entity& owner = cw.MakeEntity("Owner", 100);
  // The owner's buff list at a given message: one entry at first and a second from message 3 on.
  // It is built afresh each time, so an unchanged list must be recognised by its content.
  const auto buffsAt = [](int message) {
    ValueMap m{{"0", Value(engine::net::ValueArray{Value(std::int32_t(1)), Value(std::int32_t(1))})}};
    if (message >= 3) m.emplace("1", Value(engine::net::ValueArray{Value(std::string("绘音_激昂")), Value(std::int32_t(2))}));
    return m;
  };
  EntityStateSync sync;
  game::Entity& copy = cw.MakeEntity("Copy", 1);
  ValueMap copyBuffs;
  int sentBuffs = 0;
  for (int i = 0; i < 25; ++i) {
    owner.groupStats.currentStats.hp = float(100 - i);
    if (i == 4) owner.groupStats.entityStats.attack = 9;
    ValueMap stats, buffs;
    sync.Build(owner, stats);
    // Called even when the list is the same, because it also writes into stats the marks that
    // KeepsBuffs and TakeBuffs read.
    sync.BuildBuffs(buffsAt(i), stats, buffs);
    if (!buffs.empty()) ++sentBuffs;
    // An empty buff map alone is ambiguous: the list may be unchanged or may have lost entries.
    // KeepsBuffs must report the first case only.
    EXPECT_EQ(buffs.empty(), EntityStateSync::KeepsBuffs(stats)) << "message " << i;
    EXPECT_EQ(EntityStateSync::Apply(copy, stats), 0);
    EntityStateSync::TakeBuffs(copyBuffs, stats, buffs);
    EXPECT_EQ(copyBuffs, buffsAt(i)) << "message " << i;
    EXPECT_EQ(copy.groupStats.entityStats.attack, owner.groupStats.entityStats.attack) << "message " << i;
    // The copy was made with 1, so 100 can only come from the full first message, and later deltas
    // must leave it alone.
    EXPECT_EQ(copy.groupStats.entityStats.maxHp, 100) << "message " << i;
    EXPECT_EQ(copy.groupStats.currentStats.hp, owner.groupStats.currentStats.hp);
  }
  EXPECT_EQ(sentBuffs, 2) << "the first message and the change at the fourth";
}

// Between full messages a changed list goes as its changed positions and its length; the copy
// changes those, cuts to the length, and never grows by a peer's length alone.
TEST(EntityStateSync, AChangedBuffListGoesAsItsChangedPositionsAndLength) {
  const auto buff = [](const char* id, int stack) {
    return Value(std::string(R"({"id":")") + id + R"(","stack":)" + std::to_string(stack) + "}");
  };
  const ValueMap four{{"0", buff("a", 1)}, {"1", buff("b", 1)}, {"2", buff("c", 1)}, {"3", buff("d", 1)}};
  // Against the four entries, stackUp differs at one position, shorter lacks the last, and mostNew
  // differs at all three positions it has.
  ValueMap stackUp = four, shorter = four, mostNew;
  stackUp["2"] = buff("c", 2);
  shorter.erase("3");
  for (const char* k : {"0", "1", "2"}) mostNew[k] = buff("z", 1);
  const struct {
    const char* what;
    ValueMap now;
    // Entries expected in the buff map. A list that only got shorter sends none, as its new length
    // in stats is enough.
    std::size_t sentEntries;
    // True when the list is sent whole under kBuffsWholeKey, which replaces the copy's list, and
    // false when only changed positions and a length go.
    bool whole;
  } cases[] = {
      {"one stack up", stackUp, 1, false},
      {"the last one gone", shorter, 0, false},
      {"most of it new", mostNew, 3, true},
      {"all of it gone", {}, 0, false},
  };
  combat_test::CombatWorld cw;
  game::Entity& owner = cw.MakeEntity("Owner", 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New for each case, so that the first message is full and sets the four entries as the base
    // for the second.
    EntityStateSync sync;
    ValueMap stats, buffs;
    sync.Build(owner, stats);
    sync.BuildBuffs(four, stats, buffs);  // the first message is full
    ValueMap copy = buffs;
    sync.Build(owner, stats);
    sync.BuildBuffs(c.now, stats, buffs);
    EXPECT_EQ(buffs.size(), c.sentEntries);
    EXPECT_EQ(stats.count(std::string(EntityStateSync::kBuffsChangedKey)), c.whole ? 0u : 1u);
    EXPECT_EQ(stats.count(std::string(EntityStateSync::kBuffsWholeKey)), c.whole ? 1u : 0u);
    EXPECT_FALSE(EntityStateSync::KeepsBuffs(stats));
    EntityStateSync::TakeBuffs(copy, stats, buffs);
    EXPECT_EQ(copy, c.now);
    // The buff marks share the stats map, and Apply must not count them as bad entries.
    EXPECT_EQ(EntityStateSync::Apply(owner, stats), 0);
  }
  // A peer's length: below zero empties, past the list keeps it as it is.
  for (const float length : {-3.0f, 1e9f}) {
    ValueMap copy = four;
    // The length comes from a peer and must not be trusted: -3 leaves 0 entries, and 1e9 leaves
    // the 4 there are without adding any.
    EntityStateSync::TakeBuffs(copy, {{std::string(EntityStateSync::kBuffsChangedKey), Value(length)}}, {});
    EXPECT_EQ(copy.size(), length < 0 ? 0u : 4u);
  }
}

TEST(EntityStateSync, ApplyKeepsMissingAndSkipsWhatIsNotAFiniteFloat) {
  combat_test::CombatWorld cw;
  game::Entity& e = cw.MakeEntity("E", 100);
  // Not in the message below, so it must still be 4 afterwards.
  e.groupStats.entityStats.defense = 4;
  const ValueMap received{{Key("hp"), Value(20.0f)},
                          {Key("shield"), Value(std::nanf(""))},
                          {Key("money"), Value(std::string("lots"))},
                          {Key("attack"), Value(6.0f)},
                          {Key("maxHp"), Value(std::int32_t(5))},
                          {Key("FactionsType"), Value(0.5f)},
                          {Key("outline"), Value(1.0f)},
                          {"999", Value(1.0f)},
                          {"-1", Value(1.0f)},
                          {"hp", Value(1.0f)}};
  e.groupStats.currentStats.shield = 7;
  // Apply returns how many entries it skipped, here 7 of the 10. One bad entry doesn't stop the
  // good ones, so hp and attack are still taken.
  EXPECT_EQ(EntityStateSync::Apply(e, received), 7);
  EXPECT_EQ(e.groupStats.currentStats.hp, 20);
  // The NaN was skipped. The 7 set above makes a wrongly reset shield show as well.
  EXPECT_EQ(e.groupStats.currentStats.shield, 7);
  EXPECT_EQ(e.groupStats.entityStats.attack, 6);
  // A whole number sent as an int32 is refused too, since only floats are taken, so maxHp stays
  // 100 and does not become 5.
  EXPECT_EQ(e.groupStats.entityStats.maxHp, 100);
  EXPECT_EQ(e.groupStats.entityStats.defense, 4);
  EXPECT_EQ(e.factionsType, game::FactionsType::Hostile);
}

}  // namespace
