/*
 * Exercises the loading of JSON templates, data records and scenes through a World whose assets
 * lie in temporary folders. The fixture writes two templates, one nested in the other, and
 * registers the component types their fields are read into. ExpectSoldier then checks the
 * references inside a Soldier, whether it was instantiated or cloned. The other tests add files of
 * their own, from faulty templates to an overlay folder and a scene, and check what loads, what
 * throws and what is left behind.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/engine/core/temp_assets.h"

using namespace engine;

namespace {

enum class Team { Friendly, Hostile };

struct Weapon : Component {
  float damage = 1;
  Team team = Team::Friendly;
};

struct Body : Component {
  float speed = 0;
  std::string label;
  Color tint;
  std::vector<int> path;
  Handle<GameObject> hand;
  Handle<Weapon> weapon;
  std::vector<Handle<GameObject>> points;
  // Stays 0 if Awake never runs; 1 means the weapon handle was already set when it did, -1 that it
  // was not.
  int awakeSawWeapon = 0;
  void Awake() override { awakeSawWeapon = weapon ? 1 : -1; }
};

struct TemplateTest : ::testing::Test {
  // Declared before world, so it is destroyed after it and the folder outlasts the world that
  // reads it.
  testing_support::TempAssets assets;
  std::unique_ptr<World> world;

  void SetUp() override {
    // The Body on the root refers to Arm/Hand, which comes later in the file, so its references
    // cannot be resolved while the fields are read in file order. The Gun child takes its content
    // from another file and its name and position from this one.
    assets.Write("Entity/Soldier.json", R"({
      "name": "Soldier", "tag": "Entity", "layer": "Water",
      "transform": {"position": [1, 2], "scale": [-1, 1]},
      "components": [{"type": "Body", "fields": {
          "speed": 3.5, "label": "士兵", "tint": "#FF000080", "path": [1, 2, 3],
          "hand": {"ref": "Arm/Hand"}, "weapon": {"ref": "Arm/Hand"},
          "points": [{"ref": ""}, {"ref": "Arm"}]}}],
      "children": [
        {"name": "Arm", "children": [
          {"name": "Hand", "components": [{"type": "Weapon", "fields": {"damage": 7, "team": "Hostile"}}]}]},
        {"name": "Gun", "template": "Entity/Gun", "transform": {"position": [0.5, 0]}}
      ]})");
    assets.Write("Entity/Gun.json", R"({"name": "GunRoot",
      "components": [{"type": "Body", "fields": {"hand": {"ref": "Barrel"}}}],
      "children": [{"name": "Barrel"}]})");
    world = std::make_unique<World>(WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
    auto& r = world->registry();
    // The enum is registered under a name that differs from the C++ type; error messages quote the
    // registered one.
    r.Enum<Team>("FactionsType", {{"Friendly", Team::Friendly}, {"Hostile", Team::Hostile}});
    r.Component<Weapon>("Weapon").Field("damage", &Weapon::damage).Field("team", &Weapon::team);
    r.Component<Body>("Body")
        .Field("speed", &Body::speed)
        .Field("label", &Body::label)
        .Field("tint", &Body::tint)
        .Field("path", &Body::path)
        .Field("hand", &Body::hand)
        .Field("weapon", &Body::weapon)
        .Field("points", &Body::points);
  }
};

// Every reference must lead to an object in the tree of s itself, so running this on two copies
// shows that neither points into the other. A failed ASSERT returns from this helper only; the
// calling test carries on.
void ExpectSoldier(GameObject& s) {
  auto& body = s.Get<Body>();
  GameObject* hand = s.FindChild("Arm/Hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(body.hand.Get(), hand);
  // The file names an object, but the handle has to hold that object's Weapon component.
  EXPECT_EQ(body.weapon.Get(), &hand->Get<Weapon>());
  ASSERT_EQ(body.points.size(), 2u);
  EXPECT_EQ(body.points[0].Get(), &s);
  EXPECT_EQ(body.points[1].Get(), s.FindChild("Arm"));
  EXPECT_EQ(body.awakeSawWeapon, 1) << "fields and references are set before Awake";
  GameObject* gun = s.FindChild("Gun");
  ASSERT_NE(gun, nullptr);
  // The nested template's reference is resolved below the gun, not below the soldier that contains
  // it.
  EXPECT_EQ(gun->Get<Body>().hand.Get(), gun->FindChild("Barrel"));
}

TEST_F(TemplateTest, NestedTemplateWithReferencesInstantiatedTwice) {
  GameObject& a = world->Instantiate("Entity/Soldier");
  GameObject& b = world->Instantiate("Entity/Soldier", Vec3{10, 0, 0}, 45);
  EXPECT_EQ(a.name(), "Soldier(Clone)");
  EXPECT_EQ(a.tag(), "Entity");
  EXPECT_EQ(a.layer(), 4);
  EXPECT_EQ(a.transform().localScale.x, -1);
  EXPECT_EQ(b.Position().x, 10);
  EXPECT_EQ(b.Rotation(), 45);
  ExpectSoldier(a);
  ExpectSoldier(b);
  EXPECT_NE(a.Get<Body>().hand.Get(), b.Get<Body>().hand.Get());
  auto& body = a.Get<Body>();
  EXPECT_EQ(body.speed, 3.5f);
  EXPECT_EQ(body.label, "士兵");
  // The last two digits of #FF000080 are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(body.tint.a, 128 / 255.0, 1e-6);
  EXPECT_EQ(body.path, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.FindChild("Arm/Hand")->Get<Weapon>().team, Team::Hostile);
  // The offset comes from the Gun entry in Soldier.json; Gun.json has no transform.
  EXPECT_EQ(a.FindChild("Gun")->transform().localPosition.x, 0.5f);
}

// A template once parsed stays to be had, as Instantiate keeps serving it, even when its file
// is gone; one never read is looked up on disk.
TEST_F(TemplateTest, HasTemplateAnswersFromTheCacheOnceParsed) {
  Assets& a = world->assets();
  EXPECT_TRUE(a.HasTemplate("Entity/Gun"));
  EXPECT_FALSE(a.HasTemplate("Entity/Nobody"));
  EXPECT_FALSE(a.HasTemplate("../Entity/Gun"));
  // This parses Gun, while Soldier is never instantiated in this test. Once both files are
  // deleted, the first must still be found and the second must not.
  world->Instantiate("Entity/Gun");
  std::filesystem::remove(assets.root() / "Entity/Gun.json");
  std::filesystem::remove(assets.root() / "Entity/Soldier.json");
  EXPECT_TRUE(a.HasTemplate("Entity/Gun"));
  EXPECT_EQ(world->Instantiate("Entity/Gun").name(), "GunRoot(Clone)");
  EXPECT_FALSE(a.HasTemplate("Entity/Soldier"));
  // A file written long after the world was made is found too, so the disk is asked at the time of
  // the call.
  assets.Write("Entity/Late.json", R"({"name": "Late"})");
  EXPECT_TRUE(a.HasTemplate("Entity/Late"));
}

TEST_F(TemplateTest, CloneRemapsReferencesIntoTheCopy) {
  GameObject& a = world->Instantiate("Entity/Soldier");
  // Changed on the live object, so a 9 in the copy can only come from a; the template would give
  // 3.5.
  a.Get<Body>().speed = 9;
  GameObject& c = world->Clone(a);
  EXPECT_EQ(c.name(), "Soldier(Clone)(Clone)");
  EXPECT_EQ(c.Get<Body>().speed, 9);
  ExpectSoldier(c);
  EXPECT_NE(c.Get<Body>().hand.Get(), a.Get<Body>().hand.Get());
}

TEST_F(TemplateTest, LoadErrorsNameFileAndFieldPath) {
  struct Case {
    const char* json;
    const char* expect;
  };
  // Each text has one fault, and the message must match in full: file, path to the entry, cause.
  // 18446744073709551615 is 2^64 - 1, an integer that fits 64 unsigned bits but not Int32. 1e300
  // is a valid double but far beyond the range of a float.
  const Case cases[] = {
      {R"({"name": "X", "components": [{"type": "Body", "fields": {"sped": 1}}]})",
       "Bad.json: components[0].fields.sped: unknown field of Body"},
      {R"({"name": "X", "components": [{"type": "Body", "fields": {"speed": "fast"}}]})",
       "Bad.json: components[0].fields.speed: expected a number"},
      {R"({"name": "X", "children": [{"name": "H", "components": [{"type": "Weapon", "fields": {"team": "Neutral"}}]}]})",
       "Bad.json: children[0].components[0].fields.team: 'Neutral' is not a member of FactionsType"},
      {R"({"name": "X", "components": [{"type": "Nope"}]})", "Bad.json: components[0].type: unknown component type 'Nope'"},
      {R"({"name": "X", "components": [{"type": "Body", "fields": {"hand": {"ref": "Missing"}}}]})",
       "Bad.json: components[0].fields.hand: reference to a missing object 'Missing'"},
      {R"({"name": "X", "components": [{"type": "Body", "fields": {"weapon": {"ref": ""}}}]})",
       "Bad.json: components[0].fields.weapon: referenced object has no Weapon component"},
      {R"({"name": "X", "components": [{"type": "Body", "fields": {"path": [1, 2.5]}}]})",
       "Bad.json: components[0].fields.path[1]: expected an integer (Int32)"},
      {R"({"name": "X", "layer": "Nowhere"})", "Bad.json: layer: unknown layer"},
      {R"({"name": "X", "components": [{"type": "Body", "fields": {"path": [18446744073709551615]}}]})",
       "Bad.json: components[0].fields.path[0]: number out of range for Int32"},
      {R"({"name": "X", "components": [{"type": "Body", "fields": {"speed": 1e300}}]})",
       "Bad.json: components[0].fields.speed: number out of range for Single"},
      {R"({"name": "X", "colour": 1})", "Bad.json: colour: unknown object entry"},
      {R"({"name": "X", )", "Bad.json: not valid JSON"},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string name = "Bad" + std::to_string(i++);
    assets.Write(name + ".json", c.json);
    std::string expected = c.expect;
    // Swaps the leading "Bad" for the numbered name, so the first case expects "Bad0.json: ..."
    // and the second "Bad1.json: ...". With a fresh name per case, nothing kept from an earlier
    // load can answer for a later one.
    expected.replace(0, 3, name);
    try {
      world->Instantiate(name);
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
  // Builds well-formed JSON with 5000 levels of children: the first loop opens an array and an
  // object per level, the second closes them, and the last brace closes the root. Depth is thus
  // the only ground for refusing it.
  std::string deep = R"({"name": "X")";
  for (int d = 0; d < 5000; ++d) deep += R"(, "children": [{"name": "X")";
  for (int d = 0; d < 5000; ++d) deep += "}]";
  deep += "}";
  assets.Write("Deep.json", deep);
  EXPECT_THROW(world->Instantiate("Deep"), AssetError) << "deep nesting is refused, not a stack overflow";
  EXPECT_THROW(world->Instantiate("Missing/Thing"), AssetError);
  EXPECT_THROW(world->Instantiate("../../etc/passwd"), AssetError);
  // All the loads above share this world, so one check covers every failure.
  EXPECT_TRUE(world->RootObjects(World::kPersistentScene).empty()) << "a failed load leaves nothing behind";
}

struct Record {
  std::string id;
  int cost = 0;
  Team team = Team::Friendly;
};

TEST_F(TemplateTest, DataRecordsLoadInPathOrder) {
  world->registry().Record<Record>("Record").Field("id", &Record::id).Field("cost", &Record::cost).Field("team", &Record::team);
  // Written before a.json on purpose: order of creation would put this record first, order of path
  // puts it second.
  assets.Write("Data/Thing/b.json", R"({"id": "乙", "cost": 2})");
  assets.Write("Data/Thing/a.json", R"({"id": "甲", "cost": 1, "team": "Hostile"})");
  auto records = world->assets().LoadRecords<Record>("Thing", world->registry());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, "甲");
  EXPECT_EQ(records[0].team, Team::Hostile);
  EXPECT_EQ(records[1].cost, 2);
  // This record lacks an id, and the whole load throws although a and b are still good. Leaving
  // out the team, as b does, is accepted.
  assets.Write("Data/Thing/c.json", R"({"cost": 3})");
  EXPECT_THROW(world->assets().LoadRecords<Record>("Thing", world->registry()), AssetError);
}

// A second folder mounted beside the first: records, templates and files of either are found,
// the main folder's copy wins where both have one, and neither can be left by a path.
TEST(AssetsOverlay, FindsFilesInEitherFolderAndTheMainFolderWins) {
  testing_support::TempAssets main, overlay, outside;
  main.Write("Data/Thing/a.json", R"({"id": "main a"})");
  main.Write("Data/Thing/c.json", R"({"id": "main c"})");
  overlay.Write("Data/Thing/a.json", R"({"id": "overlay a"})");
  overlay.Write("Data/Thing/b.json", R"({"id": "overlay b"})");
  overlay.Write("Entity/Ghost.json", R"({"name": "Ghost"})");
  outside.Write("secret.json", R"({"id": "secret"})");
  World world(WorldOptions{.assetsRoot = main.root(), .assetsOverlay = overlay.root(), .logToStderr = false});
  Assets& assets = world.assets();

  // a.json lies in both folders but is listed once, and b from the overlay is sorted in between
  // the main folder's files.
  EXPECT_EQ(assets.DataFiles("Thing"), (std::vector<std::string>{"Data/Thing/a.json", "Data/Thing/b.json", "Data/Thing/c.json"}));
  EXPECT_EQ(assets.ReadJson("Data/Thing/a.json")["id"], "main a");
  EXPECT_EQ(assets.ReadJson("Data/Thing/b.json")["id"], "overlay b");
  EXPECT_EQ(world.Instantiate("Entity/Ghost").name(), "Ghost(Clone)");

  // The temporary folders are siblings, so this path leads to a file that does exist; a refusal
  // cannot be put down to a missing file.
  const std::string escape = "../" + outside.root().filename().string() + "/secret.json";
  // Three ways out: climbing from the root, climbing from inside a subfolder, and an absolute
  // path, which would replace the root if simply joined to it.
  for (const std::string& bad : {escape, std::string("Entity/../../secret.json"), outside.root().string() + "/secret.json"}) {
    EXPECT_TRUE(assets.Resolve(bad).empty()) << bad;
    EXPECT_THROW(assets.ReadJson(bad), AssetError) << bad;
  }
  EXPECT_TRUE(assets.DataFiles("../Thing").empty());

  Assets alone(main.root());
  EXPECT_FALSE(alone.Exists("Entity/Ghost.json")) << "without the overlay its files are not there";
  EXPECT_EQ(alone.DataFiles("Thing").size(), 2u);
}

TEST_F(TemplateTest, ScenesLoadAdditivelyAndUnload) {
  // One object is written out in place, the other comes from a template. The scene's name replaces
  // GunRoot, and no "(Clone)" is added as Instantiate would.
  assets.Write("Scenes/Hub.json", R"({"objects": [
      {"name": "Floor", "components": [{"type": "Weapon"}]},
      {"template": "Entity/Gun", "name": "Prop", "transform": {"position": [3, 0]}}]})");
  GameObject& manager = world->CreateObject("Manager");
  struct Loader : Component {
    std::vector<std::string>* log = nullptr;
  };
  auto& loader = manager.AddComponent<Loader>();
  std::vector<std::string> log;
  // The world and the log are parameters, not captures. The lambda is a temporary that is gone
  // after this statement, while a coroutine keeps its parameters in its own frame until it ends.
  loader.StartRoutine([](World& w, std::vector<std::string>& l) -> Routine {
    SceneOperation op = w.LoadSceneAdditive("Hub");
    co_await op;
    l.push_back(op.failed() ? "failed" : "loaded");
    SceneOperation bad = w.LoadSceneAdditive("Nope");
    co_await bad;
    l.push_back(bad.failed() ? "failed" : "loaded");
  }(*world, log));
  world->Tick(3);
  EXPECT_EQ(log, (std::vector<std::string>{"loaded", "failed"}));
  const Scene* hub = world->FindScene("Hub");
  ASSERT_NE(hub, nullptr);
  // The second one is the persistent scene, which holds manager.
  EXPECT_EQ(world->LoadedScenes().size(), 2u);
  auto roots = world->RootObjects(hub->id);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[1]->name(), "Prop");
  EXPECT_EQ(roots[1]->Position().x, 3);
  // A handle turns false once its object is destroyed, where the raw pointer in roots would
  // dangle.
  Handle<GameObject> floor = roots[0]->handle();
  auto op = world->UnloadScene("Hub");
  world->Tick();
  EXPECT_TRUE(op.isDone());
  EXPECT_FALSE(floor);
  EXPECT_EQ(world->FindScene("Hub"), nullptr);
  EXPECT_TRUE(manager.activeInHierarchy()) << "the persistent scene stays";
  auto refused = world->UnloadScene("DontDestroyOnLoad");
  world->Tick();
  EXPECT_TRUE(refused.failed());
}

}  // namespace
