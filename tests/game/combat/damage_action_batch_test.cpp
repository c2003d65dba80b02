/*
 * Packs damage entries into one flat value array, unpacks them and compares the result field by
 * field, then feeds the unpacker damaged arrays that it has to refuse with an error text. Hit
 * builds the entries through WriteDamageMessage, so the batch is tested on real message contents,
 * and Bytes measures what a packed array costs once encoded.
 */
#include <gtest/gtest.h>

#include "engine/net/byte_writer.h"
#include "engine/net/value_codec.h"
#include "game/combat/damage_action_batch.h"

using engine::net::Value;
using engine::net::ValueArray;
using game::DamageActionBatch;

namespace {

// The colour is set after the message is written, so a test can choose the text itself; the
// default leaves it empty.
DamageActionBatch::Entry Hit(Value target, float damage, float x, const std::string& color = "") {
  game::DamageInfo info({}, {});
  info.damage = damage;
  info.position = {x, 0, 0};
  info.criticalRate = 0.05f;
  info.criticalDamage = 1.5f;
  info.damageComputeInfo = game::DamageComputeInfo{.isOnDamage = true};
  DamageActionBatch::Entry e{std::move(target), 3, game::WriteDamageMessage(info)};
  e.message.color = color;
  return e;
}

std::size_t Bytes(const ValueArray& packed) {
  engine::net::ByteWriter out;
  engine::net::WriteValue(out, Value(packed));
  return out.bytes().size();
}

// What a volley's entries share goes once, and every entry unpacks as it was written.
TEST(DamageActionBatch, ChainedEntriesUnpackAsWritten) {
  // The first two entries are identical. The next two differ only in colour, so an empty colour
  // after "#123456" must come back empty and not inherit the earlier text. The last changes the
  // kind of target.
  const std::vector<DamageActionBatch::Entry> entries{Hit(Value(100001), 12.25f, 1), Hit(Value(100001), 12.25f, 1),
                                                      Hit(Value(), 30, 2, "#123456"), Hit(Value(), 30, 2),
                                                      Hit(Value("some-identity"), 12.25f, 1)};
  const ValueArray packed = DamageActionBatch::Pack(entries, 0, entries.size());
  std::vector<DamageActionBatch::Entry> got;
  std::string error;
  ASSERT_TRUE(DamageActionBatch::Unpack(packed, got, error)) << error;
  ASSERT_EQ(got.size(), entries.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].target, entries[i].target) << i;
    EXPECT_EQ(got[i].hook, entries[i].hook) << i;
    EXPECT_EQ(got[i].message.numbers, entries[i].message.numbers) << i;
    EXPECT_EQ(got[i].message.flags, entries[i].message.flags) << i;
    EXPECT_EQ(got[i].message.color, entries[i].message.color) << i;
  }
  // The repeated hit costs one byte an element.
  const ValueArray one = DamageActionBatch::Pack(entries, 0, 1), two = DamageActionBatch::Pack(entries, 0, 2);
  // Subtracting the one-entry size cancels the array's own header, leaving the cost of the second
  // entry alone.
  EXPECT_EQ(Bytes(two) - Bytes(one), DamageActionBatch::kStride);
}

TEST(DamageActionBatch, MalformedListsAreRefused) {
  const ValueArray good = DamageActionBatch::Pack({Hit(Value(100001), 5, 0)}, 0, 1);
  const auto with = [&good](std::size_t at, Value v) {
    ValueArray bad = good;
    bad[at] = std::move(v);
    return bad;
  };
  // A chained entry refers to the one before it, which the first entry does not have.
  ValueArray chainedFirst = good;
  chainedFirst[0] = Value(true);
  ValueArray tooMany;
  // The loop runs to kMaxEntries inclusive, giving one well-formed entry too many.
  for (std::size_t i = 0; i <= DamageActionBatch::kMaxEntries; ++i) tooMany.insert(tooMany.end(), good.begin(), good.end());
  const ValueArray bad[] = {{},
                            ValueArray(good.begin(), good.end() - 1),
                            chainedFirst,
                            with(2, Value()),
                            with(1, Value(3.0f)),
                            with(8, Value("flags")),
                            with(9, Value(7)),
                            tooMany};
  for (const ValueArray& packed : bad) {
    std::vector<DamageActionBatch::Entry> got;
    std::string error;
    EXPECT_FALSE(DamageActionBatch::Unpack(packed, got, error)) << packed.size();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
