#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"

using engine::Component;
using engine::GameObject;
using engine::World;

namespace {

struct Shape : Component {
  int sides = 0;
};
struct Square final : Shape {
  Square() { sides = 4; }
};
struct Triangle final : Shape {
  Triangle() { sides = 3; }
};
// An interface that is not a Component and sits after it in the layout, so a cast to it moves
// the pointer.
struct Labelled {
  virtual ~Labelled() = default;
  virtual const char* Label() const = 0;
};
struct Tag final : Component, Labelled {
  double padding = 0;
  const char* Label() const override { return "tag"; }
};

struct ComponentLookupTest : ::testing::Test {
  World world{engine::WorldOptions{.logToStderr = false}};
};

// Each lookup goes through the remembered cast of its (queried, concrete) pair; a fault there
// returns a wrong type, a wrong address, or skips a match.
TEST_F(ComponentLookupTest, ByExactTypeBaseAndInterfaceOnSeveralObjects) {
  GameObject& a = world.CreateObject("A");
  GameObject& b = world.CreateObject("B");
  Square& square = a.AddComponent<Square>();
  Tag& tag = a.AddComponent<Tag>();
  Triangle& triangle = b.AddComponent<Triangle>();

  for (int round = 0; round < 2; ++round) {  // the second round reads the remembered casts
    EXPECT_EQ(a.TryGet<Square>(), &square);
    EXPECT_EQ(a.TryGet<Triangle>(), nullptr);
    EXPECT_EQ(a.TryGet<Shape>(), &square);
    EXPECT_EQ(b.TryGet<Shape>(), &triangle);
    EXPECT_EQ(b.TryGet<Shape>()->sides, 3);
    EXPECT_EQ(b.TryGet<Tag>(), nullptr);
    Labelled* labelled = a.TryGet<Labelled>();
    ASSERT_EQ(labelled, static_cast<Labelled*>(&tag));
    EXPECT_STREQ(labelled->Label(), "tag");
    EXPECT_EQ(b.TryGet<Labelled>(), nullptr);
    EXPECT_EQ(a.GetComponents<Component>().size(), 2u);
    EXPECT_EQ(world.FindObjectsOfType<Shape>(), (std::vector<Shape*>{&square, &triangle}));
  }
}

TEST_F(ComponentLookupTest, DestroyedComponentIsSkippedAndTheNextMatchFound) {
  GameObject& o = world.CreateObject("O");
  Square& first = o.AddComponent<Square>();
  Triangle& second = o.AddComponent<Triangle>();
  Tag& tag = o.AddComponent<Tag>();
  EXPECT_EQ(o.TryGet<Shape>(), &first);
  world.Destroy(first);
  EXPECT_EQ(o.TryGet<Shape>(), &second);
  EXPECT_EQ(o.TryGet<Square>(), nullptr);
  EXPECT_EQ(o.GetComponents<Shape>(), (std::vector<Shape*>{&second}));
  // Once the frame has removed it, the rest keep their types: each still found as itself only.
  world.Tick();
  ASSERT_EQ(o.components().size(), 2u);
  EXPECT_EQ(o.TryGet<Shape>(), &second);
  EXPECT_EQ(o.TryGet<Triangle>(), &second);
  EXPECT_EQ(o.TryGet<Labelled>(), static_cast<Labelled*>(&tag));
  EXPECT_EQ(o.TryGet<Tag>(), &tag);
  Square& third = o.AddComponent<Square>();
  EXPECT_EQ(o.TryGet<Square>(), &third);
  EXPECT_EQ(o.GetComponents<Shape>(), (std::vector<Shape*>{&second, &third}));
}

// The remembered casts are shared by every thread; Worlds on two threads asking for the same
// pairs at once, for the first time, must each get their own components back.
struct Circle final : Shape {};
struct Oval final : Shape, Labelled {
  const char* Label() const override { return "oval"; }
};

TEST(ComponentLookupThreads, FirstLookupsOnTwoThreadsAtOnce) {
  std::atomic<int> ready{0};
  std::atomic<int> wrong{0};
  const auto run = [&] {
    World world{engine::WorldOptions{.logToStderr = false}};
    std::vector<GameObject*> objects;
    for (int i = 0; i < 50; ++i) {
      GameObject& o = world.CreateObject("O");
      o.AddComponent<Circle>();
      o.AddComponent<Oval>();
      objects.push_back(&o);
    }
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    for (GameObject* o : objects) {
      const auto* oval = o->TryGet<Oval>();
      if (!oval || o->TryGet<Shape>() != o->TryGet<Circle>() || o->TryGet<Labelled>() != static_cast<const Labelled*>(oval) ||
          std::string(o->TryGet<Labelled>()->Label()) != "oval" || o->GetComponents<Shape>().size() != 2)
        wrong.fetch_add(1);
    }
  };
  std::thread a(run), b(run);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
