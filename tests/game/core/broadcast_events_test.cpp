/*
 * Raises broadcast events in an offline world and compares what reaches the visual receivers with
 * expected text lines. The fixture puts a recording log in place of the real receivers, then
 * starts offline mode and ticks, so that a local player exists for the events to name. Damage
 * numbers are not recorded there; they are read back from the UI components in the world. Further
 * tests send broken payloads straight through the network client and count the log lines they
 * leave. The last test checks the lookup of entities by identity against a plain scan.
 */
#include <gtest/gtest.h>

#include "game/core/broadcast_sinks.h"
#include "game/core/uuid.h"
#include "game/core/uuid_index.h"
#include "game/ui/ui_damage_info.h"
#include "tests/game/core/core_world.h"

using namespace engine;
using namespace game;

namespace {

/// What reached the visual receivers, one line each.
struct SinkLog {
  std::vector<std::string> lines;
  // Each receiver captures this log's address, so the log must stay where it is for as long as the
  // world may call them. Sounds and effects record only the x of their position, which is why the
  // tests tell positions apart by x.
  void Install(World& world) {
    auto& s = BroadcastSinks::Of(world);
    s.flashWhite = [this](GameObject& e) { lines.push_back("flash " + e.Get<UUID>().ID()); };
    s.playSound = [this](Vec3 p, const std::string& id) { lines.push_back(fmt::format("sound {} {}", id, p.x)); };
    s.showEffect = [this](const std::string& id, Vec3 p, float a, bool f) {
      lines.push_back(fmt::format("effect {} {} {} {}", id, p.x, a, f));
    };
    s.showParticle = [this](const std::string& id, Handle<GameObject> follow, Vec3) {
      // A null handle is written as "-", so a particle with nothing to follow still leaves a line
      // that can be compared.
      lines.push_back(fmt::format("particle {} {}", id, follow ? follow->Get<UUID>().ID() : "-"));
      return true;
    };
    s.cameraImpulse = [this](std::int32_t shape, float t, float f, Vec3) {
      lines.push_back(fmt::format("impulse {} {} {}", shape, t, f));
    };
  }
};

struct EventsTest : game_testing::CoreWorldTest {
  SinkLog sinks;

  // The base set-up comes first because it provides the world. The receivers are installed before
  // offline mode starts, so nothing raised from then on is missed.
  void SetUp() override {
    CoreWorldTest::SetUp();
    sinks.Install(*world);
    NetworkManager::StartOfflineMode();
    world->Tick();
  }
  // Needs a local player: the pointer is dereferenced unchecked.
  std::string MineId() { return NetworkManager::GetMinePlayer()->Get<UUID>().ID(); }
  std::vector<UIDamageInfo*> Numbers() { return world->FindObjectsOfType<UIDamageInfo>(true); }
};

TEST_F(EventsTest, DamageNumbersShowOnTheSenderAndFlashOnlyRealDamage) {
  const std::string id = MineId();
  // 12.7 is cut to 12, not rounded to 13, and this red number on a known entity is the one call in
  // the test that flashes.
  NetworkManager::SyncCreateUIDamageInfo(id, 12.7f, true, "#ff0000", {3, 4});
  auto numbers = Numbers();
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->text, "<color=#ff0000>12</color>");
  EXPECT_TRUE(numbers[0]->redOutline);
  EXPECT_EQ(sinks.lines, (std::vector<std::string>{"flash " + id}));

  sinks.lines.clear();
  NetworkManager::SyncCreateUIDamageInfo(id, 30, false, "#b4ee00", {0, 0});  // a heal
  NetworkManager::SyncCreateUIDamageInfo(id, 0.1f, false, "#ff0000", {0, 0});
  NetworkManager::SyncCreateUIDamageInfo("no-such-entity", 50, false, "#ff0000", {0, 0});
  EXPECT_TRUE(sinks.lines.empty());
  EXPECT_EQ(Numbers().size(), 1u) << "each number went back to the pool and was re-used";
  // The text shows which call wrote last. 30 was replaced by the 0.1 call's "Inval", and the call
  // for the unknown entity left that alone, or the text would read 50.
  EXPECT_EQ(Numbers()[0]->text, "<color=#ff0000>Inval</color>");
}

