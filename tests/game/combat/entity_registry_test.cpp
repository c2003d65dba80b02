// The faction and player searches read the entity registry instead of every tagged object; over
// the reference fight (shots, pooled enemies, a faction change, a destroyed enemy) they must give
// what a walk over every object tagged "Entity" gives.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "game/combat/entity.h"
#include "game/combat/entity_command.h"
#include "game/combat/player_command.h"
#include "game/core/network_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/fight/fight_scene.h"

namespace {

using engine::GameObject;
using engine::Handle;
using game::Entity;
using game::EntityCommand;
using game::FactionsType;
using game::PlayerCommand;

// The nearest entity of the faction by walking every tagged object, shots included.
Handle<GameObject> WalkNearest(engine::World& world, const GameObject& self, FactionsType faction, float distance) {
  const GameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  world.ForEachWithTag("Entity", [&](GameObject& o) {
    const float d = (self.Position() - o.Position()).Length();
    if (!(d < bestDistance) || !(d <= distance) || &o == &self) return;
    const Entity* entity = o.TryGet<Entity>();
    if (entity && entity->factionsType == faction && o.TryGet<engine::physics::BoxCollider2D>()) {
      bestDistance = d;
      best = &o;
    }
  });
  return best ? best->handle() : Handle<GameObject>{};
}

// The player at `rank` from the players NetworkManager finds by walking the tagged objects.
Handle<GameObject> WalkNearPlayer(const GameObject& self, std::size_t rank) {
  std::vector<GameObject*> list;
  if (GameObject* mine = game::NetworkManager::GetMinePlayer()) list.push_back(mine);
  game::NetworkManager::ForEachPlayer([&](GameObject& o) { list.push_back(&o); });
  EntityCommand::EntityNearBubbleSort(self, list);
  return rank < list.size() ? list[rank]->handle() : Handle<GameObject>{};
}

struct RegistryFight : ::testing::Test {
  testing_support::TempAssets data;
  std::unique_ptr<engine::World> world = fight::MakeFightWorld(data.root(), 11);
  bool started = fight::StartOffline(*world);
  std::unique_ptr<fight::FightScene> scene = std::make_unique<fight::FightScene>(*world, fight::FightOptions{.seed = 11});

  ~RegistryFight() override {
    scene.reset();
    world.reset();
  }

  // Every live entity asks every question; returns how often `watched` was the answer.
  int ExpectSameAnswers(const std::string& when, Handle<GameObject> watched = {}) {
    std::vector<GameObject*> askers;
    world->ForEachWithTag("Entity", [&](GameObject& o) {
      if (o.TryGet<Entity>()) askers.push_back(&o);
    });
    int watchedHits = 0, found = 0;
    for (GameObject* self : askers) {
      for (FactionsType faction : {FactionsType::Friendly, FactionsType::Hostile})
        for (float distance : {6.0f, 40.0f, 1000.0f}) {
          const Handle<GameObject> expected = WalkNearest(*world, *self, faction, distance);
          EXPECT_EQ(EntityCommand::GetNearEnemyTarget(self->handle(), faction, distance), expected)
              << when << ": " << self->name() << " faction " << static_cast<int>(faction) << " within " << distance;
          found += expected ? 1 : 0;
          watchedHits += watched && expected == watched ? 1 : 0;
        }
      for (std::size_t rank : {0u, 1u, 2u})
        EXPECT_EQ(PlayerCommand::GetNearPlayer(self->handle(), static_cast<std::int32_t>(rank)), WalkNearPlayer(*self, rank))
            << when << ": " << self->name() << " rank " << rank;
    }
    EXPECT_GT(found, static_cast<int>(askers.size())) << when << ": the searches find something";
    return watchedHits;
  }

  Entity& Enemy(std::size_t i) { return scene->enemies().at(i).Get()->Get<Entity>(); }
};

TEST_F(RegistryFight, SearchesAnswerAsTheWalkOverEveryTaggedObject) {
  ASSERT_TRUE(started);
  ASSERT_EQ(scene->enemies().size(), 150u);
  scene->Tick(25);
  ExpectSameAnswers("fighting");

  // Parked in the pool, an enemy is no target; one destroyed is none from the call on.
  Enemy(3).PushEntity();
  Enemy(4).PushEntity();
  GameObject& doomed = *scene->enemies().at(5).Get();
  world->Destroy(doomed);
  ExpectSameAnswers("parked and destroyed in this frame");

  // An enemy turned friendly is found as one at once; one written directly from the next step.
  Entity& turned = Enemy(7);
  turned.SetFactionsType(FactionsType::Friendly);
  EXPECT_GT(ExpectSameAnswers("after a faction change", turned.gameObject().handle()), 0)
      << "its neighbours find the turned enemy";
  // The turned enemy's nearest neighbour, which the turned one then finds as a friend.
  const Handle<GameObject> writtenObject =
      EntityCommand::GetNearEnemyTarget(turned.gameObject().handle(), FactionsType::Hostile, 1000);
  ASSERT_TRUE(writtenObject.Get());
  writtenObject.Get()->Get<Entity>().factionsType = FactionsType::Friendly;
  scene->Tick(1);
  EXPECT_GT(ExpectSameAnswers("after a direct write", writtenObject), 0);

  // Respawns take parked enemies back from the pool; the fight goes on.
  scene->Tick(50);
  ExpectSameAnswers("after respawns");
}

}  // namespace
