/*
 * Stages a long scripted fight in a game World: it builds a tile map, spawns characters and
 * enemies, and keeps a set number of shots in the air. MakeFightWorld and StartOffline prepare a
 * World with a player, and the constructor then fills it. Before each World tick, BeforeFrame
 * injects input, replaces fallen enemies, tops up shots, renews buffs and heals characters. The
 * scene's own choices come from one seeded generator, so changing the order or number of draws
 * changes the fight that follows. Objects are kept as handles and checked at each use, because
 * they can die or return to a pool between frames.
 */
#include "tests/fight/fight_scene.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/input/input_service.h"
#include "engine/nav/grid_graph.h"
#include "engine/net/network_service.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/reflect/read_context.h"
#include "engine/render/camera_view.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/acts_here.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/entity.h"
#include "game/combat/recovery_manager.h"
#include "game/core/archive_manager.h"
#include "game/core/camera_manager.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/run/characters_manager.h"
#include "game/skills/time_line_model.h"
#include "game/run/scene_director_manager.h"
#include "tests/game/core/game_start.h"

namespace fight {

namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vec2;

// Bullets and areas together, for a fight whose options leave the count negative.
constexpr int kShots = 400;
constexpr int kAreaShare = 10;        // one shot in ten is an area
constexpr int kShotsPerFrame = 40;    // top-ups spread over frames, as fire comes in bursts
// One renewal round over all entities, 4 s at the 50 frames a second that the script counts with.
constexpr int kBuffRefreshFrames = 200;
constexpr int kFoeRefreshFrames = 50;
constexpr int kMedicFrames = 25;
// By then the fight has shown how many shots of each kind it holds at once; the pools get half
// that again, so that its later peaks take parked objects instead of making them mid-fight.
constexpr int kPoolSizingFrame = 200;
constexpr float kPoolHeadroom = 0.5f;
// Floor rows 0 and 1 are filled, so feet stand at y = 2.
constexpr float kGroundTop = 2;

// The roster, spawned in turn.
constexpr const char* kRoster[] = {"Entity_Brawler", "Entity_Gunner", "Entity_Hover",
                                   "Entity_Diver",   "Entity_Crusher", "Entity_Turret"};

// EnemySpot puts these kinds in the air. A flying kind added to the roster has to be named here
// too, or it starts on the floor or a platform.
bool Flies(const std::string& kind) { return kind == "Entity_Hover" || kind == "Entity_Diver"; }

// The shipped buffs that fit the fight: the timed ones are re-applied before they run out.
constexpr const char* kShippedBuffs[] = {"力量祝福", "绘音_激昂"};

// Buffs of the fight alone, on the shipped modifiers: one per hook the fight fires, and two that
// tick. They last forever, so that the set stays whole through the fight.
const char* const kFixtureBuffs[] = {
    R"({"id": "演练_命中", "OnHit": [{"type": "ModifiedStats", "id": "力量祝福"}]})",
    R"({"id": "演练_受击", "OnBeHurt": [{"type": "ModifiedStats", "id": "绘音_激昂"}]})",
    R"({"id": "演练_击杀", "OnKill": [{"type": "ModifiedStats", "id": "力量祝福"}]})",
    R"({"id": "演练_施放", "OnSkill": [{"type": "ModifiedStats", "id": "绘音_激昂"}]})",
    R"({"id": "演练_暴击", "OnCrit": [{"type": "ModifiedStats", "id": "力量祝福"}]})",
    R"({"id": "演练_换弹", "OnReloadAmmo": [{"type": "ModifiedStats", "id": "绘音_激昂"}]})",
    R"({"id": "演练_脉动", "tickTime": 0.5, "OnTick": [{"type": "ModifiedStats", "id": "力量祝福"}]})",
    R"({"id": "演练_律动", "tickTime": 1, "OnTick": [{"type": "ModifiedStats", "id": "绘音_激昂"}]})",
};

// The shots the script fires.
constexpr const char* kGunnerBullet = "枪手子弹";
constexpr const char* kHoverBullet = "浮游炮光球";
constexpr const char* kTurretBullet = "炮台重弹";
constexpr const char* kTessalyBullet = "素羽步枪弹";
constexpr const char* kMirtBullet = "米拉娜飞弹";
constexpr const char* kEnemyArea = "重锤余震";
constexpr const char* kCharacterArea = "素羽爆破";
// What the characters' Secondary skills fire, a few at a time, first seen late in a fight.
constexpr const char* kSecondaryBullets[] = {"素羽贯穿弹", "米拉娜手雷"};
constexpr const char* kSecondaryArea = "米拉娜手雷爆炸";
// Given as the least count for their pools, because the number seen by the sizing frame says
// little about shots that come late.
constexpr std::size_t kSecondaryShotsAtOnce = 2;

// The bullet each enemy kind shoots; the melee kinds borrow the gunner's.
const char* EnemyBullet(const std::string& kind) {
  if (kind == "Entity_Hover") return kHoverBullet;
  if (kind == "Entity_Turret") return kTurretBullet;
  return kGunnerBullet;
}

// The one-way platforms: rows every 7 tiles above the floor, 12-tile runs every 20 tiles, each
// row shifted by half a period against the one below. Every third run is solid.
struct PlatformRun {
  // x counts from the map's left edge, so users add kMapLeft to it. y is the tile row, and its
  // walking surface lies at y + 1.
  int x, y, length;
  bool solid;
};
std::vector<PlatformRun> PlatformRuns() {
  std::vector<PlatformRun> runs;
  int row = 0;
  // Row 0 lies at y = 8 with runs from x = 4, 24, 44 and so on; row 1 lies at y = 15 with runs
  // from 14, 34, 54. In row 0 the runs 0 and 3 are solid, in row 1 the runs 2 and 5. A run that
  // would come too near the right wall is left out.
  for (int y = 8; y < kMapHeight - 4; y += 7, ++row)
    for (int x = 4 + (row % 2) * 10, i = 0; x + 12 < kMapWidth - 2; x += 20, ++i)
      runs.push_back({x, y, 12, (i + row) % 3 == 0});
  return runs;
}

// Null when the World has no input service; Script then injects nothing.
engine::input::InputDevices* Devices(engine::World& world) {
  auto* input = world.FindService<engine::input::InputService>();
  return input ? &input->devices() : nullptr;
}

// A body is moved through the physics and loses its speed, so that an object taken from a pool
// does not carry its old motion to the new spot.
void Place(GameObject& o, Vec2 at) {
  if (auto* body = o.TryGet<engine::physics::Rigidbody2D>()) {
    body->Teleport(at);
    body->SetVelocity({});
  } else {
    o.SetPosition({at.x, at.y, 0});
  }
}

// The entity's own initialization gives the set, on every respawn too.
void GiveBuffSet(GameObject& o) {
  auto* buffs = o.TryGet<game::BuffHandler>();
  if (!buffs) return;
  // Ids already in the list are skipped, so an enemy that comes from the pool again does not
  // gather duplicates. Callers run the entity's Initialize afterwards, which is when the list
  // takes effect.
  for (const std::string& id : FightScene::BuffIds())
    if (std::find(buffs->spawnBuffList.begin(), buffs->spawnBuffList.end(), id) == buffs->spawnBuffList.end())
      buffs->spawnBuffList.push_back(id);
}

// Unit vector between two points: from (0, 0) to (3, 4) the length is 5 and the result (0.6, 0.8).
// Points that nearly coincide give (1, 0), which avoids a division by zero.
Vec2 Toward(Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  const float n = std::sqrt(d.x * d.x + d.y * d.y);
  return n > 1e-4f ? Vec2{d.x / n, d.y / n} : Vec2{1, 0};
}

}  // namespace