// Fractions are cut off, so 7.99 reads 7, while 0.4 reads "Inval" instead of 0. At 1e8 the digits
// give way to "Kill". 99999928 lies below that limit and is exact as a float, since floats of this
// size are 8 apart, so its digits can be compared literally.
TEST_F(EventsTest, DamageNumberTexts) {
  struct Case {
    float amount;
    const char* text;
  };
  const Case cases[] = {{0.4f, "<color=#00FF00>Inval</color>"}, {-3, ""}, {1e8f, "<color=#00FF00>Kill</color>"},
                        {99999928.0f, "<color=#00FF00>99999928</color>"}, {7.99f, "<color=#00FF00>7</color>"}};
  // One component serves all the cases, so each call must fully replace the text the case before
  // it left.
  auto& info = world->CreateObject("n").AddComponent<UIDamageInfo>();
  for (const Case& c : cases) {
    info.SetUIDamageInfo(c.amount, false, "#00FF00");
    EXPECT_EQ(info.text, c.text) << c.amount;
  }
}

TEST_F(EventsTest, SoundEffectParticleAndImpulseReachTheirReceivers) {
  const std::string id = MineId();
  GameObject& mine = *NetworkManager::GetMinePlayer();
  mine.SetActive(false);  // a particle follows an inactive entity too
  NetworkManager::SyncCreateSound({1, 0, 0}, "Hit");
  NetworkManager::SyncCreateEffect("Boom", {2, 0, 0}, 45, true);
  NetworkManager::SyncCreateEffect("", {2, 0, 0}, 45, true);
  NetworkManager::SyncCreateEffect("Boom", {3, 0, 0}, 0, false);  // the short form, without angle and mirror
  NetworkManager::SyncCreateParticle("Smoke", id, {});
  // An identity that matches no entity does not stop the particle: it is shown with a null follow
  // handle, the "particle Smoke -" line below.
  NetworkManager::SyncCreateParticle("Smoke", "nobody", {});
  NetworkManager::SyncCreateParticle("", id, {});
  mine.SetActive(true);
  // At the origin the distance to (3, 4, 0) is exactly 5. Radius 5 therefore still reaches the
  // character and 4.9 does not, which leaves a single impulse line.
  mine.SetPosition({0, 0, 0});
  NetworkManager::SyncCreateCameraImpulse({3, 4, 0}, 5, 2, 0.5f, 1.5f, {});   // exactly at the radius
  NetworkManager::SyncCreateCameraImpulse({3, 4, 0}, 4.9f, 2, 0.5f, 1.5f, {});
  // The whole list is compared, so order counts, and a line from a call that should show nothing
  // would fail the test too.
  EXPECT_EQ(sinks.lines, (std::vector<std::string>{"sound Hit 1", "effect Boom 2 45 true", "effect Boom 3 0 false",
                                                   "particle Smoke " + id,
                                                   "particle Smoke -", "impulse 2 0.5 1.5"}));
}

