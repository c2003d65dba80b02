/*
 * Exercises reading, writing and type lookup of elements in containers held in a std::any, with a
 * registry telling the static helpers how to treat each concrete type. The fixture registers the
 * container types plus one user type with its own indexer, and the tests then pass that registry
 * and a local container to every helper call. Elements come back as std::any, while misuse
 * surfaces as a console exception whose text is compared word for word.
 */
#include "console/virtual_machine_utils.h"

#include <gtest/gtest.h>

#include "console/command_system_exception.h"
#include "console_fixture.h"
#include "engine/core/game_object.h"

namespace console_test {
namespace {

using console::VirtualMachineUtils;
using engine::Handle;
using engine::GameObject;

class ElementAccess : public testing::Test {
 protected:
  ElementAccess() {
    registry.EnsureType<std::vector<int>>();
    registry.EnsureType<std::vector<Handle<GameObject>>>();
    registry.EnsureType<std::array<int, 3>>();
    registry.EnsureType<std::map<std::string, int>>();
    registry.EnsureType<std::unordered_map<int, std::string>>();
    // Grid is no standard container, so it supplies its own getter and setter, keyed by int. The
    // cast turns a negative index into a very large unsigned one before at() sees it.
    registry.Record<Grid>("Grid", "game.Grid")
        .Indexer<int, int>([](const Grid& g, int i) { return g.cells.at(static_cast<std::size_t>(i)); },
                           [](Grid& g, int i, int v) { g.cells.at(static_cast<std::size_t>(i)) = v; });
  }

  // The failure message of an element operation, or "ok".
  template <class F>
  static std::string Outcome(F&& f) {
    // Only the console's own exception becomes text. Any other type that reaches this point passes
    // through and fails the test, so it cannot be mistaken for an expected message.
    try {
      f();
    } catch (const console::CommandExecuteException& e) {
      return e.what();
    }
    return "ok";
  }

  // GoogleTest builds a new fixture for each test, so a registration made in one does not carry
  // over to the next.
  engine::reflect::Registry registry;
};

TEST_F(ElementAccess, ReadsPerContainerKind) {
  std::any list = std::vector<int>{4, 5, 6};
  std::any array = std::array<int, 3>{7, 8, 9};
  std::any map = std::map<std::string, int>{{"a", 1}};
  std::any byInt = std::unordered_map<int, std::string>{{2, "two"}};
  std::any grid = Grid{};
  EXPECT_EQ(std::any_cast<int>(VirtualMachineUtils::GetElement(registry, list, 2)), 6);
  EXPECT_EQ(std::any_cast<int>(VirtualMachineUtils::GetElement(registry, array, 0)), 7);
  // The index may also arrive boxed in a std::any, the form the map lookups below use for their
  // keys.
  EXPECT_EQ(std::any_cast<int>(VirtualMachineUtils::GetElement(registry, list, std::any(1))), 5);
  EXPECT_EQ(std::any_cast<int>(VirtualMachineUtils::GetElement(registry, map, std::any(std::string("a")))), 1);
  // A key of the right type that is absent is no error: the result is an empty any.
  EXPECT_FALSE(VirtualMachineUtils::GetElement(registry, map, std::any(std::string("zz"))).has_value());
  EXPECT_EQ(std::any_cast<std::string>(VirtualMachineUtils::GetElement(registry, byInt, std::any(2))), "two");
  EXPECT_EQ(std::any_cast<int>(VirtualMachineUtils::GetElement(registry, grid, 3)), 0);

  // Three elements make 0 to 2 the valid range, so 3 is the first index past the end.
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::GetElement(registry, array, 3); }), "index out of range: 3");
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::GetElement(registry, list, -1); }), "index out of range: -1");
  // A key of the wrong type is an error, unlike a missing key of the right type.
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::GetElement(registry, map, std::any(1)); }),
            "cannot index object of type System.Collections.Generic.Dictionary by System.Int32");
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::GetElement(registry, map, std::any()); }), "cannot index object by null");
  std::any number = 5;
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::GetElement(registry, number, 0); }),
            "cannot index object of type System.Int32");
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::GetElement(registry, grid, std::any(std::string("k"))); }),
            "cannot index object of type game.Grid");
}

TEST_F(ElementAccess, WritesCheckTheElementType) {
  std::any list = std::vector<int>{4, 5, 6};
  std::any handles = std::vector<Handle<GameObject>>(2);
  std::any array = std::array<int, 3>{};
  std::any map = std::map<std::string, int>{};
  std::any grid = Grid{};
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, list, 1, 50); }), "ok");
  // The cast to a reference reads the stored vector itself; the extra parentheses in the checks
  // below keep the commas in the template arguments from splitting the macro's arguments.
  EXPECT_EQ(std::any_cast<std::vector<int>&>(list)[1], 50);
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, array, 2, 9); }), "ok");
  EXPECT_EQ((std::any_cast<std::array<int, 3>&>(array)[2]), 9);
  // The map starts empty, so writing under an absent key inserts it.
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, map, std::any(std::string("k")), 3); }), "ok");
  EXPECT_EQ((std::any_cast<std::map<std::string, int>&>(map).at("k")), 3);
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, grid, 1, 4); }), "ok");
  EXPECT_EQ(std::any_cast<Grid&>(grid).cells[1], 4);
  // Null fits a handle element, whereas the int elements below refuse it.
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, handles, 0, std::any()); }), "ok");

  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, list, 0, std::any()); }),
            "cannot set null to element of \"System.Collections.Generic.List\" object");
  // No numeric conversion takes place: a float is refused rather than cut down to 1.
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, list, 0, 1.5f); }),
            "cannot set \"System.Single\" to element of \"System.Collections.Generic.List\" object");
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, list, 3, 1); }), "index out of range: 3");
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, array, 0, std::any()); }),
            "cannot set null to element of \"System.Array\" object");
  // The value 1 would fit, so the key type alone causes this refusal.
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, map, std::any(1), 1); }),
            "\"System.Int32\" cannot be index of \"System.Collections.Generic.Dictionary\" object");
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, grid, 0, std::string("x")); }),
            "cannot set \"System.String\" to element of \"game.Grid\" object");
  std::any number = 5;
  EXPECT_EQ(Outcome([&] { VirtualMachineUtils::SetElement(registry, number, 0, 1); }),
            "cannot set element of \"System.Int32\" object");
}

TEST_F(ElementAccess, ElementTypesForStores) {
  std::any list = std::vector<int>{};
  std::any map = std::map<std::string, int>{};
  std::any grid = Grid{};
  // The list is empty, so the answer comes from the container's type and not from a stored
  // element.
  EXPECT_EQ(*VirtualMachineUtils::GetElementTypeOfArray(registry, list), typeid(int));
  EXPECT_EQ(*VirtualMachineUtils::GetElementTypeOfArray(registry, grid), typeid(int));
  EXPECT_FALSE(VirtualMachineUtils::GetElementTypeOfArray(registry, map));
  EXPECT_EQ(*VirtualMachineUtils::GetElementTypeOfDict(registry, map, typeid(std::string)), typeid(int));
  // The key type has to match as well: an int key gives no element type for a map keyed by string.
  EXPECT_FALSE(VirtualMachineUtils::GetElementTypeOfDict(registry, map, typeid(int)));
  EXPECT_FALSE(VirtualMachineUtils::GetElementTypeOfDict(registry, std::any(5), typeid(int)));
}

}  // namespace
}  // namespace console_test
