/*
 * Turns texts with tokens in braces and expression blocks into plain text or numbers, and checks
 * the results against a known entity and buff. ResolvePlaceholders fills in the tokens that its
 * context can answer and leaves the others as written. Expression evaluates the text after that
 * step, and ExpressionText does so for the blocks inside a longer text; both give no value when
 * evaluation fails. The fixture sets the stats and collects error lines, and some tests change a
 * stat or add a buff halfway, so the order of their statements matters.
 */
#include <random>

#include <gtest/gtest.h>

#include "game/combat/placeholder_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/game/core/game_world.h"

using game::PlaceholderManager;
using game::PlaceholderType;

namespace {

struct PlaceholderTest : ::testing::Test {
  // Must be declared before `entity`, whose initializer calls into it.
  combat_test::CombatWorld cw;
  game::Entity& entity = cw.MakeEntity("Hero", 100);
  game::BuffInfo buff;
  std::vector<std::string> errors;

  PlaceholderTest() {
    entity.groupStats.entityStats.attack = 12.5f;
    // Differs from the 100 given to MakeEntity, so a test can tell maximum health (150) from
    // current health (100).
    entity.groupStats.entityStats.maxHp = 150;
    // The fraction is there to show that money is cut to a whole number: 12.9 reads as "12", not
    // "13".
    entity.groupStats.currentStats.money = 12.9f;
    auto data = std::make_shared<game::BuffData>();
    data->id = "火焰";
    data->buffName = "燃烧";
    // The buff is only a context value at this point; the entity does not hold it until a test
    // adds it to `buffList`.
    buff.buffData = data;
    buff.curStack = 3;
    cw.world.log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
      if (t == engine::LogType::Error) errors.emplace_back(m);
    });
  }
  std::string Resolve(std::string_view text, const PlaceholderType& ctx) { return PlaceholderManager::ResolvePlaceholders(text, &ctx); }
};