// This seed goes to the World's own random source. The scene's generator is seeded apart, from
// FightOptions, so repeating a fight takes both.
std::unique_ptr<engine::World> MakeFightWorld(const std::filesystem::path& dataDir, std::uint64_t seed, float frameTime,
                                              const std::function<void(engine::World&)>& listen) {
  auto world = game_testing::StartGameWorld(
      engine::WorldOptions{.dataDir = dataDir, .manualFrameTime = frameTime, .randomSeed = seed, .logToStderr = false}, listen);
  game::CharactersManager::SetCurCharacterType(game::CharacterType::Tessaly);
  return world;
}

// Ticks until loading is over and the local player exists, for at most 60 frames. The result tells
// only whether the player exists.
bool StartOffline(engine::World& world) {
  game::NetworkManager::StartOfflineMode();
  for (int i = 0; i < 60 && (game::SceneLoadManager::instance()->isLoading() || !game::NetworkManager::GetMinePlayer());
       ++i)
    world.Tick();
  return game::NetworkManager::GetMinePlayer() != nullptr;
}

// Built on the first call and kept. The fixture ids are read out of their JSON, so that each is
// written in one place only.
const std::vector<std::string>& FightScene::BuffIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> out(std::begin(kShippedBuffs), std::end(kShippedBuffs));
    for (const char* json : kFixtureBuffs) out.push_back(nlohmann::ordered_json::parse(json)["id"].get<std::string>());
    return out;
  }();
  return ids;
}

