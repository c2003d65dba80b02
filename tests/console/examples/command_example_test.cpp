/*
 * Types lines into a complete example console and checks three places where a command can show its
 * effect: the returned text, the engine log and the objects in the scene. Some functions are also
 * called directly, to pass an empty value or to look at the output argument after a refusal. Each
 * test builds its own console, so its world and log start fresh.
 */
#include "console/examples/command_example.h"

#include <gtest/gtest.h>

#include "../example_console.h"
#include "console/examples/example_cmd.h"
#include "console/examples/rigid_body_3d.h"

namespace console_test {
namespace {

TEST(CommandExample, Add) {
  ExampleConsole console;
  EXPECT_EQ(console.Run(u"add 1 2"), "Int32:3");
  // Mended: the wrap is computed without signed overflow.
  EXPECT_EQ(console.Run(u"add 2147483647 1"), "Int32:-2147483648");
  // The true sum is -2147483649, and adding 2 to the power 32 brings it back into range as
  // 2147483647.
  EXPECT_EQ(console.Run(u"add -2147483648 -1"), "Int32:2147483647");
  EXPECT_EQ(console::examples::CommandExample::Add(2147483647, 2147483647), -2);
}

TEST(CommandExample, PrintAndPrintTypeWriteToTheEngineLog) {
  ExampleConsole console;
  EXPECT_EQ(console.Run(u"print 5"), "null");
  EXPECT_EQ(console.Run(u"printType 5"), "null");
  EXPECT_EQ(console.Run(u"print null"), "null");
  console::examples::CommandExample::Print(std::any());
  console::examples::CommandExample::printType(std::any());
  // Entries three and four come from the typed null and from the empty value passed directly, so
  // both must print alike. The type of an empty value is logged as System.Void.
  EXPECT_EQ(console.logged, (std::vector<std::string>{"5", "System.Int32", "null", "null", "System.Void"}));
  EXPECT_EQ(console.Run(u"print"), "!parameter \"value\" of method \"print\" is not provided");
}

struct ConversionCase {
  std::u16string line;
  std::string expected;  // "Type:text"; a text that does not parse stays the text
};

// Surplus brackets at the ends are dropped, so "((1,2)))" still parses. The number of components
// must match, and direction words must match exactly: "Up" and " up" both stay strings.
TEST(CommandExample, VectorParsers) {
  ExampleConsole console;
  const ConversionCase cases[] = {
      {u"'(1, 2)':pos2", "Vector2:(1, 2)"}, {u"'((1,2)))':pos2", "Vector2:(1, 2)"}, {u"' 1.5 ,-2':pos2", "Vector2:(1.5, -2)"},
      {u"'1,2,3':pos2", "String:1,2,3"},    {u"'1;2':pos2", "String:1;2"},         {u"'1,':pos2", "String:1,"},
      {u"'up':v3", "Vector3:(0, 1, 0)"},    {u"'back':v3", "Vector3:(0, 0, -1)"},  {u"'Up':v3", "String:Up"},
      {u"' up':v3", "String: up"},          {u"'(1,2,3)':v3", "Vector3:(1, 2, 3)"}, {u"'1,2':v3", "String:1,2"},
  };
  for (const auto& c : cases) EXPECT_EQ(console.Run(c.line), c.expected) << console::ToUtf8(c.line);
  // Holds a value beforehand, so the check below proves that a refusal clears it.
  std::any data = 1;
  EXPECT_FALSE(console::examples::CommandExample::TryParseVector2("1,2,3", data));
  EXPECT_FALSE(data.has_value());
  EXPECT_FALSE(console::examples::CommandExample::TryParseVector3("", data));
}

TEST(CommandExample, MyObjectVariable) {
  ExampleConsole console;
  EXPECT_EQ(console.Run(u"@myObj.health"), "Int32:100");
  EXPECT_EQ(console.Run(u"@myObj.Do()"), "null");
  EXPECT_EQ(console.logged, (std::vector<std::string>{"do something"}));
  console.Run(u"@myObj.health = 7");
  // Reading the C++ object shows that the line changed the shared instance and not a copy.
  EXPECT_EQ(console::examples::CommandExample::myObject()->health, 7);
}

TEST(CommandExample, JumpThrowsThePlayerUpAndTurnsIt) {
  ExampleConsole console;
  EXPECT_EQ(console.Run(u"@player"), "null");  // no ExampleCmd in the scene yet
  engine::GameObject& object = console.world.CreateObject("Player");
  auto& body = object.AddComponent<console::examples::RigidBody3D>();
  // Without gravity nothing pulls the speed down, so it can be compared with 5 and the body keeps
  // rising.
  body.useGravity = false;
  object.AddComponent<console::examples::ExampleCmd>();
  // The component is looked up from the console only after a tick has followed its creation.
  console.world.Tick();
  EXPECT_EQ(console.Run(u"@player"), "ExampleCmd:ExampleCmd");
  EXPECT_EQ(console.Run(u"@player.pos"), "Vector3:(0, 0, 0)");
  EXPECT_EQ(console.Run(u"@player.Jump(5)"), "null");
  EXPECT_FLOAT_EQ(body.velocity.y, 5.0f);
  // A rotation must keep unit length. The unturned one has w equal to 1, so a different w shows
  // that the jump turned the body.
  EXPECT_NEAR(body.rotation.Norm(), 1.0f, 1e-5f);
  EXPECT_NE(body.rotation.w, 1.0f);
  // Jump sets a velocity, so the height is checked only after the world has advanced.
  console.world.Tick(5);
  EXPECT_GT(object.Position().y, 0.0f);
  EXPECT_EQ(console.Run(u"@player.pos = '(0, 3, 0)':v3"), "null");
  EXPECT_FLOAT_EQ(object.Position().y, 3.0f);
}

// The component alone is enough for @player to be found; the missing body is noticed when Jump
// runs, and the message names the object.
TEST(CommandExample, JumpWithoutBodyFailsWithAMessage) {
  ExampleConsole console;
  console.world.CreateObject("Player").AddComponent<console::examples::ExampleCmd>();
  console.world.Tick();
  EXPECT_EQ(console.Run(u"@player.Jump(5)"), "!ExampleCmd.Jump needs a RigidBody3D on Player");
}

}  // namespace
}  // namespace console_test