// Offline, numbers, sounds and effects reach this client's receivers without a payload; what they do
// is what the packed event does (a listener in the manager's place forces that way), and what
// the reader would refuse still goes through it to be dropped with its line.
TEST_F(EventsTest, OfflineNumbersSoundsAndEffectsActAsThePackedEventDoes) {
  const std::string id = MineId();
  // Mixes four valid calls with six that must be refused: the colour "red", an infinite amount, a
  // NaN number position, a NaN sound position, a NaN effect angle and an infinite effect position.
  const auto send = [&] {
    NetworkManager::SyncCreateUIDamageInfo(id, 12.7f, true, "#ff0000", {3, 4});
    NetworkManager::SyncCreateUIDamageInfo(id, 5, false, "red", {0, 0});
    NetworkManager::SyncCreateUIDamageInfo(id, INFINITY, false, "#ff0000", {0, 0});
    NetworkManager::SyncCreateUIDamageInfo(id, 5, false, "#ff0000", {NAN, 0});
    NetworkManager::SyncCreateSound({1, 0, 0}, "Hit");
    NetworkManager::SyncCreateSound({1, NAN, 0}, "Hit");
    NetworkManager::SyncCreateEffect("Boom", {2, 1, 0}, 45, true);
    NetworkManager::SyncCreateEffect("Boom", {2, 1, 0}, NAN, true);
    NetworkManager::SyncCreateEffect("Boom", {2, 1, INFINITY}, 0, false);
    // A heal, in a colour that goes by number: no flash. The pool gives the number above again.
    NetworkManager::SyncCreateUIDamageInfo(id, 30, false, "#b4ee00", {0, 7});
  };
  struct Outcome {
    std::vector<std::string> sinks;
    std::vector<std::string> numbers;
    int dropped = 0;
  };
  // Both logs are emptied before sending, so an outcome holds the lines of its own pass only. The
  // number components are not cleared; they stay in the world from one pass to the next.
  const auto run = [&] {
    log->Clear();
    sinks.lines.clear();
    send();
    Outcome o{sinks.lines, {}, log->CountContaining("dropped")};
    // x takes a random offset
    for (UIDamageInfo* n : Numbers()) o.numbers.push_back(fmt::format("{} at y {}", n->text, n->gameObject().Position().y));
    return o;
  };
  // Has to run before the listener is replaced below, since it is the pass that takes the direct
  // route.
  const Outcome straight = run();
  auto& onEvent = NetworkServiceOf(*world).callbacks().onEvent;
  // The init-capture copies the current handler before the assignment, so the wrapper calls the
  // old handler and not itself. It passes its arguments on unchanged; only the route differs.
  onEvent = [forward = onEvent](std::uint8_t code, const net::Value& payload, std::int32_t sender) { forward(code, payload, sender); };
  const Outcome packed = run();
  EXPECT_EQ(straight.sinks, (std::vector<std::string>{"flash " + id, "sound Hit 1", "effect Boom 2 45 true"}));
  // Two valid numbers were sent but one component is left: the 12 was overwritten by the 30, whose
  // y of 7 shows that the position was replaced too.
  EXPECT_EQ(straight.numbers, (std::vector<std::string>{"<color=#b4ee00>30</color> at y 7"}));
  EXPECT_EQ(straight.dropped, 6);
  EXPECT_EQ(packed.sinks, straight.sinks);
  EXPECT_EQ(packed.numbers, straight.numbers);
  EXPECT_EQ(packed.dropped, straight.dropped);
}

// Sends each payload with its event code through the client, as a peer's data would be shaped, and
// expects a single "dropped" line and no visible result.
TEST_F(EventsTest, MalformedPayloadsAreDroppedWithOneLine) {
  auto& client = NetworkServiceOf(*world).client();
  const std::string id = MineId();
  // Clip and state 1 are known, so that only the flaw named makes an entry bad.
  BroadcastSinks::Of(*world).soundIds.Assign({"Hit"});
  BroadcastSinks::Of(*world).effectStates.Assign({"Boom"});
  using net::Value;
  using net::ValueArray;
  // The flaws are of several kinds: a payload that is no array, one with too few values, a value
  // of the wrong type, an unknown number, and a value that is out of range or not finite.
  const std::pair<std::uint8_t, Value> bad[] = {
      {1, Value(ValueArray{Value(id), Value(5.0f), Value(false), Value("red"), Value(net::Vec2{})})},
      {1, Value(ValueArray{Value(id), Value(5.0f), Value(false), Value("#ff0000\"><b>"), Value(net::Vec2{})})},
      {1, Value(ValueArray{Value(id), Value("5"), Value(false), Value("#ff0000"), Value(net::Vec2{})})},
      {1, Value(ValueArray{Value(id), Value(5.0f)})},
      {1, Value(ValueArray{Value(true), Value(5.0f), Value(false), Value("#ff0000"), Value(net::Vec2{})})},
      {1, Value(ValueArray{Value(id), Value(5.0f), Value(false), Value(999), Value(net::Vec2{})})},
      {2, Value("Hit")},
      {2, Value(ValueArray{Value(net::Vec2{}), Value(999)})},
      {3, Value(ValueArray{Value("Boom"), Value(1.0f), Value(1.0f), Value(true)})},
      {3, Value(ValueArray{Value(true), Value(net::Vec2{}), Value(1.0f), Value(true)})},
      {3, Value(ValueArray{Value(999), Value(net::Vec2{}), Value(1.0f), Value(true)})},
      {3, Value(ValueArray{Value("Boom"), Value(1.0f)})},
      {4, Value(ValueArray{Value("Smoke"), Value(3.5f), Value(net::Vec3{})})},
      {4, Value(ValueArray{Value(999), Value(""), Value(net::Vec3{})})},
      {5, Value(ValueArray{Value(net::Vec3{}), Value(NAN), Value(1), Value(1.0f), Value(1.0f), Value(net::Vec3{})})},
      // A frame's batches: one bad entry drops the whole event, before any of it plays.
      {6, Value(ValueArray{Value(1), Value(5), Value(4)})},
      {6, Value(ValueArray{Value(1), Value(5), Value(4), Value(0), Value(1.0f)})},
      {6, Value(ValueArray{Value(1), Value(5), Value(4), Value(0), Value(0), Value(1), Value(-5), Value(4), Value(0), Value(0)})},
      {6, Value(ValueArray{Value(1), Value(5), Value(99 * 4), Value(0), Value(0)})},
      {6, Value(ValueArray{Value(1), Value(200000000), Value(4), Value(0), Value(0)})},
      {7, Value(ValueArray{})},
      {7, Value(ValueArray{Value(1), Value(0), Value(0), Value(999), Value(0), Value(0)})},
      {7, Value(ValueArray{Value(1), Value(6400001), Value(0)})},
      {7, Value(ValueArray(3 * 65, Value(1)))},
      {8, Value(ValueArray{Value(1), Value(0), Value(0)})},
      {8, Value(ValueArray{Value(1), Value(0), Value(-6400001), Value(0)})},
      {8, Value(ValueArray{Value(1), Value(0), Value(0), Value(2000000000)})},
      {8, Value(ValueArray{Value("Boom"), Value(0), Value(0), Value(0)})},
  };
  for (const auto& [code, payload] : bad) {
    // Cleared for each payload, so the count of 1 belongs to this entry alone and a silent drop
    // cannot hide behind an earlier line.
    log->Clear();
    client.RaiseEvent(code, payload);
    EXPECT_EQ(log->CountContaining("dropped"), 1) << int(code);
  }
  // Checked once after the loop: an entry that was logged as dropped but had partly played would
  // still show up here.
  EXPECT_TRUE(sinks.lines.empty());
  EXPECT_TRUE(Numbers().empty());
}

