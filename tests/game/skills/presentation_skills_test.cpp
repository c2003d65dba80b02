// The clips that present a skill: camera, effects, sprites and animation tracks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/camera_manager.h"
#include "game/skills/black_sprite_skill.h"
#include "game/skills/camera_impulse.h"
#include "game/skills/effect_create_skill.h"
#include "game/skills/set_animator_skill.h"
#include "tests/game/skills/skill_game.h"

using engine::Vec2;
using engine::Vec3;
using game::EffectPath;

namespace {

// Checks the clips that show a skill at two levels. The functions for impulse velocity, effect
// angle, effect flip and track-name words run over tables of inputs without a world. The
// PresentationGame tests register skills, fire them and read what they leave on the renderers, the
// outline component, the camera and the effect sink. Outlined builds a target for the sprite
// clips, and Sprites reads the renderers back through its EffectSpriteOutline.
TEST(PresentationSkills, ImpulseVelocityTurnsWithThePathAndTheFacing) {
  const struct {
    float angle;
    bool reverse, targetFlip;
    float facing;
    Vec3 expected;
  } cases[] = {
      {0, false, false, 1, {2, 2, 3}},
      {0, false, false, -1, {-2, -2, -3}},   // left-facing: the whole vector turns
      {0, false, true, -1, {2, 2, 3}},       // facing not applied
      {90, true, false, 1, {-1, -3, -3}},    // -(velocity + (0, 1, 0))
      {90, true, false, -1, {1, 3, 3}},
  };
  // The angle adds a unit vector to {1, 2, 3}: at 0 it is (1, 0, 0), which gives {2, 2, 3}, and at
  // 90 it is (0, 1, 0), which gives {1, 3, 3}. Reverse negates the sum and a left facing negates
  // it once more, so the last row is positive again. targetFlip keeps the facing out of it.
  for (const auto& c : cases) {
    const Vec3 v = game::CameraImpulseVelocity({1, 2, 3}, c.angle, c.reverse, c.targetFlip, c.facing);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.angle << " " << c.reverse << c.targetFlip << c.facing;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.angle << " " << c.reverse << c.targetFlip << c.facing;
    EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.angle << " " << c.reverse << c.targetFlip << c.facing;
  }
}

TEST(PresentationSkills, EffectAngleAimsTheLocalReticleOrTheMuzzleOrAQuarterTurn) {
  // Rows name just the fields that matter and leave the rest to EffectAim's defaults. A reticle
  // wins over the muzzle's 30 degrees: straight above the creator it gives 90. With the reticle
  // 0.25 above creatorPosition the angle is 0, neither 90 nor the muzzle's 30. A random turn wins
  // over both and needs no isRotate: quarterTurn 3 is 3 * 90 = 270.
  const struct {
    const char* what;
    game::EffectAim aim;
    float expected;
  } cases[] = {
      {"unrotated", {.isRotate = false, .muzzleAngle = 30}, 0},
      {"rotated away from the muzzle", {.isRotate = true, .effectPath = EffectPath::None, .muzzleAngle = 30}, 0},
      {"another character's muzzle", {.isRotate = true, .muzzleAngle = 30}, 30},
      {"the local reticle", {.isRotate = true, .reticle = Vec2{1, 5.25f}, .creatorPosition = {1, 1}, .muzzleAngle = 30}, 90},
      {"on the creator", {.isRotate = true, .reticle = Vec2{1, 1.25f}, .creatorPosition = {1, 1}, .muzzleAngle = 30}, 0},
      {"random over rotated", {.isRotate = true, .isRandomRotate = true, .muzzleAngle = 30, .quarterTurn = 3}, 270},
      {"random alone", {.isRandomRotate = true, .effectPath = EffectPath::Custom, .quarterTurn = 1}, 90},
  };
  for (const auto& c : cases) EXPECT_NEAR(game::EffectCreateAngle(c.aim), c.expected, 1e-4f) << c.what;
  // The flip needs a true first argument and a second one that is not above 0, so 0 counts with
  // -1.
  EXPECT_TRUE(game::EffectCreateFlip(true, 0));
  EXPECT_TRUE(game::EffectCreateFlip(true, -1));
  EXPECT_FALSE(game::EffectCreateFlip(true, 1));
  EXPECT_FALSE(game::EffectCreateFlip(false, -1));
}

TEST(PresentationSkills, AnAnimatorWordMatchesAnywhereInATrackNameInAnyCase) {
  const struct {
    const char* track;
    const char* word;
    bool matches;
  } cases[] = {
      {"Sprite Main Animation", "main", true}, {"Sprite Main Animation", "ANIM", true},
      {"Sprite Gun Animation", "main", false}, {"Skill", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(game::TrackNameHoldsWord(c.track, c.word), c.matches) << c.track << "/" << c.word;
}

struct PresentationGame : skill_test::SkillGame {
  // A target with two outlined sprites.
  engine::GameObject& Outlined(const std::string& name) {
    engine::GameObject& o = world->CreateObject(name);
    o.AddComponent<engine::render::SpriteRenderer>();
    engine::GameObject& arm = world->CreateObject(name + " Arm");
    arm.SetParent(&o);
    arm.AddComponent<engine::render::SpriteRenderer>();
    // Added once both renderers are in place for it to collect; the sprite test asserts that its
    // list holds two.
    o.AddComponent<game::EffectSpriteOutline>();
    return o;
  }
  std::shared_ptr<const game::SkillModelData> Skill(const std::string& id, const std::string& clips) {
    return skill_test::AddSkill(*world, nlohmann::ordered_json::parse(R"({"id": ")" + id + R"(", "timeLine": )" +
                                                                      skill_test::SkillTimeline(clips, 0.2) + "}"));
  }
  static std::vector<engine::render::SpriteRenderer*> Sprites(engine::GameObject& o) {
    std::vector<engine::render::SpriteRenderer*> out;
    // Plain pointers for use at once: the tests fetch the list again after they tick the world.
    for (const auto& r : o.Get<game::EffectSpriteOutline>().spriteRenderers) out.push_back(r.Get());
    return out;
  }
};

TEST_F(PresentationGame, SpriteClipsPaintOutlineAndFadeEveryRendererTogether) {
  auto& caster = Outlined("Caster");
  // The clips below name no target type and paint the caster, so the caster itself has to carry
  // the outlined sprites and is put together here by hand.
  caster.AddComponent<skill_test::Recorder>();
  caster.AddComponent<game::SkillModelHandler>();
  ASSERT_EQ(Sprites(caster).size(), 2u);
  Fire(*Skill("黑", R"([{"kind": "BlackSprite", "start": 0, "duration": 0.05, "isBlack": true},
      {"kind": "SetOutline", "start": 0, "duration": 0.05, "isOutline": true, "color": [1, 0, 0, 1]}])"),
       caster);
  for (auto* r : Sprites(caster)) {
    EXPECT_EQ(r->color.r, 0);
    EXPECT_EQ(r->sortingLayer, game::BlackSpriteSkill::kUILayer);
  }
  EXPECT_TRUE(caster.Get<game::EffectSpriteOutline>().outline);
  EXPECT_EQ(caster.Get<game::EffectSpriteOutline>().color.g, 0);
  // The first skill's 0.2 s timeline gets time to end before the second one paints the same
  // renderers.
  world->Tick(20);
  Fire(*Skill("白", R"([{"kind": "BlackSprite", "start": 0, "duration": 0.05},
      {"kind": "ShowSprite", "start": 0, "duration": 0.05, "durationShow": 1}])"),
       caster);
  for (auto* r : Sprites(caster)) {
    EXPECT_EQ(r->color.r, 1);
    EXPECT_EQ(r->sortingLayer, game::BlackSpriteSkill::kMiddleLayer);
  }
  // The fade takes durationShow, 1 s, although its clip lasts 0.05 s, so it has to run on after
  // the clip. At 0.02 s a frame 25 frames are about half of it, and 55 are past its end, where
  // alpha has to be exactly 0.
  world->Tick(25);
  const auto sprites = Sprites(caster);
  EXPECT_GT(sprites[0]->color.a, 0);
  EXPECT_LT(sprites[0]->color.a, 1);
  // Exact equality, because both renderers have to get their alpha from the same start and the
  // same elapsed time.
  EXPECT_EQ(sprites[0]->color.a, sprites[1]->color.a) << "the fades run together";
  world->Tick(30);
  for (auto* r : Sprites(caster)) EXPECT_EQ(r->color.a, 0);
}

TEST_F(PresentationGame, SetCameraTracesOnlyWhenToldAndNeedsATarget) {
  auto& caster = Caster("Caster");
  world->CreateObject("Head").SetParent(&caster);
  auto* camera = game::CameraManager::instance();
  ASSERT_NE(camera, nullptr);
  // Starts from a known false, so that a true read later can only come from a clip.
  game::CameraManager::SetIsFrontSightTrace(false);
  Fire(*Skill("无目标", R"([{"kind": "SetCamera", "start": 0, "duration": 0.05, "skillTargetType": "Target", "isFrontSightTrace": true}])"),
       caster);
  // The clip asked for true, so a false here means it was passed over as a whole when its target
  // list was empty.
  EXPECT_FALSE(game::CameraManager::IsFrontSightTrace()) << "no target: nothing set";
  Fire(*Skill("看", R"([{"kind": "SetCamera", "start": 0, "duration": 0.05, "isFrontSightTrace": true}])"), caster);
  EXPECT_TRUE(game::CameraManager::IsFrontSightTrace());
  // This clip leaves isTrace out: it changes the front-sight flag but has to leave the camera's
  // target alone.
  EXPECT_NE(camera->traceTarget, caster.handle()) << "no trace asked";
  Fire(*Skill("跟", R"([{"kind": "SetCamera", "start": 0, "duration": 0.05, "isTrace": true, "path": "Head", "size": 6}])"),
       caster);
  EXPECT_EQ(camera->traceTarget, caster.FindChild("Head")->handle());
  // The third clip does not mention isFrontSightTrace, yet the flag goes from true back to false:
  // a clip that runs writes it even when the setting is left out.
  EXPECT_FALSE(game::CameraManager::IsFrontSightTrace());
}

TEST_F(PresentationGame, EffectsStartAtTheHitPointOfTheCastElseAtTheTarget) {
  auto& caster = Caster("Caster");
  caster.SetPosition({3, 4, 0});
  std::vector<Vec3> shown;
  auto& sinks = game::BroadcastSinks::Of(*world);
  // Records where each effect would appear, in the order they start, so shown[0] belongs to the
  // direct cast and shown[1] to the slot cast.
  sinks.showEffect = [&](const std::string&, Vec3 p, float, bool) { shown.push_back(p); };
  auto skill = Skill("点", R"([{"kind": "EffectCreate", "start": 0, "duration": 0.05, "effectType": "EntityHit",
      "effectPath": "DamageInfo", "offset": [0, 1, 0]}])");
  game::DamageInfo hit(caster.handle(), {});
  hit.position = {7, 8, 0};
  // No targets are passed, so the place can come from the hit alone: {7, 8} plus the offset {0, 1}
  // gives {7, 9}. The slot cast below starts from the caster instead: {3, 4} becomes {3, 5}.
  skill->Apply({}, nullptr, &hit);
  world->Tick(20);
  // A slot cast has no hit: the effect starts at the target.
  auto slot = std::make_shared<game::SkillModelData>(*skill);
  // The registered skill is const, so its type is changed on a copy; the cast below looks for a
  // Primary skill.
  slot->skillModelType = game::SkillModelType::Primary;
  auto& handler = caster.Get<game::SkillModelHandler>();
  // Replaces whatever the handler held with this one entry, so the Primary cast can pick nothing
  // else.
  handler.skillModelInfos.assign(1, game::SkillModelInfo(slot, caster.handle()));
  handler.CastSkillModel(game::SkillModelType::Primary);
  world->Tick(20);
  // Fatal on purpose: with fewer than two effects the indexing below would read past the end.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0].x, 7);
  EXPECT_EQ(shown[0].y, 9);
  EXPECT_EQ(shown[1].x, 3);
  EXPECT_EQ(shown[1].y, 5) ;
}

}  // namespace
