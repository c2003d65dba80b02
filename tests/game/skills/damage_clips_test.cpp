/*
 * Runs the clips and modules that deal damage, heal and change buffs against live entities, and
 * checks health, buff lists and the records kept on the timeline's model. A SetDamageInfo clip
 * writes the record and a later Damage clip deals it, so their start times must keep that order.
 * In BuffStack mode the records come from the buff handed to Fire, one per creator, and go into a
 * list apart from the single record. Queued hits land in the ticks after the cast, so health is
 * read only after ticking, whereas the buff and heal modules have taken effect once the cast
 * returns.
 */
#include "game/combat/buff_manager.h"
#include "game/skills/damage_record_kinds.h"
#include "tests/game/skills/clip_world.h"

namespace skill_test {
namespace {

using game::SetDamageInfoSkill;

// Gathers warnings and errors from the log from SetUp onwards. A test that counts them clears the
// list just before the step in question, so that lines from its own preparation are left out.
struct DamageClips : ClipWorld {
  std::vector<std::string> warnings;

  void SetUp() override {
    ClipWorld::SetUp();
    world->log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
      if (t == engine::LogType::Warning || t == engine::LogType::Error) warnings.emplace_back(m);
    });
  }

  // A buff on `target` whose stacks came from `creators`, with `stacks` stacks.
  static game::BuffInfo Stacked(engine::GameObject& target, const std::vector<game::Entity*>& creators, int stacks) {
    // Needs at least one creator, as the first also becomes the creator of the buff itself.
    game::BuffInfo buff(game::BuffManager::GetBuffData("测试叠层"), creators.front()->gameObject().handle(), target.handle());
    for (auto* c : creators) buff.stackCreator.push_back(c->gameObject().handle());
    // Set apart from the length of the creator list, so a test can make the two disagree, such as
    // five creators for three stacks.
    buff.curStack = stacks;
    return buff;
  }

  // Health the target lost to a stacked-hit skill of records from `records` creators and
  // `stacks` stacks, with the record settings given.
  float StackedLoss(int records, int stacks, const std::string& record) {
    // Each call gets a new target under a new name, so losses from earlier calls never add up in
    // the one being measured.
    game::Entity& target = Target("Target " + std::to_string(++skillCount), {104, 0});
    // Lets the target start before its health is read as the reference value.
    world->Tick();
    std::vector<game::Entity*> creators;
    // The creators stand from x 130 on, 3 apart and well away from the target at 104.
    for (int i = 0; i < records; ++i) creators.push_back(&Target("Creator " + std::to_string(skillCount) + "-" + std::to_string(i), {130.0f + 3 * i, 0}, game::FactionsType::Friendly));
    const float before = Hp(target);
    const game::BuffInfo buff = Stacked(target.gameObject(), creators, stacks);
    // The record clip ends at 0.05 and the Damage clip starts at 0.1, so the stack records exist
    // by the time they are dealt.
    auto skill = Skill(R"([{"kind": "SetDamageInfo", "start": 0, "duration": 0.05, "damageStatsType": "BuffStack", )" +
                       record + R"(}, {"kind": "Damage", "start": 0.1, "skillTargetType": "Target", "buffStack": true}])");
    Fire(*skill, creators.front()->gameObject(), {target.gameObject().handle()}, &buff);
    world->Tick(15);
    return before - Hp(target);
  }
};