// The scan serves as the reference answer. Inactive, untagged, duplicate, renamed and unknown
// identities are all asked for, and the index must return the same object or the same null.
TEST_F(EventsTest, TheIdentityIndexAgreesWithTheScan) {
  std::vector<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    GameObject& o = world->Instantiate("Entity/Bullet/Ball");
    ids.push_back(o.Get<UUID>().ID());
    // The steps of 3 and 5 overlap, giving every mix: 0 and 15 are inactive and untagged, 3 only
    // inactive, 5 only untagged, 1 neither.
    if (i % 3 == 0) o.SetActive(false);
    if (i % 5 == 0) o.SetTag("Untagged");
  }
  // Two objects sharing an identity, and a renamed one.
  world->Instantiate("Entity/Bullet/Ball").Get<UUID>().SetID(ids[4]);
  // The identity this object had before stays in ids, so the loop also asks for a name that its
  // holder has given up.
  world->FindObjectsOfType<UUID>(true)[7]->SetID("renamed");
  ids.push_back("renamed");
  ids.push_back("never-seen");
  auto& index = UUIDIndex::Of(*world);
  for (const std::string& id : ids) {
    EXPECT_EQ(index.FindActiveEntity(*world, id), UUIDIndex::ScanActiveEntity(*world, id)) << id;
    EXPECT_EQ(index.FindAnyEntity(*world, id), UUIDIndex::ScanAnyEntity(*world, id)) << id;
  }
  // The first holder of a shared identity goes; the other one answers alone.
  GameObject* firstOfFour = UUIDIndex::ScanAnyEntity(*world, ids[4]);
  ASSERT_NE(firstOfFour, nullptr);
  world->Destroy(*firstOfFour);
  world->Tick();
  // Null is ruled out first, because the comparison after it would also pass if both lookups found
  // nothing.
  ASSERT_NE(index.FindAnyEntity(*world, ids[4]), nullptr);
  EXPECT_EQ(index.FindAnyEntity(*world, ids[4]), UUIDIndex::ScanAnyEntity(*world, ids[4]));
  // This lookup finds the object before it is destroyed, so the final check shows that the index
  // does not go on returning an entry it has already served.
  GameObject* gone = index.FindAnyEntity(*world, ids[2]);
  ASSERT_NE(gone, nullptr);
  world->Destroy(*gone);
  world->Tick();
  EXPECT_EQ(index.FindAnyEntity(*world, ids[2]), nullptr);
}

}  // namespace
