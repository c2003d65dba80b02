/*
 * Runs timelines written as JSON text through a player and compares the hooks their clips hear, in
 * exact order, with literal lists. Track, Clip and Timeline build the text, the fixture's world
 * turns it into a player, Play and ticks of 0.25 s drive it, and Take hands back the log. A log
 * line holds the label, the hook, the clip-local time after @, the count of process calls after #
 * and the bound object's name after >. Later tests cover speed, separate state, reuse of ended
 * plays, bindings and failed loads.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "engine/reflect/asset_error.h"
#include "tests/engine/timeline/timeline_fixture.h"

using namespace engine;
using engine::timeline::TimelinePlayer;
using timeline_test::TimelineWorld;

namespace {

// The clips go into the array as raw text, so the caller joins several with a comma. Nothing is
// escaped, so a name must not hold a quote or a backslash.
std::string Track(const std::string& name, const std::string& clips) {
  return R"({"name": ")" + name + R"(", "type": "Skill", "clips": [)" + clips + "]}";
}
// extra is pasted straight after the duration, so it must be empty or begin with a comma, as in ,
// "action": "pause".
std::string Clip(const std::string& label, double start, double duration, const std::string& extra = "") {
  std::ostringstream s;
  s << R"({"kind": "Probe", "label": ")" << label << R"(", "start": )" << start << R"(, "duration": )" << duration
    << extra << "}";
  return s.str();
}
// No duration field is written unless extra brings one, so the length comes from the clips: with
// clips ending at 0.5, 0.75 and 0.35, the play ends at 0.75, the latest end.
std::string Timeline(const std::vector<std::string>& tracks, const std::string& extra = "") {
  std::string s = R"({"id": "Fixture")" + extra + R"(, "tracks": [)";
  for (std::size_t i = 0; i < tracks.size(); ++i) s += (i ? ", " : "") + tracks[i];
  return s + "]}";
}

/// One scripted run: the timeline, the steps ("tick", "evaluate", "pause", "stop", "play",
/// "settime <t>") after a first Play, and every hook heard, in order.
struct Script {
  const char* name;
  std::string timeline;
  std::vector<std::string> steps;
  std::vector<std::string> expected;
};

class CallbackOrder : public ::testing::TestWithParam<Script> {};

// Play comes before the steps, so the start hooks lead each list. The log is read once, after the
// last step, so a hook heard after the play has ended fails the row too.
TEST_P(CallbackOrder, HooksComeInTheDocumentedOrder) {
  TimelineWorld w;
  TimelinePlayer& player = w.Player(GetParam().timeline);
  player.Play();
  for (const std::string& step : GetParam().steps) {
    if (step == "tick") w.world.Tick();
    if (step == "evaluate") player.Evaluate();
    if (step == "pause") player.Pause();
    if (step == "stop") player.Stop();
    if (step == "play") player.Play();
    // rfind with position 0 is a prefix test, and substr(8) drops the eight characters of "settime
    // ", so "settime 0.5" passes 0.5.
    if (step.rfind("settime ", 0) == 0) player.SetTime(std::stod(step.substr(8)));
  }
  EXPECT_EQ(w.Take(), GetParam().expected);
}

// Ends just after the colon, so the target time must be appended as text: kSetTime + "0.75"
// completes the extra argument of Clip.
const std::string kSetTime = R"(, "action": "settime", "value": )";

// In PlainPlay the frames land at 0.25, 0.5 and 0.75. The second leaves A, enters C at its local 0
// and crosses B, which lies from 0.3 to 0.35 and so is shown its last moment, 0.05; the third
// reaches the end, and the fourth adds nothing. A time set from a callback is evaluated as it
// stands in the next frame, without the usual 0.25 added. In ZeroLengthClip, A plays in the step
// from 0.5 to 0.75, and its start hook follows B's although it is listed first.
INSTANTIATE_TEST_SUITE_P(
    Table, CallbackOrder,
    ::testing::Values(
        // A clip shorter than the frame, crossed in one step, still gets its frame; the end
        // evaluates at the duration, then every clip hears graph-stop.
        Script{"PlainPlay",
               Timeline({Track("Main", Clip("A", 0, 0.5) + "," + Clip("C", 0.5, 0.25)), Track("Short", Clip("B", 0.3, 0.05))}),
               {"tick", "tick", "tick", "tick"},
               {"A.start", "C.start", "B.start",
                "A.play@0.25", "A.prepare@0.25", "A.process@0.25#1",
                "A.pause@0.5", "C.play@0", "C.prepare@0", "B.play@0.05", "B.prepare@0.05", "C.process@0#1",
                "B.process@0.05#1", "B.pause@0.05",
                "C.pause@0.25", "A.stop", "C.stop", "B.stop"}},
        // SetTime from callbacks: the rest of the frame stays at the old time, the last call wins.
        Script{"SetTimeInsideACallback",
               Timeline({Track("One", Clip("A", 0, 1, kSetTime + "0.75")), Track("Two", Clip("B", 0, 1, kSetTime + "0.5"))}),
               {"tick", "tick"},
               {"A.start", "B.start",
                "A.play@0.25", "A.prepare@0.25", "B.play@0.25", "B.prepare@0.25", "A.process@0.25#1", "B.process@0.25#1",
                "A.prepare@0.5", "B.prepare@0.5", "A.process@0.5#2", "B.process@0.5#2"}},
        // A forward jump skips the clips it passes over.
        Script{"ForwardJumpSkips",
               Timeline({Track("Main", Clip("A", 0, 0.5, kSetTime + "1.5") + "," + Clip("B", 0.75, 0.25) + "," +
                                           Clip("C", 1.25, 0.75))}),
               {"tick", "tick", "tick"},
               {"A.start", "B.start", "C.start",
                "A.play@0.25", "A.prepare@0.25", "A.process@0.25#1",
                "A.pause@0.5", "C.play@0.25", "C.prepare@0.25", "C.process@0.25#1",
                "C.prepare@0.5", "C.process@0.5#2"}},
        // A backward jump re-enters a clip whose behaviour keeps its state.
        Script{"BackwardJumpReenters",
               Timeline({Track("Main", Clip("A", 0, 0.5) + "," + Clip("B", 0.5, 0.5, kSetTime + "0.25"))}),
               {"tick", "tick", "tick", "tick"},
               {"A.start", "B.start",
                "A.play@0.25", "A.prepare@0.25", "A.process@0.25#1",
                "A.pause@0.5", "B.play@0", "B.prepare@0", "B.process@0#1",
                "B.pause@0", "A.play@0.25", "A.prepare@0.25", "A.process@0.25#2",
                "A.pause@0.5", "B.play@0", "B.prepare@0", "B.process@0#2"}},
        // A pause from a callback ends the evaluation: the other track's clip is not processed.
        Script{"PauseFromACallback",
               Timeline({Track("One", Clip("A", 0, 1, R"(, "action": "pause")")), Track("Two", Clip("B", 0, 1))}),
               {"tick", "tick"},
               {"A.start", "B.start", "A.play@0.25", "A.prepare@0.25", "B.play@0.25", "B.prepare@0.25",
                "A.process@0.25#1", "A.pause@0.25", "B.pause@0.25"}},
        Script{"StopFromACallback",
               Timeline({Track("One", Clip("A", 0, 1, R"(, "action": "stop")")), Track("Two", Clip("B", 0, 1))}),
               {"tick", "tick"},
               {"A.start", "B.start", "A.play@0.25", "A.prepare@0.25", "B.play@0.25", "B.prepare@0.25",
                "A.process@0.25#1", "A.pause@0.25", "B.pause@0.25", "A.stop", "B.stop"}},
        // Deactivating (pooling) the player's object from a callback ends the play once.
        Script{"DeactivateFromACallback",
               Timeline({Track("One", Clip("A", 0, 1, R"(, "action": "deactivate")")), Track("Two", Clip("B", 0, 1))}),
               {"tick", "tick"},
               {"A.start", "B.start", "A.play@0.25", "A.prepare@0.25", "B.play@0.25", "B.prepare@0.25",
                "A.process@0.25#1", "A.pause@0.25", "B.pause@0.25", "A.stop", "B.stop"}},
        // Graph-stop runs once per graph even when a stop hook pools the object.
        Script{"PoolingFromGraphStop",
               Timeline({Track("One", Clip("A", 0, 1, R"(, "action": "deactivate", "hook": "stop")"))}),
               {"tick", "stop", "stop"},
               {"A.start", "A.play@0.25", "A.prepare@0.25", "A.process@0.25#1", "A.pause@0.25", "A.stop"}},
        // A timeline of length 0 plays one frame and ends.
        Script{"ZeroDuration", Timeline({Track("One", Clip("A", 0, 0))}), {"tick", "tick"},
               {"A.start", "A.play@0", "A.prepare@0", "A.process@0#1", "A.pause@0", "A.stop"}},
        // A zero-length clip inside a longer timeline gets exactly one frame.
        Script{"ZeroLengthClip", Timeline({Track("One", Clip("A", 0.5, 0) + "," + Clip("B", 0, 1))}),
               {"tick", "tick", "tick"},
               {"B.start", "A.start", "B.play@0.25", "B.prepare@0.25", "B.process@0.25#1",
                "B.prepare@0.5", "B.process@0.5#2",
                "B.prepare@0.75", "A.play@0", "A.prepare@0", "B.process@0.75#3", "A.process@0#1", "A.pause@0"}},
        // Evaluate lets t = 0 act in the frame of the Play; a new Play ends the running graph.
        Script{"EvaluateAtZeroAndReplay", Timeline({Track("One", Clip("A", 0, 0.5))}),
               {"evaluate", "tick", "play", "tick"},
               {"A.start", "A.play@0", "A.prepare@0", "A.process@0#1", "A.prepare@0.25", "A.process@0.25#2",
                "A.pause@0.25", "A.stop", "A.start", "A.play@0.25", "A.prepare@0.25", "A.process@0.25#1"}},
        // A behaviour that throws loses only that call.
        Script{"AThrowingClipLosesOnlyItsCall",
               Timeline({Track("One", Clip("A", 0, 1, R"(, "action": "throw")")), Track("Two", Clip("B", 0, 1))}),
               {"tick"},
               {"A.start", "B.start", "A.play@0.25", "A.prepare@0.25", "B.play@0.25", "B.prepare@0.25",
                "A.process@0.25#1", "B.process@0.25#1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each frame adds 0.25 s times the world's time scale times the player's speed. Two frames give
// 0.5 s, which is 0.25 at speed 0.5 and 1.0 at speed 2.
TEST(TimelinePlayerTest, SpeedScalesTheAdvanceAndTimeScaleZeroHoldsIt) {
  TimelineWorld w;
  const std::string text = Timeline({Track("One", Clip("A", 0, 4))});
  TimelinePlayer& slow = w.Player(text, "Slow");
  TimelinePlayer& fast = w.Player(text, "Fast");
  slow.speed = 0.5f;
  fast.speed = 2;
  slow.Play();
  fast.Play();
  w.world.Tick(2);
  EXPECT_DOUBLE_EQ(slow.time(), 0.25);
  EXPECT_DOUBLE_EQ(fast.time(), 1.0);
  w.world.time().timeScale = 0;
  w.world.Tick(3);
  EXPECT_DOUBLE_EQ(slow.time(), 0.25);
  EXPECT_DOUBLE_EQ(fast.time(), 1.0);
  EXPECT_TRUE(fast.isPlaying()) << "a frozen game keeps the play, without advancing it";
  w.world.time().timeScale = 1;
  // Six frames at speed 2 add 3 s to the 1 s already played, which lands exactly on the 4 s end.
  w.world.Tick(6);
  EXPECT_FALSE(fast.isPlaying());
  EXPECT_DOUBLE_EQ(fast.time(), 4.0) << "the end evaluates at the duration";
}

// Both players use the same text and label, so only the time and the count tell their lines apart.
// The count starts at 1 for the second player and returns to 1 when the first is played anew;
// shared state would carry it on.
TEST(TimelinePlayerTest, PlayersAndPlaysNeverShareBehaviourState) {
  TimelineWorld w;
  const std::string text = Timeline({Track("One", Clip("A", 0, 1))});
  TimelinePlayer& first = w.Player(text, "First");
  TimelinePlayer& second = w.Player(text, "Second");
  first.Play();
  w.world.Tick();
  second.Play();
  w.world.Tick();
  first.Play();
  w.world.Tick();
  std::vector<std::string> processed;
  for (const auto& line : w.Take())
    if (line.find("process") != std::string::npos) processed.push_back(line);
  EXPECT_EQ(processed, (std::vector<std::string>{"A.process@0.25#1", "A.process@0.5#2", "A.process@0.25#1",
                                                 "A.process@0.25#1", "A.process@0.5#2"}));
}

// RemadeProbe logs a remake when an ended play's behaviour is taken again. The three parts try a
// replay on one player, a second player holding the same asset, and a Play called from the clip's
// own hook.
TEST(TimelinePlayerTest, APlayRemakesAnEndedPlaysBehavioursAsNewUnlessAHookStillHoldsThem) {
  TimelineWorld w;
  const std::string remade = R"({"kind": "RemadeProbe", "label": "R", "start": 0, "duration": 1})";
  TimelinePlayer& player = w.Player(Timeline({Track("One", remade)}));
  player.Play();
  w.world.Tick();
  // Play on a running player ends that play first, hence pause and stop before remake. The count
  // after it is 1 again, so nothing of the old count is kept.
  player.Play();
  w.world.Tick();
  EXPECT_EQ(w.Take(), (std::vector<std::string>{"R.start", "R.play@0.25", "R.prepare@0.25", "R.process@0.25#1",
                                                "R.pause@0.25", "R.stop", "R.remake", "R.start", "R.play@0.25",
                                                "R.prepare@0.25", "R.process@0.25#1"}));

  // Another player of the same timeline takes the ended play's graph.
  player.Stop();
  TimelinePlayer& other = w.Player(Timeline({Track("One", remade)}), "Other");
  other.SetAsset(player.playableAsset());
  other.Play();
  w.world.Tick();
  EXPECT_EQ(w.Take(), (std::vector<std::string>{"R.pause@0.25", "R.stop", "R.remake", "R.start", "R.play@0.25",
                                                "R.prepare@0.25", "R.process@0.25#1"}));

  // A play from the clip's own hook: the evaluation still runs the old behaviour, so a new one is made.
  const std::string replaying = R"({"kind": "RemadeProbe", "label": "H", "start": 0, "duration": 1, "action": "play"})";
  TimelinePlayer& hooked = w.Player(Timeline({Track("One", replaying)}), "Hooked");
  hooked.Play();
  w.world.Tick();
  // A remake line here would mean that the behaviour was reset in the middle of its own hook.
  for (const std::string& line : w.Take()) EXPECT_NE(line, "H.remake");
  EXPECT_TRUE(hooked.isPlaying());
}

// A's lines follow the binding of output 0: Target at 0.25, Later at 0.5 and 0.75, nothing at 1. B
// is never bound, so its lines carry no name.
TEST(TimelinePlayerTest, BindingsAreHandlesAndANewAssetClearsThem) {
  TimelineWorld w;
  TimelinePlayer& player =
      w.Player(Timeline({Track("Caster", Clip("A", 0, 2)), Track("Other", Clip("B", 0, 2))}));
  auto outputs = player.Outputs();
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].trackName, "Caster");
  EXPECT_EQ(outputs[1].trackType, "Skill");

  GameObject& target = w.world.CreateObject("Target");
  GameObject& later = w.world.CreateObject("Later");
  EXPECT_TRUE(player.SetBinding(0, target.handle()));
  EXPECT_FALSE(player.SetBinding(2, target.handle()));
  player.Play();
  w.world.Tick();
  player.SetBinding(0, later.handle());
  w.world.Tick();
  w.world.Destroy(later);  // gone at the end of this frame
  // Later still exists during the first of these frames, at 0.75, and is gone in the second, at 1.
  w.world.Tick(2);

  player.SetAsset(player.playableAsset());
  player.Play();
  w.world.Tick();
  std::vector<std::string> processed;
  for (const auto& line : w.Take())
    if (line.find(".process") != std::string::npos) processed.push_back(line);
  EXPECT_EQ(processed, (std::vector<std::string>{"A.process@0.25#1>Target", "B.process@0.25#1", "A.process@0.5#2>Later",
                                                 "B.process@0.5#2", "A.process@0.75#3>Later", "B.process@0.75#3",
                                                 "A.process@1#4", "B.process@1#4", "A.process@0.25#1",
                                                 "B.process@0.25#1"}))
      << "a rebinding acts from the next frame, a destroyed binding reads unbound, and SetAsset clears bindings";
}

struct BadTimeline {
  const char* name;
  std::string text;
  // Written from the root with zero-based indexes; for a missing field it is the place where the
  // field should have been.
  std::string fieldPath;
};

class TimelineLoadErrors : public ::testing::TestWithParam<BadTimeline> {};

// Each row must fail while it is read. A text that loads reaches FAIL, and an exception of another
// type leaves the try block and is reported by GoogleTest as a failure.
TEST_P(TimelineLoadErrors, NameTheFileAndField) {
  TimelineWorld w;
  // A track type that accepts no clip kinds, for the KindNotTaken row: Probe is a known kind, but
  // not allowed on this track. It must be added before Read.
  w.service.kinds().AddTrackType({"Empty", engine::timeline::BindingKind::Object, {}});
  try {
    w.Read(GetParam().text);
    FAIL() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_EQ(e.file(), "test.json");
    EXPECT_EQ(e.fieldPath(), GetParam().fieldPath) << e.what();
  }
}

// HugeEnd uses two values that each fit in a double, while their sum, 3.4e308, exceeds the largest
// double, about 1.8e308, and becomes infinite; the duration is blamed, as the start is valid
// alone. UnknownSetting puts the bad field in the second clip, so the path must say clips[1].
INSTANTIATE_TEST_SUITE_P(
    Table, TimelineLoadErrors,
    ::testing::Values(
        BadTimeline{"UnknownTrackType", R"({"tracks": [{"name": "x", "type": "Nope", "clips": []}]})", "tracks[0].type"},
        BadTimeline{"UnknownKind", R"({"tracks": [{"type": "Skill", "clips": [{"kind": "Nope", "start": 0}]}]})",
                    "tracks[0].clips[0].kind"},
        BadTimeline{"KindNotTaken", R"({"tracks": [{"type": "Empty", "clips": [{"kind": "Probe", "start": 0}]}]})",
                    "tracks[0].clips[0].kind"},
        BadTimeline{"UnknownSetting",
                    R"({"tracks": [{"type": "Skill", "clips": [{"kind": "Probe", "start": 0}, {"kind": "Probe", "start": 1, "bulletPath": "x"}]}]})",
                    "tracks[0].clips[1].bulletPath"},
        BadTimeline{"SettingOfTheWrongKind",
                    R"({"tracks": [{"type": "Skill", "clips": [{"kind": "Probe", "start": 0, "label": 3}]}]})",
                    "tracks[0].clips[0].label"},
        BadTimeline{"NegativeStart", R"({"tracks": [{"type": "Skill", "clips": [{"kind": "Probe", "start": -1}]}]})",
                    "tracks[0].clips[0].start"},
        BadTimeline{"NegativeDuration",
                    R"({"tracks": [{"type": "Skill", "clips": [{"kind": "Probe", "start": 0, "duration": -0.5}]}]})",
                    "tracks[0].clips[0].duration"},
        BadTimeline{"HugeEnd",
                    R"({"tracks": [{"type": "Skill", "clips": [{"kind": "Probe", "start": 1.7e308, "duration": 1.7e308}]}]})",
                    "tracks[0].clips[0].duration"},
        BadTimeline{"BadTimelineDuration", R"({"duration": "long", "tracks": []})", "duration"},
        BadTimeline{"NoTracks", R"({"id": "x"})", "tracks"},
        BadTimeline{"UnknownTimelineField", R"({"tracks": [], "loop": true})", "loop"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed load must be remembered: the second request returns null again without a second error,
// so a missing timeline asked for often does not flood the log.
TEST(TimelineLibrary, LoadsAFileOnceAndReportsABadOneOnce) {
  TimelineWorld w;
  std::vector<std::string> errors;
  w.world.log().AddListener([&](std::string_view m, LogType t, std::string_view) {
    if (t == LogType::Error) errors.emplace_back(m);
  });
  EXPECT_EQ(w.service.Load("TimeLine/NoSuchTimeline"), nullptr);
  EXPECT_EQ(w.service.Load("TimeLine/NoSuchTimeline"), nullptr);
  EXPECT_EQ(errors.size(), 1u);

  TimelinePlayer& player = w.world.CreateObject("Player").AddComponent<TimelinePlayer>();
  // Given a path rather than a ready asset, the player finds no timeline when played, and that
  // leaves it stopped instead of throwing.
  player.asset = "TimeLine/NoSuchTimeline";
  player.Play();
  EXPECT_FALSE(player.isPlaying());
}

}  // namespace
