/*
 * Checks which objects the selecting clips put on a skill's track targets. Most tests place named
 * entities around the hero, cast a skill made from JSON clips through `Track`, and compare the
 * names left on the timeline's track with a list. Distances are laid out around the hero near x =
 * 100, so a radius in a clip decides directly which names may appear. The last test uses modules
 * instead of clips and looks at a buff on the selected entity.
 */
#include <algorithm>

#include "engine/physics/box_collider_2d.h"
#include "game/core/network_manager.h"
#include "tests/game/skills/clip_world.h"

namespace skill_test {
namespace {

using Strings = std::vector<std::string>;

// Works on a copy, so the order in which a selector finds its objects does not matter to a
// comparison.
Strings Sorted(Strings s) {
  std::sort(s.begin(), s.end());
  return s;
}

// Shares one way to cast and read back: the names are taken from the model that `Fire` returns,
// after the clips have had time to act.
struct TargetClips : ClipWorld {
  // The track targets a skill of these clips leaves once its clips up to 0.2 s have acted.
  Strings Track(const std::string& clips, engine::GameObject& caster, const game::SkillTargets& targets = {}) {
    // A cast that made no timeline gives a name that no test expects, so it fails the comparison
    // instead of dereferencing null.
    auto skill = Skill(clips);
    game::TimeLineModel* model = Fire(*skill, caster, targets);
    if (!model) return {"no timeline"};
    world->Tick(15);
    return Names(model->trackTarget);
  }
};

// Radius 2 around the hero reaches Ally at 100.5 and Foe at 101, but not Behind at 97, Ahead at
// 103 or FarFoe at 106. The flags then choose among those in reach, and foes are taken unless
// `hitFoe` is false. An offset of 3 puts the circle at 103 facing right and at 97 facing left.
TEST_F(TargetClips, EntitiesNearOriginTakesByFlagsAroundTheMirroredOffset) {
  Target("Foe", {101, 0});
  Target("Ally", {100.5f, 0}, game::FactionsType::Friendly);
  Target("FarFoe", {106, 0});
  Target("Ahead", {103, 0});
  Target("Behind", {97, 0});
  const std::string me = hero->name();
  const struct {
    const char* settings;
    bool faceLeft;
    Strings taken;
  } cases[] = {
      {R"("radius": 2)", false, {"Foe"}},
      {R"("radius": 2, "hitFoe": false, "hitCreator": true)", false, {me}},
      {R"("radius": 2, "hitFoe": false, "hitAlly": true)", false, {"Ally"}},
      {R"("radius": 2, "hitCreator": true, "hitAlly": true)", false, {"Ally", "Foe", me}},
      {R"("radius": 2, "hitFoe": false)", false, {}},
      {R"("radius": 0.5, "offset": [3, 0])", false, {"Ahead"}},
      {R"("radius": 0.5, "offset": [3, 0])", true, {"Behind"}},
      {R"("radius": 0.5, "offset": [3, 0], "hitCreator": true)", true, {"Behind"}},
  };
  // The character's template does not put it on the entity layer yet.
  hero->SetLayer(kEntityLayer);
  for (const auto& c : cases) {
    // Set for each row, as the hero is shared and would otherwise keep the facing of the row
    // before. In the last row `hitCreator` adds nobody, because the hero stands outside the
    // shifted circle of radius 0.5.
    hero->transform().localScale.x = c.faceLeft ? -1.0f : 1.0f;
    EXPECT_EQ(Sorted(Track(R"([{"kind": "EntitiesNearOrigin", "start": 0, )" + std::string(c.settings) + "}]", *hero)),
              Sorted(c.taken))
        << c.settings << (c.faceLeft ? " facing left" : "");
  }
}

// A query that answers per collider would list Boss more than once; the expected list holds each
// name a single time.
TEST_F(TargetClips, AnObjectWithSeveralCollidersIsTakenOnce) {
  game::Entity& boss = Target("Boss", {101, 0});
  boss.gameObject().AddComponent<engine::physics::BoxCollider2D>().SetSize({0.4f, 0.4f});
  boss.gameObject().AddComponent<engine::physics::BoxCollider2D>().SetSize({0.2f, 2});
  // Brings physics up to date with the two added boxes before the skill queries it.
  engine::physics::Physics2D::SyncTransforms();
  Target("Foe", {101.5f, 0});
  EXPECT_EQ(Sorted(Track(R"([{"kind": "EntitiesNearOrigin", "start": 0, "radius": 3}])", *hero)),
            (Strings{"Boss", "Foe"}));
}

TEST_F(TargetClips, WithoutAnOriginTheTrackStaysAsItWas) {
  Target("Foe", {101, 0});
  // Self fills the track first; the selector then works from the cast's empty target list, or
  // from a child the caster lacks.
  const Strings self = {hero->name()};
  // Each text is left without its closing brace, because the loop appends the start time and the
  // brace. Self ends at 0.05 and the second clip starts at 0.1, so the two never overlap.
  for (const char* later : {R"({"kind": "EntitiesNearOrigin", "radius": 5, "skillTargetType": "Target")",
                            R"({"kind": "SelectNearEntityTarget", "distance": 10, "skillTargetType": "Target")",
                            R"({"kind": "SelectPath", "skillTargetType": "Target")",
                            R"({"kind": "SelectPath", "path": "no such child")"})
    EXPECT_EQ(Track(R"([{"kind": "Self", "start": 0, "duration": 0.05}, )" + std::string(later) + R"(, "start": 0.1}])",
                    *hero),
              self)
        << later;
  // No clip fills the track first here, so the expected result is an empty list and not a kept
  // one.
  EXPECT_EQ(Track(R"([{"kind": "SelectDamageBuff", "start": 0, "damageOrBuff": "BuffInfo"}])", *hero), Strings{})
      << "no buff record: an empty track";
}

// Foe, 1 unit from the hero, is nearer than Beside at 1.4 and becomes the head. Within 0.6 of Foe
// at 101 lie Foe itself and Beside, 0.4 away. The hero and Far are outside, so the answer also
// shows that the circle was not drawn around the hero.
TEST_F(TargetClips, ASelectionAroundTheTrackHeadReplacesTheTrackItStartedFrom) {
  Target("Foe", {101, 0});
  Target("Beside", {101.4f, 0});
  Target("Far", {104, 0});
  hero->SetLayer(kEntityLayer);
  // The first selector puts Foe at the head of the track; the second works around that head
  // and writes its answer over the same track.
  EXPECT_EQ(Sorted(Track(R"([{"kind": "SelectNearEntityTarget", "start": 0, "duration": 0.05, "distance": 10,
                               "factionsType": "Hostile"},
                              {"kind": "EntitiesNearOrigin", "start": 0.1, "radius": 0.6, "skillTargetType": "Track"}])",
                         *hero)),
            (Strings{"Beside", "Foe"}));
}