TEST_F(PlaceholderTest, TokensResolveAgainstTheirContext) {
  const PlaceholderType both(&entity, &buff);
  const PlaceholderType onlyEntity(&entity);
  const PlaceholderType onlyBuff(&buff);
  // A token whose context is absent stays as written, whether the entity, the buff or the whole
  // context is missing. Braces around a line break form no token, and the scan goes on after them,
  // so the token that follows still becomes 3.
  const struct {
    const char* text;
    const PlaceholderType* ctx;
    const char* expected;
  } cases[] = {
      {"{entity.money}", &onlyEntity, "12"},
      {"{entity.attack}", &onlyEntity, "12.5"},
      {"{entity.maxhp}/{entity.curhp}", &onlyEntity, "150/100"},
      {"{entity.hp}", &onlyEntity, "{entity.hp}"},
      {"{buff.stack}", &onlyEntity, "{buff.stack}"},
      {"{buff.stack} {buff.name}", &onlyBuff, "3 燃烧"},
      {"{entity.getbuffstack.火焰}", &onlyBuff, "{entity.getbuffstack.火焰}"},
      {"{entity.getskill.secondary.curstack}", &onlyEntity, "0"},  // not a player character
      {"{}", &both, "{}"},
      {"{{buff.stack}}", &both, "{{buff.stack}}"},  // token "{buff.stack" has no value
      {"a{\n}{buff.stack}", &both, "a{\n}3"},
      {"", &both, ""},
      {"no tokens", &both, "no tokens"},
      {"{entity.attack}", nullptr, "{entity.attack}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaceholderManager::ResolvePlaceholders(c.text, c.ctx), c.expected) << c.text;
}

TEST_F(PlaceholderTest, BuffStackTokensReadHeldBuffsOrTheHubDefault) {
  const PlaceholderType ctx(&entity);
  EXPECT_EQ(Resolve("{entity.getbuffstack.火焰}", ctx), "0");
  // The list gets a copy of `buff`, and the same context then reads 3: tokens are looked up at
  // each call, not when the context is made.
  combat_test::CombatWorld::Buffs(entity).buffList.push_back(std::make_shared<game::BuffInfo>(buff));
  EXPECT_EQ(Resolve("{entity.getbuffstack.火焰}", ctx), "3");
}

// The hub is the scene that the game's own scene changes arrive in.
TEST(PlaceholderHub, AMissingBuffReadsAsOneStackInTheHubOnly) {
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  game::NetworkManager::StartOfflineMode();
  ASSERT_TRUE(game_testing::SettleScenes(*world));
  // The context points at the player's entity and is used again after the scene change, so that
  // entity has to live through it.
  const PlaceholderType ctx(&game::NetworkManager::GetMinePlayer()->Get<game::Entity>());
  const auto stacks = [&] { return PlaceholderManager::ResolvePlaceholders("{entity.getbuffstack.X}", &ctx); };
  EXPECT_EQ(stacks(), "1");
  game::SceneLoadManager::OnLoadScene(game::SceneLoadManager::GetSceneData("LevelScene"), true);
  ASSERT_TRUE(game_testing::SettleScenes(*world));
  EXPECT_EQ(stacks(), "0");
}

TEST_F(PlaceholderTest, SkillStacksOfAPlayerCharacter) {
  entity.gameObject().AddComponent<combat_test::TestPlayer>();
  entity.gameObject().AddComponent<combat_test::TestSkills>();
  const PlaceholderType ctx(&entity);
  EXPECT_EQ(Resolve("{entity.getskill.secondary.curstack}/{entity.getskill.secondary.maxstack}", ctx), "2/3");
  // Utility reads 0 even with the skills component present, the same value a character without one
  // gives.
  EXPECT_EQ(Resolve("{entity.getskill.utility.maxstack}", ctx), "0");
}

TEST_F(PlaceholderTest, ExpressionsAreTypedByTheirLiterals) {
  const PlaceholderType ctx(&entity, &buff);
  // Attack is put in as "12.5", and its decimal point makes the division a floating one: 12.5 / 5
  // = 2.5.
  EXPECT_EQ(PlaceholderManager::Expression("{entity.attack}/5", &ctx), 2.5f);
  entity.groupStats.entityStats.attack = 12;
  // Now the text is "12/5", two whole numbers, so the result is 2. Writing 5.0 in the next line
  // brings back the fraction, 2.4.
  EXPECT_EQ(PlaceholderManager::Expression("{entity.attack}/5", &ctx), 2.0f);
  EXPECT_EQ(PlaceholderManager::Expression("{entity.attack}/5.0", &ctx), 2.4f);
  EXPECT_EQ(PlaceholderManager::Expression("{buff.stack}*0.5+1", &ctx), 2.5f);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PlaceholderTest, AFailedExpressionIsLoggedAndGivesNone) {
  const PlaceholderType ctx(&entity);
  // An unknown token stays in the text with its braces, and that cannot be evaluated.
  EXPECT_FALSE(PlaceholderManager::Expression("{entity.hp}*2", &ctx));
  EXPECT_FALSE(PlaceholderManager::Expression("{entity.money}/0", &ctx));
  EXPECT_FALSE(PlaceholderManager::Expression(std::string(5000, '1'), &ctx));
  // One error for each failed call, in call order, which the indexes below depend on.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("{entity.hp}*2"), std::string::npos);
  EXPECT_NE(errors[1].find("division by zero"), std::string::npos);
}

// The limit applies to the text as resolved: "{entity.attack}" reads "12.5".
TEST_F(PlaceholderTest, TheLengthLimitCountsTheResolvedText) {
  const PlaceholderType ctx(&entity);
  const std::size_t limit = PlaceholderManager::kLimits.maxLength;
  // limit - 4 spaces and the four characters of "12.5" come to exactly the limit. As written, the
  // text is 11 characters over it, so a check before resolving would refuse it.
  EXPECT_EQ(PlaceholderManager::Expression(std::string(limit - 4, ' ') + "{entity.attack}", &ctx), 12.5f);
  EXPECT_FALSE(PlaceholderManager::Expression(std::string(limit - 3, ' ') + "{entity.attack}", &ctx));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(std::to_string(limit + 1) + " characters"), std::string::npos) << errors[0];
}

TEST_F(PlaceholderTest, ExpressionTextReplacesBlocks) {
  const PlaceholderType withBuff(&buff);
  // Whole numbers divide as such, so 1/3 gives 0. Floating results show 15 significant digits of a
  // float, hence 2.40000009536743. With `isInteger` the value is cut toward zero (-7.9 gives -7)
  // and held to the int range, so 1e12 gives 2147483647. Blocks that are empty or contain a line
  // break stay as written, and the first closing tag ends a block.
  const struct {
    const char* text;
    const PlaceholderType* ctx;
    bool isInteger;
    const char* expected;
  } cases[] = {
      {"<expression>{buff.stack}*10</expression>%", &withBuff, true, "30%"},
      {"<expression>1/3</expression>", nullptr, false, "0"},
      {"<expression>1.0/3</expression>", nullptr, false, "0.333333343267441"},
      {"<expression>1.5</expression> and <expression>2</expression>", nullptr, false, "1.5 and 2"},
      {"<expression>2.4</expression>", nullptr, false, "2.40000009536743"},
      {"<expression>7.9</expression>", nullptr, true, "7"},
      {"<expression>-7.9</expression>", nullptr, true, "-7"},
      {"<expression>1e12</expression>", nullptr, true, "2147483647"},
      {"<expression>1\n+1</expression>", nullptr, false, "<expression>1\n+1</expression>"},
      {"<expression></expression>", nullptr, false, "<expression></expression>"},
      {"<expression>1</expression></expression>", nullptr, false, "1</expression>"},
      {"plain {buff.stack}", &withBuff, false, "plain 3"},
  };
  for (const auto& c : cases) {
    auto r = PlaceholderManager::ExpressionText(c.text, c.ctx, c.isInteger);
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(*r, c.expected) << c.text;
  }
  // One block that fails leaves no text at all, not a text with that block skipped.
  EXPECT_FALSE(PlaceholderManager::ExpressionText("<expression>1/0</expression>"));
}

}  // namespace

namespace {

// Random texts of braces, block tags and tokens resolve and expand without fault; text without
// any "{" or block tag comes back unchanged.
TEST_F(PlaceholderTest, FuzzedTextsResolveSafely) {
  const char* pieces[] = {"{", "}", "<expression>", "</expression>", "\n", "entity.attack", "buff.stack", "entity",
                          "buff", "1", "+", "/", "0", ".5", "(", ")", "*", " ", "中", "entity.getbuffstack.火焰"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(777);
  const PlaceholderType ctx(&entity, &buff);
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    // Joins 0 to 23 pieces, so the empty text is tried as well.
    for (int k = rng() % 24; k > 0; --k) text += pieces[rng() % std::size(pieces)];
    const std::string resolved = PlaceholderManager::ResolvePlaceholders(text, &ctx);
    if (text.find('{') == std::string::npos) {
      EXPECT_EQ(resolved, text);
    }
    auto expanded = PlaceholderManager::ExpressionText(text, &ctx, rng() % 2 == 0);
    // `expanded` may be empty, since a block can fail to evaluate. Without an opening tag there is
    // no block, and the result must equal the resolved text.
    if (expanded && text.find("<expression>") == std::string::npos) {
      EXPECT_EQ(*expanded, resolved);
    }
  }
}

}  // namespace
