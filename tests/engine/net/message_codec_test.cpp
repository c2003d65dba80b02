/*
 * Encodes messages into frames, decodes them again and compares what comes back, then hands the
 * decoder damaged frames and checks the error text it returns. DecodeMessage takes a list of the
 * message types allowed in one direction and a handler called with the decoded message, so the
 * tests supply two handlers: one that stores the message and one that fails the test when called.
 * RoundTrip joins encoding, decoding and the handler checks, and the tests compare fields on its
 * result. The later tests measure encoded sizes as well, since poses are meant to be short as well
 * as accurate.
 */
#include "engine/net/message_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace engine::net {
namespace {

// Captures one decoded message of type M.
template <class M>
struct Capture {
  // Stays empty until the handler is called, which tells "no message arrived" apart from a message
  // whose fields all hold defaults.
  std::optional<M> got;
  int others = 0;
  void operator()(M&& m) { got = std::move(m); }
  // Takes the types that are not M. For an rvalue M both overloads match equally well and the
  // non-template one wins, so a correct decode leaves the counter at 0.
  template <class Other>
  void operator()(Other&&) {
    ++others;
  }
};

// List comes first because callers must name it, while M is deduced from the argument. The checks
// are EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
// that returns M.
template <class List, class M>
M RoundTrip(const M& message) {
  const auto bytes = EncodeMessage(message);
  Capture<M> capture;
  const DecodeResult r = DecodeMessage<List>(bytes, capture);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(capture.others, 0);
  EXPECT_TRUE(capture.got.has_value());
  // A failed decode yields a default M, so the caller's comparisons report failures instead of an
  // empty optional being read.
  return capture.got.value_or(M{});
}

// Every message of both directions: decoding what was encoded and encoding it again gives
// the same bytes, so no field is skipped on one side only.
template <class List>
struct EveryMessage;
// Matching on MessageList<M...> recovers the pack of types, and the fold below runs Check once for
// each of them in list order.
template <class... M>
struct EveryMessage<MessageList<M...>> {
  template <class L>
  static void RoundTrip() {
    (Check<L, M>(), ...);
  }
  // One is a default-built message, so a type added to the list is covered without a test of its
  // own. An ASSERT here returns from this Check alone, and the fold goes on with the remaining
  // types.
  template <class L, class One>
  static void Check() {
    One message{};
    const auto bytes = EncodeMessage(message);
    Capture<One> capture;
    const DecodeResult r = DecodeMessage<L>(bytes, capture);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(capture.got.has_value()) << static_cast<int>(One::kId);
    // Comparing bytes rather than messages means the message types need no equality operator.
    EXPECT_EQ(EncodeMessage(*capture.got), bytes) << static_cast<int>(One::kId);
  }
};

TEST(MessageCodec, EveryMessageRoundTrips) {
  EveryMessage<ClientMessages>::RoundTrip<ClientMessages>();
  EveryMessage<ServerMessages>::RoundTrip<ServerMessages>();
}

TEST(MessageCodec, ClientMessagesRoundTrip) {
  CreateRoom create;
  // Mixes ASCII with multi-byte UTF-8, so a length counted in characters instead of bytes would
  // break the round trip.
  create.name = "Tessaly的房间";
  create.maxPlayers = 2;
  create.isVisible = false;
  create.properties = {{"GameStatus", Value("Lobby")}, {"Version", Value("0.1.0")}};
  create.lobbyKeys = {"GameStatus", "Version"};
  create.password = "abcd1234";
  const CreateRoom back = RoundTrip<ClientMessages>(create);
  EXPECT_EQ(back.name, create.name);
  EXPECT_EQ(back.isVisible, false);
  EXPECT_EQ(back.properties, create.properties);
  EXPECT_EQ(back.lobbyKeys, create.lobbyKeys);
  EXPECT_EQ(back.password, create.password);

  Call call{.viewId = 1001, .method = "SyncLoadScene", .target = CallTarget::OthersBuffered,
            .args = {Value("uuid"), Value("LevelScene")}};
  const Call callBack = RoundTrip<ClientMessages>(call);
  EXPECT_EQ(callBack.viewId, 1001);
  EXPECT_EQ(callBack.method, "SyncLoadScene");
  EXPECT_EQ(callBack.target, CallTarget::OthersBuffered);
  EXPECT_EQ(callBack.args, call.args);

  Instantiate inst{.templatePath = "Entity/Bullet/Arrow", .position = {1, 2, 0}, .rotation = 90,
                   .viewIds = {2001, 2002}, .data = {Value(true)}, .isRoomObject = true};
  const Instantiate instBack = RoundTrip<ClientMessages>(inst);
  EXPECT_EQ(instBack.position, inst.position);
  EXPECT_EQ(instBack.viewIds, inst.viewIds);
  EXPECT_TRUE(instBack.isRoomObject);
}

TEST(MessageCodec, ServerMessagesRoundTrip) {
  JoinedRoom joined;
  joined.room.name = "r";
  joined.room.properties = {{"k", Value(std::int32_t{3})}};
  joined.localActor = 2;
  joined.masterActor = 1;
  joined.actors = {{1, "alice"}, {2, "bob"}};
  const JoinedRoom back = RoundTrip<ServerMessages>(joined);
  EXPECT_EQ(back.actors, joined.actors);
  EXPECT_EQ(back.room.properties, joined.room.properties);

  RoomListEntry entry;
  entry.name = "a";
  entry.playerCount = 1;
  entry.maxPlayers = 2;
  entry.isLocked = true;
  RoomList list{.isFullList = true, .entries = {entry}};
  const RoomList listBack = RoundTrip<ServerMessages>(list);
  ASSERT_EQ(listBack.entries.size(), 1u);
  EXPECT_TRUE(listBack.entries[0].isLocked);
  EXPECT_EQ(listBack.entries[0].playerCount, 1);
}

struct Ignore {
  template <class M>
  void operator()(M&&) {
    ADD_FAILURE() << "a malformed frame reached the handler";
  }
};

TEST(MessageCodec, MalformedFramesNameTheirFault) {
  // With no arguments the frame ends in the target byte followed by the argument count. The edits
  // below rely on that: size() - 2 hits the target, and removing the last byte removes the count,
  // which is why the errors name Call.target and Call.args.
  auto call = EncodeMessage(Call{.viewId = 5, .method = "M", .args = {}});
  auto withTrailing = call;
  withTrailing.push_back(7);  // an extra field, as a forged sender would add
  auto badTarget = call;
  badTarget[badTarget.size() - 2] = 9;
  auto truncated = call;
  truncated.pop_back();
  // Well formed, but its type belongs to the server's list. Decoding it with ClientMessages must
  // fail on the id alone.
  const auto serverMessage =
      EncodeMessage(CallDelivered{.sender = 2, .viewId = 5, .method = "M", .args = {}});
  // One byte over the limit: 65536 + 1 gives the 65537 in the expected text. The contents do not
  // matter, as the size is what gets reported.
  const std::vector<std::uint8_t> oversized(kMaxFrameBytes + 1, 1);

  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  const Case cases[] = {
      {withTrailing, "Call: trailing bytes"},
      {badTarget, "Call.target"},
      {truncated, "Call.args"},
      {serverMessage, "unexpected message id 78"},
      {{}, "empty frame"},
      {oversized, "frame of 65537 bytes is over the limit"},
  };
  // The handler must stay uncalled in every case, so a frame that fails in its last field may not
  // deliver the part already read.
  for (const Case& c : cases) {
    Ignore ignore;
    const DecodeResult r = DecodeMessage<ClientMessages>(c.bytes, ignore);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

// Poses travel in fixed point: back within half a step of each part, in a third of the floats'
// bytes or less for the usual poses, and a value that is no number stays one for the receiver
// to refuse.
TEST(MessageCodec, PosesTravelInFixedPointWithinHalfAStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    TransformSample sample;
    // Upper bound for the pose alone, without the message around it.
    std::size_t mostBytes;
  } cases[] = {
      {"still, facing right", {{1069.37f, 2.01f, 0}, {}, 0, {1, 1, 1}}, 6},
      {"running left", {{-1140.45f, 32.6f, 0}, {-6.3f, -0.25f}, 0, {-1, 1, 1}}, 9},
      {"every part", {{3.3f, -7.1f, 0.5f}, {1e3f, -2}, 359.9f, {0.5f, 2, 1}}, 32},
      {"falling", {{1069.37f, 20.5f, 0}, {4, -30.2f}, 0, {1, 1, 1}, true}, 10},
  };
  for (const auto& c : cases) {
    const std::vector<TransformSample> one{c.sample};
    const auto bytes = EncodeMessage(TransformState{9, {{100074, one}}});
    // The same batch with an empty sample list. Subtracting its size removes the sequence, the
    // view id and the count, leaving the bytes of one pose.
    const auto header = EncodeMessage(TransformState{9, {{100074, {}}}}).size();
    EXPECT_LE(bytes.size() - header, c.mostBytes) << c.what;
    const TransformSample got = RoundTrip<ClientMessages>(TransformState{9, {{100074, one}}}).views.at(0).samples.at(0);
    // Rounding to the nearest step is off by half a step at most, so the tolerance follows the
    // codec's constants and stays right if they change.
    EXPECT_NEAR(got.position.x, c.sample.position.x, 0.5f / pose_codec::kPositionSteps) << c.what;
    EXPECT_NEAR(got.position.y, c.sample.position.y, 0.5f / pose_codec::kPositionSteps) << c.what;
    EXPECT_NEAR(got.position.z, c.sample.position.z, 0.5f / pose_codec::kPositionSteps) << c.what;
    EXPECT_NEAR(got.velocity.x, c.sample.velocity.x, 0.5f / pose_codec::kVelocitySteps) << c.what;
    EXPECT_NEAR(got.velocity.y, c.sample.velocity.y, 0.5f / pose_codec::kVelocitySteps) << c.what;
    EXPECT_NEAR(got.rotation, c.sample.rotation, 0.5f / pose_codec::kRotationSteps) << c.what;
    // Scale is compared exactly, unlike the parts above: 1, -1, 0.5 and 2 must come back
    // unchanged.
    EXPECT_EQ(got.scale, c.sample.scale) << c.what;
    EXPECT_EQ(got.falls, c.sample.falls) << c.what;
  }
  const TransformSample bad{{nan, 0, 0}, {0, std::numeric_limits<float>::infinity()}, 0, {1, 1, 1}};
  // The decode succeeds here: the codec carries NaN and infinity through and leaves refusing them
  // to the code that uses the pose.
  const TransformSample got = RoundTrip<ClientMessages>(TransformState{1, {{5, {bad}}}}).views.at(0).samples.at(0);
  EXPECT_TRUE(std::isnan(got.position.x));
  EXPECT_TRUE(std::isnan(got.velocity.y));

  // Flags that name no form are malformed, as is a pose cut short, and a batch that names a
  // view twice, out of order, or past the largest id.
  auto badFlags = EncodeMessage(TransformState{1, {{5, {TransformSample{}}}}});
  // Copied before the flags are overwritten below, so this frame has one fault, the missing last
  // byte.
  auto cut = badFlags;
  cut.pop_back();
  // A default pose ends the frame with its flags byte and two more bytes, which puts the flags
  // third from the end.
  badFlags[badFlags.size() - 3] = 0x80;
  const std::vector<TransformSample> still{TransformSample{}};
  const auto twice = EncodeMessage(TransformState{1, {{5, still}, {5, still}}});
  const auto backwards = EncodeMessage(TransformState{1, {{7, still}, {5, still}}});
  const auto past = EncodeMessage(TransformState{1, {{std::numeric_limits<std::int32_t>::max(), still}, {1, still}}});
  for (const auto& bytes : {badFlags, cut, twice, backwards, past}) {
    Ignore ignore;
    const DecodeResult r = DecodeMessage<ClientMessages>(bytes, ignore);
    EXPECT_FALSE(r.ok);
    // All five faults report the field that holds the batch, not the view or sample at fault.
    EXPECT_EQ(r.error, "TransformState.views");
  }
}

// A batch names each view by its difference from the one before: ids a frame's objects share
// cost a byte each, and come back as they went.
TEST(MessageCodec, ABatchOfPosesCarriesEachViewOnceInRisingOrder) {
  const std::vector<TransformSample> still{TransformSample{{2, 3, 0}, {}, 0, {1, 1, 1}}};
  // The differences after the first id are 1, 88 and 99911. The first two fit in one byte and the
  // last does not, so short and long steps are both covered.
  const TransformState batch{7, {{100001, still}, {100002, still}, {100090, still}, {200001, still}}};
  const TransformState got = RoundTrip<ClientMessages>(batch);
  EXPECT_EQ(got.sequence, 7u);
  EXPECT_EQ(got.views, batch.views);
  const auto one = EncodeMessage(TransformState{7, {{100001, still}}}).size();
  const auto two = EncodeMessage(TransformState{7, {{100001, still}, {100002, still}}}).size();
  // The second view adds at most 7 bytes: 1 for the id difference of 1, 1 for the sample count and
  // 5 for the pose.
  EXPECT_LE(two - one, 1 + 1 + 5u) << "a byte of id, a count and the pose";
}

}  // namespace
}  // namespace engine::net
