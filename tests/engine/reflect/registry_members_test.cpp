/*
 * Registers two small types by hand and then uses them purely through the registry, with values
 * boxed in std::any. The fixture builds a fresh Registry for each test, so recorded types are not
 * shared, while the static counter is. The tests read the recorded descriptions, call and assign
 * through them, and check how boxed values are accepted, converted and printed.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace {

using engine::reflect::Access;
using engine::reflect::MemberKind;
using engine::reflect::Registry;

struct Unit {
  int hp = 5;
  std::array<int, 2> slots{1, 2};
  std::map<std::string, float> weights{{"a", 0.5f}};
  int Scaled(int by) const { return hp * by; }
};

struct Tools {};
int gCounter = 0;  // the static field under test; only this test touches it

class RegistryMembers : public testing::Test {
 protected:
  // The chained calls add members in order, and Private applies to the member added just before
  // it, here the property. The property has a getter and no setter, so its set stays empty. For
  // the static method the first template argument is the return type and the others are the
  // parameters.
  RegistryMembers() {
    registry.Record<Unit>("Unit", "game.Unit")
        .Field("hp", &Unit::hp)
        .Field("slots", &Unit::slots)
        .Field("weights", &Unit::weights)
        .Property<int>("double", [](const Unit& u) { return u.hp * 2; })
        .Private()
        .Method("Scaled", &Unit::Scaled, {"by"}, {std::any(3)});
    registry.Record<Tools>("Tools", "game.Tools")
        .StaticField("counter", &gCounter)
        .StaticMethod<std::string, std::string, int>(
            "repeat", [](std::string s, int n) {
              std::string out;
              for (int i = 0; i < n; ++i) out += s;
              return out;
            },
            {"text", "times"});
  }
  Registry registry;
};

TEST_F(RegistryMembers, MembersKeepDeclarationOrderAndKinds) {
  const auto& unit = *registry.Get<Unit>();
  ASSERT_EQ(unit.members.size(), 5u);
  // The common list runs across kinds: three fields, the property, then the method. The lists per
  // kind count from 0 on their own, so the same property is also properties[0].
  EXPECT_EQ(unit.members[3].kind, MemberKind::Property);
  EXPECT_EQ(unit.members[4].kind, MemberKind::Method);
  EXPECT_EQ(unit.properties[0].access, Access::Private);
  EXPECT_FALSE(unit.properties[0].set);
  const auto& scaled = unit.methods[0];
  EXPECT_EQ(scaled.returnType, typeid(int));
  ASSERT_EQ(scaled.parameters.size(), 1u);
  EXPECT_EQ(scaled.parameters[0].name, "by");
  EXPECT_EQ(std::any_cast<int>(*scaled.parameters[0].defaultValue), 3);
  Unit u;
  std::vector<std::any> args{std::any(4)};
  // The passed 4 is used instead of the default 3, giving 5 * 4 = 20.
  EXPECT_EQ(std::any_cast<int>(scaled.invoke(&u, args)), 20);
  EXPECT_EQ(std::any_cast<int>(unit.properties[0].get(&u)), 10);
}

TEST_F(RegistryMembers, StaticMembersAndContainers) {
  const auto& tools = *registry.Get<Tools>();
  gCounter = 0;
  // A static field has a fixed address, so no object is needed to find it.
  registry.Assign(typeid(int), tools.fields[0].address(nullptr), std::any(8));
  EXPECT_EQ(gCounter, 8);
  std::vector<std::any> args{std::any(std::string("ab")), std::any(2)};
  EXPECT_EQ(std::any_cast<std::string>(tools.methods[0].invoke(nullptr, args)), "abab");
  EXPECT_TRUE(registry.AllFields(tools).empty()) << "static fields are not instance fields";

  // Nobody registered the array or the map directly; recording Unit's fields made them known.
  const auto* slots = registry.Get<std::array<int, 2>>();
  ASSERT_NE(slots, nullptr);
  EXPECT_EQ(slots->kind, engine::reflect::Kind::Array);
  Unit u;
  EXPECT_EQ(slots->size(&u.slots), 2u);
  slots->setAt(&u.slots, 1, std::any(9));
  EXPECT_EQ(u.slots[1], 9);
  const auto* weights = registry.Get<std::map<std::string, float>>();
  EXPECT_EQ(*weights->key, typeid(std::string));
  EXPECT_EQ(std::any_cast<float>(*weights->find(&u.weights, std::any(std::string("a")))), 0.5f);
  EXPECT_FALSE(weights->find(&u.weights, std::any(std::string("b"))).has_value());
  weights->put(&u.weights, std::any(std::string("b")), std::any(2.0f));
  EXPECT_EQ(u.weights.at("b"), 2.0f);
}

TEST_F(RegistryMembers, BoxedValuesAcceptCoerceAndPrint) {
  EXPECT_TRUE(registry.Accepts(typeid(std::any), typeid(int)));
  // The target type comes first. An int is not accepted for a 64-bit integer, so there is no
  // silent widening.
  EXPECT_FALSE(registry.Accepts(typeid(std::int64_t), typeid(int)));
  EXPECT_EQ(registry.TextOf(std::any(1.5f)), "1.5");
  EXPECT_EQ(registry.TextOf(std::any(true)), "true");
  EXPECT_EQ(registry.TextOf(std::any(engine::Vec3{1, 2, 3})), "(1, 2, 3)");
  EXPECT_EQ(registry.TextOf(std::any()), "null");
  EXPECT_EQ(registry.FullName(typeid(void)), "System.Void");
  EXPECT_EQ(registry.ShortName(typeid(char16_t)), "Char");
  EXPECT_THROW(registry.CoerceOrThrow(std::any(1.5f), typeid(int)), engine::reflect::ReflectError);
  EXPECT_THROW(registry.CoerceOrThrow(std::any(), typeid(int)), engine::reflect::ReflectError);
  // No recorded member uses this vector type, so it is made known first. Null is still refused for
  // it, as for int, whereas a handle turns null into an empty handle.
  registry.EnsureType<std::vector<int>>();
  EXPECT_THROW(registry.CoerceOrThrow(std::any(), typeid(std::vector<int>)), engine::reflect::ReflectError);
  std::any nullHandle = registry.CoerceOrThrow(std::any(), typeid(engine::Handle<engine::GameObject>));
  EXPECT_EQ(nullHandle.type(), typeid(engine::Handle<engine::GameObject>));
  EXPECT_EQ(registry.AddressOf(nullHandle), nullptr);
  std::any boxed = engine::Vec3{1, 2, 3};
  // The address points into the box itself, not at a copy, so it is valid only while the box keeps
  // this value.
  EXPECT_EQ(static_cast<engine::Vec3*>(registry.AddressOf(boxed)), std::any_cast<engine::Vec3>(&boxed));
}

}  // namespace
