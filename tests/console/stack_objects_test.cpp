/*
 * Checks the objects the virtual machine works with, namely wrapped values, properties and
 * callables, and the helpers that build them from reflection data. Wrapping chooses a class from
 * the runtime type of a value, while the property factory chooses one from the accessors a member
 * has. Most tests use the registry of a ConsoleFixture; the last one builds its own to control
 * inheritance. Reflected members are compared by address, so the expected and the found one must
 * come from the same registry.
 */
#include <gtest/gtest.h>

#include "console/command_system_exception.h"
#include "console/csharp_utils.h"
#include "console/stack_source_input.h"
#include "console/stack_value.h"
#include "console_fixture.h"

namespace console_test {
namespace {

using console::CSharpUtils;
using console::StackValue;

TEST(StackValues, WrapPicksTheClassByExactRuntimeType) {
  // The literals are typed explicitly because Wrap neither widens nor narrows: a 64-bit 7 does not
  // become a StackInt.
  auto i = StackValue::Wrap(std::int32_t{7});
  ASSERT_NE(dynamic_cast<console::StackInt*>(i.get()), nullptr);
  EXPECT_EQ(dynamic_cast<console::StackInt&>(*i).intValue, 7);
  EXPECT_NE(dynamic_cast<console::StackFloat*>(StackValue::Wrap(1.5f).get()), nullptr);
  EXPECT_NE(dynamic_cast<console::StackString*>(StackValue::Wrap(std::string("x")).get()), nullptr);
  EXPECT_NE(dynamic_cast<console::StackBool*>(StackValue::Wrap(true).get()), nullptr);
  auto wide = StackValue::Wrap(std::int64_t{7});
  // Comparing typeid proves that the object is exactly the base class; a dynamic_cast would accept
  // derived classes too.
  EXPECT_EQ(typeid(*wide), typeid(StackValue));
  EXPECT_EQ(wide->ValueType(), typeid(std::int64_t));
  auto none = StackValue::Wrap(std::any());
  EXPECT_NE(dynamic_cast<console::StackNull*>(none.get()), nullptr);
  // The type void stands for null.
  EXPECT_EQ(none->ValueType(), typeid(void));
  // A value boxed as "any value" is unwrapped first.
  EXPECT_NE(dynamic_cast<console::StackInt*>(StackValue::Wrap(std::any(std::in_place_type<std::any>, 3)).get()), nullptr);
  // Two calls give two distinct objects, so no caller shares its value object with another.
  EXPECT_NE(console::StackBool::True(), console::StackBool::True());
  EXPECT_NE(console::StackNull::Default(), console::StackNull::Default());
  EXPECT_EQ(console::StackSourceInput("w").stackType, console::StackObjectType::Any);
}

TEST(StackProperties, CustomTracksItsValueTypeAndTagsMatch) {
  console::StackPropertyCustom local("v");
  // A variable that has not been given a value reports void, and from then on the type of whatever
  // was stored last.
  EXPECT_EQ(local.ValueType(), typeid(void));
  local.SetValue(std::string("t"));
  EXPECT_EQ(local.ValueType(), typeid(std::string));
  // A property created without a tag matches both a missing tag and "any".
  EXPECT_TRUE(local.CompareTag(std::nullopt));
  EXPECT_TRUE(local.CompareTag("any"));
  // A minimal property whose third constructor argument is the tag; the overrides exist because
  // the base class requires them.
  struct Tagged : console::StackProperty {
    Tagged() : StackProperty("e", "", "entity") {}
    std::type_index ValueType() const override { return typeid(void); }
    std::any GetValue() const override { return {}; }
    void SetValue(const std::any&) override {}
  } tagged;
  EXPECT_TRUE(tagged.CompareTag("entity"));
  EXPECT_FALSE(tagged.CompareTag("other"));
  EXPECT_FALSE(tagged.CompareTag(std::nullopt));
}

TEST(StackCallables, ParametersDefaultsAndDescription) {
  ConsoleFixture fixture;
  const auto& cheats = *fixture.registry.Get<Cheats>();
  // Returns a reference into the registry instead of a copy, which the address comparison on the
  // MethodRef below relies on. An unknown name throws, so the test stops there.
  auto find = [&](std::string_view name) -> const engine::reflect::Method& {
    for (const auto& m : cheats.methods)
      if (m.name == name) return m;
    throw std::logic_error("no method");
  };
  console::StackMethod inc(fixture.registry, cheats, find("inc"));
  // Starts with a value to show that a failed lookup clears the output.
  std::any d = 5;
  EXPECT_FALSE(inc.TryGetParameterDefaultValue(-1, d));
  EXPECT_FALSE(d.has_value());
  // The parameter "value" exists but has no default; -1 and 2 lie outside the two parameters.
  // Index 1 is "step", whose default is 1.
  EXPECT_FALSE(inc.TryGetParameterDefaultValue(0, d));
  EXPECT_FALSE(inc.TryGetParameterDefaultValue(2, d));
  ASSERT_TRUE(inc.TryGetParameterDefaultValue(1, d));
  EXPECT_EQ(std::any_cast<int>(d), 1);
  EXPECT_EQ(inc.ParameterInfo(), "(Int32 value, Int32 step)");
  EXPECT_EQ(console::StackMethod(fixture.registry, cheats, find("seven")).ParameterInfo(), "()");
  EXPECT_EQ(console::StackMethod(fixture.registry, cheats, find("print")).ParameterInfo(), "(String text)");
  EXPECT_FALSE(console::StackMethod(fixture.registry, cheats, find("hello")).HasReturnValue());
  // A callable used as a value is a MethodRef that points to the reflected method.
  const std::any instance = inc.Instance();
  ASSERT_EQ(instance.type(), typeid(engine::reflect::MethodRef));
  EXPECT_EQ(std::any_cast<engine::reflect::MethodRef>(instance).method, &find("inc"));

  const auto& stats = *fixture.registry.Get<Stats>();
  try {
    console::StackMethod(fixture.registry, stats, stats.methods[0]);
    // Reached only if the constructor did not throw.
    ADD_FAILURE() << "an instance method was taken as static";
  } catch (const console::CommandExecuteException& e) {
    EXPECT_STREQ(e.what(), "require static method but get instance method \"Heal\" in \"game.Stats\"");
  }
  // The factory answers the same instance method with null where the constructor throws, so
  // callers of the factory must check its result.
  EXPECT_EQ(CSharpUtils::CreateStackCallable(fixture.registry, stats.methods[0]), nullptr);
}

TEST(CSharpUtils, MemberLookupTypeNamesAndFactories) {
  ConsoleFixture fixture;
  const auto& registry = fixture.registry;
  const auto& stats = *registry.Get<Stats>();
  auto heal = CSharpUtils::GetDefaultMember(registry, stats, "Heal");
  ASSERT_TRUE(heal && heal->method);
  // A method's type name hides the parameters behind ".." and shows the return type.
  EXPECT_EQ(CSharpUtils::GetMemberTypeName(registry, *heal), "(..) -> Int32");
  EXPECT_EQ(CSharpUtils::GetMemberTypeName(registry, *CSharpUtils::GetDefaultMember(registry, stats, "pos")), "Vector3");
  EXPECT_EQ(CSharpUtils::GetMemberTypeName(registry, *CSharpUtils::GetDefaultMember(registry, stats, "Level")), "Int32");
  EXPECT_FALSE(CSharpUtils::GetDefaultMember(registry, stats, "heal"));  // letter case matters
  EXPECT_TRUE(CSharpUtils::IsNullable(registry, typeid(engine::Handle<engine::GameObject>)));
  EXPECT_FALSE(CSharpUtils::IsNullable(registry, typeid(int)));

  const auto& cheats = *registry.Get<Cheats>();
  // Gives the name of the class that the factory chose. "none" means the factory refused the
  // member, and "missing" that no such property is registered, so the two failures can be told
  // apart.
  auto kindOf = [&](std::string_view name) -> std::string {
    for (const auto& p : cheats.properties) {
      if (p.name != name) continue;
      auto made = CSharpUtils::CreateStackProperty(registry, p, p.name);
      return made ? typeid(*made).name() : "none";
    }
    return "missing";
  };
  EXPECT_EQ(kindOf("writeOnly"), typeid(console::StackPropertyPropertyOnlySetter).name());
  EXPECT_EQ(kindOf("readOnly"), typeid(console::StackPropertyPropertyOnlyGetter).name());
  EXPECT_EQ(kindOf("counter"), typeid(console::StackPropertyProperty).name());
  // Instance members give no registered variable.
  EXPECT_EQ(CSharpUtils::CreateStackProperty(registry, stats.properties[0], "Level"), nullptr);
  EXPECT_EQ(CSharpUtils::CreateStackProperty(registry, stats.fields[0], "hp"), nullptr);
  const auto& grid = *registry.Get<Grid>();
  // Grid has one indexer for int and one for text; the key type must match, and float finds
  // neither.
  EXPECT_EQ(CSharpUtils::GetGetterMethod<int>(registry, grid)->key, typeid(int));
  EXPECT_EQ(CSharpUtils::GetSetterMethod<std::string>(registry, grid)->key, typeid(std::string));
  EXPECT_EQ(CSharpUtils::GetGetterMethod<float>(registry, grid), nullptr);
}

// The three initial values differ, so the value read tells which member was found.
struct BaseRecord {
  int shared = 1;
  int own = 2;
};
struct DerivedRecord : BaseRecord {
  int own = 3;  // hides the base's member of the same name
};

TEST(CSharpUtils, OwnMembersComeBeforeInheritedOnes) {
  engine::reflect::Registry registry;
  registry.Record<BaseRecord>("BaseRecord").Field("shared", &BaseRecord::shared).Field("own", &BaseRecord::own);
  // Base links the two records; "shared" is registered on the base alone and is found through this
  // link.
  registry.Record<DerivedRecord>("DerivedRecord").Base<BaseRecord>().Field("own", &DerivedRecord::own);
  const auto& derived = *registry.Get<DerivedRecord>();
  auto own = CSharpUtils::GetDefaultMember(registry, derived, "own");
  auto shared = CSharpUtils::GetDefaultMember(registry, derived, "shared");
  ASSERT_TRUE(own && shared);
  EXPECT_EQ(own->owner, &derived);
  EXPECT_EQ(shared->owner, registry.Get<BaseRecord>());
  DerivedRecord value;
  // Reading 2 here would mean that the hidden base member had been found.
  EXPECT_EQ(*static_cast<int*>(own->field->address(&value)), 3);
  // The field belongs to the base record, yet its address is taken from a pointer to the derived
  // object.
  EXPECT_EQ(*static_cast<int*>(shared->field->address(&value)), 1);
}

}  // namespace
}  // namespace console_test
