/*
 * Compares the rows of text and colour that GetDebugInfos makes from reflected objects: a header
 * for each type level, followed by the fields that carry a debug mark. The fixture registers small
 * types that each bring one case, such as an unmarked field, a key used twice or a nested object.
 * Whole lists are compared, so the order of rows counts as much as their content. The two numbers
 * in each call are the starting depth, which sets the indentation, and the depth limit.
 */
#include "console/debug_helper.h"

#include <gtest/gtest.h>

#include "console/debug_info_attribute.h"
#include "console/examples/my_class.h"
#include "engine/reflect/registry.h"

namespace console_test {
namespace {

using console::DebugHelper;
using console::DebugInfoAttribute;
using console::DebugRow;
using Rows = std::vector<DebugRow>;

// Its field is registered without a mark, so only headers are expected from it.
struct Plain {
  int unmarked = 1;
};
struct Base {
  int shared = 1;
  int hidden = 2;
};
// The clash with the base comes from the marks, not the C++ names: both shared and shared2 are
// registered under "key".
struct Derived : Base {
  int shared2 = 3;
};
// The mark on the type itself makes an Inner field open into its own headers and rows instead of a
// single line of text.
struct Inner {
  int depthValue = 7;
};
struct Outer {
  Inner inner;
};

class DebugDump : public testing::Test {
 protected:
  // A mark without a colour gives white, and a mark without a key falls back to the field's name,
  // as in "Base.hidden".
  DebugDump() {
    registry.Record<console::examples::MyClass>("MyClass", "examples.MyClass")
        .Field("health", &console::examples::MyClass::health, {DebugInfoAttribute("health", "#ff0000")})
        .Field("name", &console::examples::MyClass::name, {DebugInfoAttribute("name")});
    registry.Record<Plain>("Plain", "Plain").Field("unmarked", &Plain::unmarked);
    registry.Record<Base>("Base", "game.Base")
        .Field("shared", &Base::shared, {DebugInfoAttribute("key")})
        .Field("hidden", &Base::hidden, {DebugInfoAttribute()})
        .Private();
    registry.Record<Derived>("Derived", "game.sub.Derived")
        .Base<Base>()
        .Field("shared2", &Derived::shared2, {DebugInfoAttribute("key", "#00ff00")});
    registry.Record<Inner>("Inner", "game.Inner")
        .Marks({console::DebugObjectAttribute()})
        .Field("depthValue", &Inner::depthValue, {DebugInfoAttribute()});
    registry.Record<Outer>("Outer", "game.Outer").Field("inner", &Outer::inner, {DebugInfoAttribute()});
  }
  engine::reflect::Registry registry;
};

TEST_F(DebugDump, MyClassRows) {
  EXPECT_EQ(DebugHelper::GetDebugInfos(registry, console::examples::MyClass{}, 0, 5),
            (Rows{{">[Object]", "#ffffff"},
                  {">[MyClass]", "#ffffff"},
                  {">MyClass.health: 100", "#ff0000"},
                  {">MyClass.name: hello world", "#ffffff"}}));
}

// A plain int needs no registration here to get its headers. An empty value gives no rows, and
// neither does a start equal to the limit, since 5 is not below 5.
TEST_F(DebugDump, HeadersForEveryTypeAndNothingForNoValue) {
  EXPECT_EQ(DebugHelper::GetDebugInfos(registry, Plain{}, 0, 5), (Rows{{">[Object]", "#ffffff"}, {">[Plain]", "#ffffff"}}));
  EXPECT_EQ(DebugHelper::GetDebugInfos(registry, 5, 0, 5), (Rows{{">[Object]", "#ffffff"}, {">[Int32]", "#ffffff"}}));
  EXPECT_TRUE(DebugHelper::GetDebugInfos(registry, std::any(), 0, 5).empty());
  EXPECT_TRUE(DebugHelper::GetDebugInfos(registry, Plain{}, 5, 5).empty());
}

TEST_F(DebugDump, BaseRowWinsAKeyAndPrivateBaseFieldsStayAtTheBase) {
  // Depth 1 puts four dashes before headers and four spaces before fields. Base is listed first
  // and takes "key", so Derived keeps its header but loses the row with value 3.
  EXPECT_EQ(DebugHelper::GetDebugInfos(registry, Derived{}, 1, 5),
            (Rows{{">----[Object]", "#ffffff"},
                  {">----[Base]", "#ffffff"},
                  {">    Base.key: 1", "#ffffff"},
                  {">    Base.hidden: 2", "#ffffff"},
                  {">----[Derived]", "#ffffff"}}));
  // With a namespace filter the base level is skipped; the derived level lists its own fields
  // first, then the inherited public ones, never the base's private ones.
  EXPECT_EQ(DebugHelper::GetDebugInfos(registry, Derived{}, 0, 5, std::string("game.sub")),
            (Rows{{">[Derived]", "#ffffff"}, {">Derived.key: 3", "#00ff00"}}));
  // A filter that matches no registered name still gives two rows, not an empty list.
  EXPECT_EQ(DebugHelper::GetDebugInfos(registry, Derived{}, 0, 5, std::string("nowhere")).size(), 2u);
}

TEST_F(DebugDump, NestedObjectsRestartWithTheFixedLimit) {
  // Inner is shown one level deeper, at depth 1, and the field "inner" gets no row of its own.
  EXPECT_EQ(DebugHelper::GetDebugInfos(registry, Outer{}, 0, 2),
            (Rows{{">[Object]", "#ffffff"},
                  {">[Outer]", "#ffffff"},
                  {">----[Object]", "#ffffff"},
                  {">----[Inner]", "#ffffff"},
                  {">    Inner.depthValue: 7", "#ffffff"}}));
  // Depth 4 gives sixteen dashes. Inner would start at depth 5, which reaches the limit, so
  // nothing of it appears.
  EXPECT_EQ(DebugHelper::GetDebugInfos(registry, Outer{}, 4, 5),
            (Rows{{">----------------[Object]", "#ffffff"}, {">----------------[Outer]", "#ffffff"}}));
}

}  // namespace
}  // namespace console_test