// The number of hits is the smaller of the two counts: 5 records with 3 stacks give 3 hits, 2
// records with 3 stacks give 2, and no stacks give none. Losses are compared with one measured
// hit, so the test need not know how the target reduces damage. The Magic case has a critical rate
// of 100 and still loses just two plain hits.
TEST_F(DamageClips, StackedHitsAreDealtPerRecordedStackAndMagicNeverCrits) {
  const std::string plain = R"("damage": 10)";
  const float one = StackedLoss(1, 1, plain);
  ASSERT_GT(one, 0);
  const struct {
    int records, stacks;
    std::string record;
    float hits;
  } cases[] = {
      {5, 3, plain, 3},
      {2, 3, plain, 2},
      {3, 0, plain, 0},
      {2, 2, R"("damage": 10, "damageCause": "Magic", "criticalRate": 100, "criticalDamage": 300)", 2},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(StackedLoss(c.records, c.stacks, c.record), c.hits * one)
        << c.records << " records, " << c.stacks << " stacks, " << c.record << " (the summary number takes nothing)";
  EXPECT_GT(StackedLoss(1, 1, R"("damage": 10, "criticalRate": 100, "criticalDamage": 300)"), one)
      << "the same hit crits when it is not magic";
}

TEST_F(DamageClips, RecordsForOneSource) {
  game::Entity& source = Target("Source", {104, 0});
  source.groupStats.entityStats.attack = 20;
  source.groupStats.entityStats.criticalRate = 15;
  source.groupStats.entityStats.criticalDamage = 150;
  SetDamageInfoSkill::Settings defaults;
  auto r = SetDamageInfoSkill::GetUIDamageInfo(defaults, &source.gameObject());
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->damage, 0);
  EXPECT_EQ(r->damageCause, game::DamageCause::Entity);
  EXPECT_FLOAT_EQ(r->procCoefficient, 1);
  EXPECT_EQ(r->creator, source.gameObject().handle());

  SetDamageInfoSkill::Settings fromStats;
  // Takes the numbers from the source's stats: an attack of 20 times the ratio of 1.5 gives 30,
  // and the critical values are carried over unchanged.
  fromStats.damageCreateType = SetDamageInfoSkill::DamageCreateType::Creator;
  fromStats.damageRatio = "1.5";
  r = SetDamageInfoSkill::GetUIDamageInfo(fromStats, &source.gameObject());
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->damage, 30);
  EXPECT_FLOAT_EQ(r->criticalRate, 15);
  EXPECT_FLOAT_EQ(r->criticalDamage, 150);

  // No source means no record; the caller has to test the result before using it.
  EXPECT_FALSE(SetDamageInfoSkill::GetUIDamageInfo(fromStats, nullptr));
  engine::GameObject& gate = world->CreateObject("Gate");
  // Cleared here so that the one warning counted below belongs to the gate, an object without an
  // Entity.
  warnings.clear();
  EXPECT_FALSE(SetDamageInfoSkill::GetUIDamageInfo(fromStats, &gate)) << "no stats to read on a gate";
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(DamageClips, StackRecordsAreOnePerCreatorInFirstStackOrder) {
  game::Entity& a = Target("A", {104, 0}, game::FactionsType::Friendly);
  game::Entity& b = Target("B", {108, 0}, game::FactionsType::Friendly);
  game::Entity& target = Target("T", {112, 0});
  // A has three of the four stacks and B one, so at 10 damage a stack their records hold 30 and
  // 10. A comes first because the first stack is A's.
  const game::BuffInfo buff = Stacked(target.gameObject(), {&a, &b, &a, &a}, 4);
  auto skill = Skill(R"([{"kind": "SetDamageInfo", "start": 0, "damageStatsType": "BuffStack", "damage": 10}])");
  game::TimeLineModel* model = Fire(*skill, a.gameObject(), {target.gameObject().handle()}, &buff);
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->buffDamageInfos.size(), 2u);
  EXPECT_EQ(model->buffDamageInfos[0].creator, a.gameObject().handle());
  EXPECT_FLOAT_EQ(model->buffDamageInfos[0].damage, 30);
  EXPECT_EQ(model->buffDamageInfos[1].creator, b.gameObject().handle());
  EXPECT_FLOAT_EQ(model->buffDamageInfos[1].damage, 10);
  EXPECT_FALSE(model->buffDamageInfos[0].hasDamageInfo || model->buffDamageInfos[1].hasDamageInfo);
  EXPECT_FALSE(model->damageInfo) << "the single record is left alone";

  warnings.clear();
  // Cast without a buff, so there are no creators to make records from. The clip must leave the
  // list empty and the timeline alive.
  model = Fire(*Skill(R"([{"kind": "SetDamageInfo", "start": 0, "damageStatsType": "BuffStack", "damage": 10}])"), *hero);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->buffDamageInfos.empty());
  EXPECT_EQ(warnings.size(), 1u) << "no buff record: skipped with one line";
}