TEST_F(TargetClips, SelectorsReachTheirEntities) {
  Target("Friend", {102, 0}, game::FactionsType::Friendly);
  Target("Foe", {101, 0});
  const std::string me = hero->name();
  // Without `factionsType` the near selector passes over the closer Foe and takes Friend, so
  // friendly is its default. The casts carry no targets and no hit from anyone else, which is why
  // the selectors that look for a damage target, a threat or an area's creator come back empty.
  const struct {
    const char* clips;
    Strings track;
  } cases[] = {
      {R"([{"kind": "Self", "start": 0}])", {me}},
      {R"([{"kind": "SelectNearEntityTarget", "start": 0, "distance": 10}])", {"Friend"}},
      {R"([{"kind": "SelectNearEntityTarget", "start": 0, "distance": 10, "factionsType": "Hostile"}])", {"Foe"}},
      {R"([{"kind": "SelectNearEntityTarget", "start": 0, "distance": 0.5, "factionsType": "Hostile"}])", {}},
      {R"([{"kind": "SelectDamageBuff", "start": 0, "isTarget": false}])", {me}},
      {R"([{"kind": "SelectDamageBuff", "start": 0}])", {}},
      {R"([{"kind": "SelectPlayersTarget", "start": 0}])", {}},
      {R"([{"kind": "SelectPlayersTarget", "start": 0, "isMine": true}])", {me}},
      {R"([{"kind": "SelectPlayersTarget", "start": 0, "isAll": true}])", {me}},
      {R"([{"kind": "SelectThreat", "start": 0}])", {}},
      {R"([{"kind": "SelectBulletAoeCreator", "start": 0, "bullletOrAoe": "Aoe"}])", {}},
  };
  // Compared without sorting, as no row expects more than one name.
  for (const auto& c : cases) EXPECT_EQ(Track(c.clips, *hero), c.track) << c.clips;
}

// There are no clips at all. The first module puts Foe on the track and the second reads the track
// for its buff, so swapping them would leave the buff without a target.
TEST_F(TargetClips, ATargetModuleSetsTheTrackForTheModulesAfterIt) {
  Target("Foe", {101, 0});
  world->Tick();
  auto skill = Skill("[]", R"([{"type": "SelectNearEntityTarget", "distance": 10, "factionsType": "Hostile"},
                              {"type": "Buff", "skillTargetType": "Track", "buffs": ["力量祝福"]}])");
  Fire(*skill, *hero);
  EXPECT_NE(world->Find("Foe")->Get<game::BuffHandler>().FindBuff("力量祝福"), nullptr);
}

}  // namespace
}  // namespace skill_test