// The multiplier is odd, so different seeds give different start states modulo 2^64, and the added
// constant keeps seed 0 from starting at state 0.
FightScene::FightScene(engine::World& world, FightOptions options)
    : world_(world), options_(options), rng_(options.seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {
  // A negative count asks for the role's default: 400 alone, 300 for a host and 100 for a guest,
  // so that the two sides of a shared fight aim at 400 together.
  if (options_.liveShots < 0)
    options_.liveShots = options_.role == FightRole::Single ? kShots
                         : options_.role == FightRole::Host ? kShots * 3 / 4
                                                            : kShots / 4;
  world_.MakeCurrent();
  // The fixture records must be in the buff table before entities initialize with their ids.
  AddFixtureBuffs();
  BuildMap();
  SpawnCharacters();
  // A guest spawns no enemies, so its slots_ and enemies_ stay empty.
  if (options_.role != FightRole::Guest) {
    for (int i = 0; i < options_.enemies; ++i) {
      const std::string kind = kRoster[i % std::size(kRoster)];
      // slots_ and enemies_ share an index, and both entries must exist before SpawnEnemy, which
      // reads the slot's kind and path. If the spawn fails, the empty handle stays and Respawn
      // tries the slot again.
      slots_.push_back({kind, "Entity/Enemy/" + kind});
      enemies_.emplace_back();
      if (GameObject* e = SpawnEnemy(enemies_.size() - 1)) enemies_.back() = e->handle();
    }
  }
  // A new object starts on its first frame and initializes itself there, which would drop the
  // buffs given now: one frame first.
  world_.Tick();
  for (const auto& h : characters_)
    if (GameObject* c = h.Get()) {
      GiveBuffSet(*c);
      c->Get<game::Entity>().Initialize(c->Position());
    }
  // The enemies were given their buff set in SpawnEnemy, so they only need to initialize again.
  for (const auto& h : enemies_)
    if (GameObject* e = h.Get()) e->Get<game::Entity>().Initialize(e->Position());
  // TopUpShots picks its targets from these lists, so they are filled first. The opening top-up
  // may then make the full count at once instead of 40 a frame.
  RefreshFoes();
  TopUpShots(options_.liveShots);
}

void FightScene::AddFixtureBuffs() {
  auto* buffs = game::BuffManager::instance();
  if (!buffs) return;
  for (const char* json : kFixtureBuffs) {
    const auto parsed = nlohmann::ordered_json::parse(json);
    // An id already in the table is kept as it is, so a second scene on the same table adds no
    // duplicates.
    if (game::BuffManager::GetBuffData(parsed["id"].get<std::string>())) continue;
    auto record = std::make_shared<game::BuffData>();
    // Defaults first, then the fixture's own fields over them: a record with tickTime 0.5 keeps
    // that and gains a name equal to its id and isForever. A fixture that sets isForever itself
    // would win.
    nlohmann::ordered_json full = {{"buffName", parsed["id"]}, {"isForever", true}};
    full.update(parsed);
    engine::reflect::ReadContext ctx{"fight buffs", "", false, {}};
    game::BuffManager::ReadBuffData(full, *record, world_.registry(), game::ActionModuleResolver::Of(world_), ctx);
    buffs->BuffDatasList.push_back(std::move(record));
  }
}

void FightScene::BuildMap() {
  GameObject& level = world_.CreateObject("Fight Map");
  level.SetLayer(world_.layers().NameToLayer("Ground"));
  level.SetTag("Ground");
  auto& tiles = level.AddComponent<engine::tilemap::Tilemap>();
  tiles.map.AddLayer("Ground", engine::tilemap::TileLayerKind::Solid);
  tiles.map.AddLayer("Platforms", engine::tilemap::TileLayerKind::Platform);
  for (int x = 0; x < kMapWidth; ++x)
    for (int y = 0; y < int(kGroundTop); ++y) tiles.map.Set("Ground", {kMapLeft + x, y}, 1);
  // The side walls run the full height of the map, in its first and last columns.
  for (int y = 0; y < kMapHeight; ++y) {
    tiles.map.Set("Ground", {kMapLeft, y}, 1);
    tiles.map.Set("Ground", {kMapLeft + kMapWidth - 1, y}, 1);
  }
  for (const PlatformRun& run : PlatformRuns())
    for (int x = run.x; x < run.x + run.length; ++x)
      tiles.map.Set(run.solid ? "Ground" : "Platforms", {kMapLeft + x, run.y}, 1);
  level.AddComponent<engine::tilemap::TilemapCollider2D>();
  game::SceneDirectorManager::GroundTileMap().push_back(tiles.HandleAs<engine::tilemap::Tilemap>());

  GameObject& graph = world_.CreateObject("Fight Graph");
  // Kept inactive while its fields are set, so that the graph becomes active with its final centre
  // and size.
  graph.SetActive(false);
  auto& g = graph.AddComponent<engine::nav::GridGraph>();
  g.center = {kMapLeft + kMapWidth / 2.0f, kMapHeight / 2.0f};
  // The grid shares the map's centre and is 4 larger each way, which leaves a margin of 2 on every
  // side.
  g.width = kMapWidth + 4;
  g.height = kMapHeight + 4;
  graph.SetActive(true);
}

void FightScene::SpawnCharacters() {
  const bool guest = options_.role == FightRole::Guest;
  // The two start 4 units either side of the map's middle, and 0.05 above the floor so that they
  // do not begin inside it.
  const Vec2 tessaly{kMapLeft + kMapWidth / 2.0f - 4, kGroundTop + 0.05f};
  const Vec2 mirt{kMapLeft + kMapWidth / 2.0f + 4, kGroundTop + 0.05f};
  // The shipped table, whatever the World was started with (the suite's Worlds choose a stand-in).
  if (auto* manager = game::CharactersManager::instance()) manager->characterInfos = game::CharactersManager{}.characterInfos;
  // The type is set before the reload, and the player is looked up after it, so that the handle
  // kept is the one of the player as the reload leaves it.
  game::CharactersManager::SetCurCharacterType(guest ? game::CharacterType::Mirt : game::CharacterType::Tessaly);
  game::CharactersManager::ReloadCharacter();
  if (GameObject* mine = game::NetworkManager::GetMinePlayer()) {
    Place(*mine, guest ? mirt : tessaly);
    characters_.push_back(mine->handle());
  }
  // A host brings Tessaly and a guest Mirt, one character each; only a lone fight spawns both.
  if (options_.role != FightRole::Single) return;
  // Alone, the second character is one more network object of this client.
  if (auto* session = engine::net::NetworkService::Current())
    if (GameObject* second = session->Instantiate("Character/Mirt", {mirt.x, mirt.y, 0}, 0)) {
      Place(*second, mirt);
      characters_.push_back(second->handle());
    }
}

Vec2 FightScene::EnemySpot(std::size_t slot) {
  const std::string& kind = slots_[slot].kind;
  // Elements in braces are evaluated left to right, so x is drawn before y with every compiler. As
  // arguments of a plain function call their order would be open, and the same seed could give
  // different spots.
  if (Flies(kind)) return {kMapLeft + Uniform(4, kMapWidth - 4), Uniform(10, kMapHeight - 6)};
  static const std::vector<PlatformRun> runs = PlatformRuns();
  // One walker in three stands on the floor, the others on a run of the platforms.
  if (Next() % 3 == 0) return {kMapLeft + Uniform(4, kMapWidth - 4), kGroundTop + 0.05f};
  const PlatformRun& run = runs[Next() % runs.size()];
  // Stays at least one tile from either end of the run. A run in row 8 has its surface at 9, so
  // the walker starts at y = 9.05.
  return {kMapLeft + run.x + Uniform(1, float(run.length - 1)), float(run.y + 1) + 0.05f};
}

// The spot is drawn before the object is asked for, so a failed request still moves the random
// stream on. Placing and the buff set come before Initialize, which takes the position and hands
// out the buffs. Returns null when no object is given.
GameObject* FightScene::SpawnEnemy(std::size_t slot) {
  const Vec2 at = EnemySpot(slot);
  GameObject* enemy = game::NetworkManager::GetNetworkObject(slots_[slot].path);
  if (!enemy) return nullptr;
  Place(*enemy, at);
  GiveBuffSet(*enemy);
  enemy->Get<game::Entity>().Initialize({at.x, at.y, 0});
  return enemy;
}

void FightScene::Tick(int frames) {
  for (int i = 0; i < frames; ++i) {
    BeforeFrame();
    world_.Tick();
  }
}

void FightScene::BeforeFrame() {
  // The calls below reach the game's managers through static functions that take no World, so this
  // one is made current again each frame in case another was ticked in between.
  world_.MakeCurrent();
  if (frame_ % kFoeRefreshFrames == 0) RefreshFoes();
  if (frame_ == kPoolSizingFrame) GrowShotPools();
  Script();
  // Comes before the top-up, so that refilled slots can be picked as shooters in the same frame.
  Respawn();
  TopUpShots(kShotsPerFrame);
  RefreshBuffs();
  Medic();
  ++frame_;
}

void FightScene::Script() {
  engine::input::InputDevices* devices = Devices(world_);
  GameObject* mine = game::NetworkManager::GetMinePlayer();
  if (!devices || !mine) return;
  // Primary held three quarters of each second; Secondary held 0.8 s (a full charge) and a
  // reload at the end of every 3 s.
  const std::int64_t f = frame_ % 150;
  // Each control is written every frame, with 0 outside its window, so that the release arrives as
  // well as the press.
  devices->Inject("<Mouse>/leftButton", (frame_ % 50) < 38 ? 1.0f : 0.0f);
  devices->Inject("<Mouse>/rightButton", f >= 60 && f < 100 ? 1.0f : 0.0f);
  devices->Inject("<Keyboard>/r", f >= 140 && f < 144 ? 1.0f : 0.0f);
  // The aim sweeps ±40° around level, to the right for 3 s, then to the left.
  const float side = (frame_ / 150) % 2 == 0 ? 1.0f : -1.0f;
  // 0.7 radians is about 40°, and one full swing up and down takes 2π / 0.05, about 126 frames.
  const float angle = 0.7f * std::sin(float(frame_) * 0.05f);
  // The aim point lies 8 units from a point 1 above the player. At frame 0 the angle is 0, so it
  // is 8 to the right and 1 up. It is turned into a screen position below, because it is fed in as
  // the mouse's.
  const Vec2 wanted = mine->Position().xy() + Vec2{side * 8 * std::cos(angle), 1 + 8 * std::sin(angle)};
  if (const auto* camera = game::CameraManager::GetMainCamera())
    devices->Inject("<Mouse>/position", engine::render::SteadyView(*camera).WorldToScreenPoint(wanted));
}

void FightScene::RefreshFoes() {
  players_.clear();
  if (GameObject* mine = game::NetworkManager::GetMinePlayer()) players_.push_back(mine->handle());
  game::NetworkManager::ForEachPlayer([this](GameObject& p) { players_.push_back(p.handle()); });
  foes_.clear();
  // Searching the World instead of enemies_ gives a guest targets too, although it spawned none.
  // The lists are renewed only every 50 frames, so handles in them can go stale, and TopUpShots
  // checks each one it draws.
  world_.ForEachObjectOfType<game::Entity>([this](game::Entity& e) {
    if (e.factionsType == game::FactionsType::Hostile && !e.IsPlayerCharacter()) foes_.push_back(e.gameObject().handle());
  });
}

void FightScene::TopUpShots(int limit) {
  // Forgets areas that are over: destroyed, switched off, or no longer live. Bullets need no such
  // list, as the bullet manager keeps its own.
  std::erase_if(areas_, [](const Handle<GameObject>& h) {
    const GameObject* a = h.Get();
    const auto* handler = a ? a->TryGet<game::AoeHandler>() : nullptr;
    return !handler || !a->activeInHierarchy() || !handler->IsLive();
  });
  // Null counts as no bullets. The size is read again at each attempt, so the loop sees the set as
  // it then is.
  const auto* live = game::BulletManager::LiveBullets();
  const auto shotsLive = [&] { return (live ? int(live->size()) : 0) + int(areas_.size()); };
  const bool ownsEnemies = options_.role != FightRole::Guest;
  const auto quake = game::AoeManager::GetAoeData(kEnemyArea);
  const auto burst = game::AoeManager::GetAoeData(kCharacterArea);
  // Some shots never live: a spawn inside a wall is taken back at once.
  for (int attempt = 0; attempt < 2 * limit && shotsLive() < options_.liveShots; ++attempt) {
    // Areas are filled up first: with 400 shots wanted, an attempt is an area while fewer than 40
    // are live, since 39 * 10 < 400 but 40 * 10 is not. After that the attempts are bullets.
    const bool area = int(areas_.size()) * kAreaShare < options_.liveShots;
    // The draw comes last in the test, so a guest, or a fight without enemies, does not use up a
    // random number here.
    const bool fromEnemy = ownsEnemies && !enemies_.empty() && Next() % 2 == 0;
    if (fromEnemy) {
      const std::size_t slot = Next() % enemies_.size();
      GameObject* enemy = enemies_[slot].Get();
      GameObject* target = players_.empty() ? nullptr : players_[Next() % players_.size()].Get();
      if (!enemy || !enemy->activeInHierarchy()) continue;
      const Vec2 from = enemy->Position().xy() + Vec2{0, 0.8f};
      // An enemy's area opens where the enemy stands and needs no target, whereas a character's
      // opens on its foe.
      if (area) {
        if (GameObject* a = game::AoeManager::CreateAoe(enemy, quake, enemy->Position(), {1, 0}, false))
          areas_.push_back(a->handle());
        continue;
      }
      // Without a target the enemy fires level to the right. The 0.8 lifts both ends from the feet
      // towards the body.
      const Vec2 aim = target ? Toward(from, target->Position().xy() + Vec2{0, 0.8f}) : Vec2{1, 0};
      const float spread = Uniform(-0.2f, 0.2f);
      // Turns the aim by the spread, up to 0.2 radians or about 11° either way: an aim of (1, 0)
      // with 0.2 becomes about (0.98, 0.20), still of length 1.
      const Vec2 dir{aim.x * std::cos(spread) - aim.y * std::sin(spread), aim.x * std::sin(spread) + aim.y * std::cos(spread)};
      game::BulletManager::CreateBullet(enemy, game::BulletManager::GetBulletData(EnemyBullet(slots_[slot].kind)),
                                        {from.x, from.y, 0}, dir, target, 0);
      continue;
    }
    // This call does not refill either list, so the top-up ends for this frame, enemy shots
    // included.
    if (characters_.empty() || foes_.empty()) return;
    GameObject* shooter = characters_[Next() % characters_.size()].Get();
    GameObject* foe = foes_[Next() % foes_.size()].Get();
    if (!shooter || !foe || !shooter->activeInHierarchy() || !foe->activeInHierarchy()) continue;
    if (area) {
      if (GameObject* a = game::AoeManager::CreateAoe(shooter, burst, foe->Position(), {1, 0}, false)) areas_.push_back(a->handle());
      continue;
    }
    const Vec2 from = shooter->Position().xy() + Vec2{0, 1};
    // rfind from position 0 matches only at the start, so a name with something after "Tessaly"
    // still counts.
    const bool tessaly = shooter->name().rfind("Tessaly", 0) == 0;
    game::BulletManager::CreateBullet(shooter, game::BulletManager::GetBulletData(tessaly ? kTessalyBullet : kMirtBullet),
                                      {from.x, from.y, 0}, Toward(from, foe->Position().xy() + Vec2{0, 0.8f}), foe, 0);
  }
}

void FightScene::GrowShotPools() {
  // Each template once, however many records share it; with how many it has made at least.
  std::vector<std::pair<std::string, std::size_t>> pools{{game::TimeLineModel::kTemplatePath, 0}};
  // Merges by path and keeps the larger minimum: a template used by one record with 0 and another
  // with 2 is grown once, with 2. Growing it per record would add the headroom several times over.
  const auto add = [&](std::string path, std::size_t atLeast) {
    auto it = std::find_if(pools.begin(), pools.end(), [&](const auto& p) { return p.first == path; });
    if (it == pools.end()) pools.emplace_back(std::move(path), atLeast);
    else it->second = std::max(it->second, atLeast);
  };
  // An id without a record is passed over, and so is an area's below.
  const auto bullet = [&](const char* id, std::size_t atLeast) {
    if (const auto data = game::BulletManager::GetBulletData(id))
      add(std::string(game::BulletManager::kTemplateFolder) + data->prefab, atLeast);
  };
  const auto area = [&](const char* id, std::size_t atLeast) {
    if (const auto data = game::AoeManager::GetAoeData(id)) add(std::string(game::AoeManager::kTemplateFolder) + data->prefab, atLeast);
  };
  for (const char* id : {kGunnerBullet, kHoverBullet, kTurretBullet, kTessalyBullet, kMirtBullet}) bullet(id, 0);
  for (const char* id : kSecondaryBullets) bullet(id, kSecondaryShotsAtOnce);
  area(kEnemyArea, 0);
  area(kCharacterArea, 0);
  area(kSecondaryArea, kSecondaryShotsAtOnce);
  for (const auto& [path, atLeast] : pools) game::NetworkManager::GrowPool(path, kPoolHeadroom, atLeast);
  // The effects and particles the hits show.
  game::NetworkManager::GrowLocalPools(kPoolHeadroom);
}

void FightScene::RefreshBuffs() {
  // The timed shipped buffs are renewed, one entity a frame, before they run out.
  const auto renew = [](const Handle<GameObject>& h) {
    GameObject* o = h.Get();
    auto* buffs = o && o->activeInHierarchy() ? o->TryGet<game::BuffHandler>() : nullptr;
    if (!buffs) return;
    for (const char* id : kShippedBuffs) buffs->AddBuff(game::BuffInfo(game::BuffManager::GetBuffData(id), h, h));
  };
  const std::size_t n = characters_.size() + enemies_.size();
  // Characters and enemies are counted as one row. With 30 entities, frame 205 renews number 5 and
  // frames 230 to 399 renew nobody. With 250, frame 205 renews numbers 5 and 205, so each still
  // gets its turn once a round.
  for (std::size_t i = std::size_t(frame_ % kBuffRefreshFrames); i < n; i += kBuffRefreshFrames)
    renew(i < characters_.size() ? characters_[i] : enemies_[i - characters_.size()]);
}

void FightScene::Medic() {
  // The fight is measured, not lost: a character low on health is healed through the game's
  // own recovery.
  if (frame_ % kMedicFrames != 0) return;
  for (const auto& h : characters_) {
    GameObject* c = h.Get();
    if (!c || !c->activeInHierarchy()) continue;
    const game::Entity& e = c->Get<game::Entity>();
    // With a maximum of 200, a character below 120 is given 100. One that is inactive was passed
    // over above, so this does not bring back the fallen.
    if (e.groupStats.currentStats.hp >= e.groupStats.entityStats.maxHp * 0.6f) continue;
    game::RecoveryInfo heal(h, h);
    heal.position = c->Position();
    heal.hpRecovery = e.groupStats.entityStats.maxHp * 0.5f;
    game::RecoveryManager::SubmitRecovery(heal);
  }
}

void FightScene::Respawn() {
  // Killed enemies go back to the pool; the director's place is taken by a fresh one elsewhere.
  for (std::size_t i = 0; i < enemies_.size(); ++i) {
    const GameObject* e = enemies_[i].Get();
    if (e && e->activeInHierarchy()) continue;
    // The slot keeps its kind, so the mix of the roster holds through the fight. If the spawn
    // fails, the old handle stays and the slot is tried again next frame.
    if (GameObject* fresh = SpawnEnemy(i)) enemies_[i] = fresh->handle();
  }
}

// With no characters at all the answer is true, as all_of gives for an empty range.
bool FightScene::CharactersStanding() const {
  return std::all_of(characters_.begin(), characters_.end(), [](const Handle<GameObject>& h) {
    const GameObject* c = h.Get();
    return c && c->activeInHierarchy();
  });
}

FightTally FightScene::Tally() const {
  FightTally t;
  if (auto* sheet = game::ArchiveManager::instance()) {
    // A missing row, or a value that does not parse as an integer, reads as 0.
    const auto read = [&](const char* key) -> std::int64_t {
      const game::GameStatsData* row = sheet->GetGameStats().Find(key);
      std::int64_t v = 0;
      return row && game::ParseStatInteger(row->value, v) ? v : 0;
    };
    t.damageDealt = read("造成总伤害");
    t.kills = read("击败怪物");
  }
  for (const auto& h : characters_)
    if (const GameObject* c = h.Get()) {
      const game::Entity& e = c->Get<game::Entity>();
      t.money += e.groupStats.currentStats.money;
      t.experience += e.entityLevel.exp;
      // exp holds only the progress within the current level, so the cost of the levels already
      // passed is added back: level 3 with 10 exp counts NextExpFor(1) + NextExpFor(2) + 10.
      for (int l = 1; l < e.entityLevel.level; ++l) t.experience += game::EntityLevel::NextExpFor(l);
    }
  for (const auto& h : enemies_)
    if (const GameObject* e = h.Get(); e && e->activeInHierarchy()) ++t.enemiesLive;
  const auto* live = game::BulletManager::LiveBullets();
  t.bulletsLive = live ? int(live->size()) : 0;
  // The list is pruned only in TopUpShots, so areas that ended in the last tick are still counted.
  t.areasLive = int(areas_.size());
  return t;
}

std::uint64_t FightScene::Next() {
  // SplitMix64: the same stream on every platform and standard library.
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ULL);
  // Each of these steps can be undone, so two different states never give the same number.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Takes the top 24 bits, as many as a float holds exactly, so the fraction runs from 0 to just
// under 1. A fraction of 0.5 between 1 and 11 gives 6. The final sum can still round up to hi.
float FightScene::Uniform(float lo, float hi) { return lo + (hi - lo) * float(Next() >> 40) / float(1 << 24); }

}  // namespace fight