TEST_F(DamageClips, ADamageClipDealsACopyOfTheRecordToEachTargetOnce) {
  game::Entity& near = Target("Near", {102, 0});
  game::Entity& far = Target("Far", {103, 0});
  game::Entity& out = Target("Out", {110, 0});
  world->Tick();
  const float full = Hp(near);
  // The first clip fills the track list with whoever is within 4 units, the second makes one
  // record and the third deals it to that list. Near and Far must lose the same amount from that
  // one record, and Out, beyond the radius, must lose nothing.
  auto skill = Skill(R"([{"kind": "EntitiesNearOrigin", "start": 0, "duration": 0.05, "radius": 4},
                         {"kind": "SetDamageInfo", "start": 0, "duration": 0.05, "damage": 25},
                         {"kind": "Damage", "start": 0.1, "skillTargetType": "Track"}])");
  game::TimeLineModel* model = Fire(*skill, *hero);
  ASSERT_NE(model, nullptr);
  world->Tick(20);
  EXPECT_LT(Hp(near), full);
  EXPECT_FLOAT_EQ(Hp(far), Hp(near)) << "queued hits, one each";
  EXPECT_FLOAT_EQ(Hp(out), full);
}

TEST_F(DamageClips, BuffsAreAddedAndRemovedByIdTagOrAll) {
  game::Entity& target = Target("T", {104, 0});
  world->Tick();
  auto& buffs = target.gameObject().Get<game::BuffHandler>();
  // Casts a skill with an empty timeline and a single Buff module, so the change comes from the
  // module alone. Without a skillHandleType the listed buffs are added.
  const auto run = [&](const std::string& settings) {
    Fire(*Skill("[]", R"([{"type": "Buff", "skillTargetType": "Target", )" + settings + "}]"), *hero,
         {target.gameObject().handle()});
  };
  run(R"("buffs": ["测试叠层", "力量祝福"])");
  ASSERT_NE(buffs.FindBuff("测试叠层"), nullptr);
  ASSERT_NE(buffs.FindBuff("力量祝福"), nullptr);
  EXPECT_EQ(buffs.FindBuff("力量祝福")->creator, hero->handle());
  // In this mode the `buffs` list holds tags instead of ids, so only the buff tagged that way goes
  // and the other stays.
  run(R"("skillHandleType": "RemoveTag", "buffs": ["增益"])");
  EXPECT_EQ(buffs.FindBuff("力量祝福"), nullptr) << "tagged 增益";
  EXPECT_NE(buffs.FindBuff("测试叠层"), nullptr);
  run(R"("skillHandleType": "Remove", "buffs": ["测试叠层"])");
  EXPECT_TRUE(buffs.buffList.empty());
  // Both are put back first, so that RemoveAll has more than one buff to clear.
  run(R"("buffs": ["测试叠层", "力量祝福"])");
  run(R"("skillHandleType": "RemoveAll")");
  EXPECT_TRUE(buffs.buffList.empty());
}

TEST_F(DamageClips, TheHealModuleHealsByTheBuffStackAtCastTime) {
  game::Entity& target = Target("T", {104, 0});
  world->Tick();
  // Set after the tick so that the entity's start cannot overwrite it.
  target.groupStats.currentStats.hp = 100;
  game::BuffInfo buff(game::BuffManager::GetBuffData("测试叠层"), hero->handle(), target.gameObject().handle());
  buff.curStack = 3;
  auto skill = Skill("[]", R"([{"type": "SetRecoveryInfo", "skillTargetType": "Target", "hpRecovery": "2 * {buff.stack}"}])");
  // The target never holds this buff; it is only handed to the cast, which is where {buff.stack}
  // finds its 3. The formula gives 2 * 3 = 6, taking 100 to 106 with no tick in between.
  skill->Apply({target.gameObject().handle()}, &buff, nullptr);
  EXPECT_FLOAT_EQ(Hp(target), 106);
}

}  // namespace
}  // namespace skill_test
