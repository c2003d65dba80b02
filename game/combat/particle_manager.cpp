/*
 * Loads the particle records, checks their templates and shows particles from the local pool. A
 * request leaves through NetworkManager and comes back through the showParticle slot that Start
 * fills, which leads to ShowParticle: it finds the record by id, takes a copy from the pool,
 * places it and gives its handler the record and the object to follow. From there the handler
 * moves the copy and returns it. The slot and the id table are emptied again when the manager is
 * destroyed.
 */
#include "game/combat/particle_manager.h"

#include <exception>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "engine/core/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/utf8_cut.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"
#include "game/combat/particle_handler.h"
#include "game/combat/record_files.h"
#include "game/combat/sending_view.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

// Ids come from peers; a log line needs no more of one than this.
constexpr std::size_t kMaxLoggedIdBytes = 64;

// The template path, built on the stack: a particle shows on every shot. A long one spills to
// the heap.
using PathBuffer = fmt::basic_memory_buffer<char, 256>;
// The view points into `out`, so it holds only until `out` is written again or goes away.
std::string_view TemplatePath(const ParticleData& data, PathBuffer& out) {
  out.clear();
  fmt::format_to(std::back_inserter(out), "{}{}", ParticleManager::kTemplateFolder, data.prefab);
  return {out.data(), out.size()};
}

// Searches the node and everything below it, depth first, and stops at the first match. Types are
// compared by address, so `type` must come from the registry the template was read with.
bool Carries(const engine::TemplateNode& node, const engine::reflect::Type* type) {
  for (const auto& c : node.components)
    if (c.type == type) return true;
  for (const auto& child : node.children)
    if (Carries(child, type)) return true;
  return false;
}

}  // namespace

// Without a manager the answer is null, the same as for an unknown id.
std::shared_ptr<const ParticleData> ParticleManager::GetParticleData(std::string_view id) {
  ParticleManager* m = instance();
  return m ? FindRecordById(m->ParticleDatasList, id) : nullptr;
}

// With a manager this is the live list and not a copy: adding records while walking it can
// invalidate the caller's iterators.
const std::vector<std::shared_ptr<const ParticleData>>& ParticleManager::GetParticleDataList() {
  static const std::vector<std::shared_ptr<const ParticleData>> kNone;
  ParticleManager* m = instance();
  return m ? m->ParticleDatasList : kNone;
}

void ParticleManager::CreateParticle(const std::string& id, engine::Vec3 position,
                                     engine::Handle<engine::GameObject> target) {
  const engine::GameObject* followed = target.Get();
  // A target waiting for destruction can still be reached through its handle, so it is tested
  // separately and counts as no target.
  const bool present = followed && !followed->isDestroyPending();
  static const std::string kNone;
  NetworkManager::SyncCreateParticle(id, present ? IdentityRefOf(*followed) : kNone, position);
}

void ParticleManager::StopParticles() {
  engine::World* world = engine::World::Current();
  if (!world) return;
  for (ParticleHandler* handler : world->FindObjectsOfType<ParticleHandler>()) {
    if (!handler->particleInfo) continue;  // placed by hand, not shown from the pool
    engine::GameObject& object = handler->gameObject();
    // Stopping runs the system's stop action, which parks the copy; a copy whose handler has
    // not started yet has none.
    if (auto* system = handler->particle.Get()) system->Stop(true);
    // The active check keeps a copy that its stop action has already parked from being pushed a
    // second time.
    if (object.activeSelf()) NetworkManager::PushObject(object);
  }
}

// The result tells whether the id names a record, not whether something showed: when the pool
// gives no copy, or the copy lacks its handler, it is still true.
bool ParticleManager::ShowParticle(const std::string& id, engine::Handle<engine::GameObject> follow,
                                   engine::Vec3 position) {
  std::shared_ptr<const ParticleData> data = FindRecordById(ParticleDatasList, id);
  if (!data) {
    std::string shown = id;
    engine::CutUtf8(shown, kMaxLoggedIdBytes);
    engine::LogInfo("[Particle] no particle record \"{}\": nothing shown", shown);
    return false;
  }
  PathBuffer path;
  engine::GameObject* copy = NetworkManager::GetObject(TemplatePath(*data, path));
  if (!copy) return true;
  auto* handler = copy->TryGet<ParticleHandler>();
  if (!handler) {
    engine::LogError("[Particle] {} lacks a ParticleHandler: not shown", TemplatePath(*data, path));
    // The copy has already left the pool, so it is handed back before giving up.
    NetworkManager::PushObject(*copy);
    return true;
  }
  copy->SetPosition(position);
  // This empties `data`; anything that needs the record, such as its template path, has to come
  // before.
  ParticleInfo info(std::move(data));
  info.particleMovement.followingTarget = follow;
  // Replaces whatever an earlier showing left on the reused copy, movement state included, so the
  // new one starts afresh.
  handler->particleInfo = std::move(info);
  return true;
}

// Reads the fields first and checks the template after, since the path is built from the prefab
// just read. The steps rely on ctx.Fail throwing: nothing after a failed check tests for it again.
void ParticleManager::ReadParticleData(const nlohmann::ordered_json& json, ParticleData& record,
                                       const engine::reflect::Registry& registry, engine::Assets& assets,
                                       const engine::LayerTable& layers, engine::reflect::ReadContext& ctx) {
  const auto* type = registry.Get<ParticleData>();
  if (!type) ctx.Fail("ParticleData is not registered");
  if (!json.is_object()) ctx.Fail("expected an object of ParticleData");
  // A copy, because the strategy is taken out of it before the registry reads the remaining
  // fields.
  nlohmann::ordered_json plain = json;
  if (auto it = plain.find("particleTween"); it != plain.end()) {
    if (!it->is_null()) {
      engine::reflect::ReadContext::Scope scope(ctx, "particleTween");
      record.particleTween = ParticleTween::Read(*it, registry, ctx);
    }
    // Erased when null as well; the record's strategy then stays as it was.
    plain.erase(it);
  }
  registry.ReadFields(*type, &record, plain, ctx);
  engine::reflect::ReadContext::Scope scope(ctx, "prefab");
  PathBuffer buffer;
  const std::string path(TemplatePath(record, buffer));
  // The order matters: an empty or unsafe name is refused before the assets are asked about it. A
  // prefab "Spark" is looked up as "Particle/Spark.json", while the template is loaded by the path
  // without the extension.
  if (record.prefab.empty() || !engine::Assets::IsSafePath(record.prefab) || !assets.Exists(path + ".json"))
    ctx.Fail("\"" + record.prefab + "\" names no template under " + std::string(kTemplateFolder));
  const engine::ObjectTemplate* tpl = nullptr;
  try {
    // Loading the template here makes a broken one fail with its record at load time; the
    // exception is turned into a failure that carries the record's context.
    tpl = &assets.Template(path, registry, layers);
  } catch (const std::exception& e) {
    ctx.Fail(path + " does not load: " + e.what());
  }
  if (!Carries(tpl->root, registry.Get<ParticleHandler>()) ||
      !Carries(tpl->root, registry.Get<engine::particles::ParticleSystem>()))
    ctx.Fail(path + " needs a ParticleHandler and a ParticleSystem");
}

void ParticleManager::Start() {
  engine::World& w = world();
  auto loaded = LoadRecordFiles<ParticleData>(
      w, kDataKind, "Particle",
      [&w](const nlohmann::ordered_json& json, ParticleData& record, engine::reflect::ReadContext& ctx) {
        ReadParticleData(json, record, w.registry(), w.assets(), w.layers(), ctx);
      });
  // Lookups take the first match, so a record added before the load wins over a loaded one with
  // the same id.
  ParticleDatasList.insert(ParticleDatasList.end(), loaded.begin(), loaded.end());
  std::vector<std::string> ids;
  ids.reserve(ParticleDatasList.size());
  // Null entries are skipped, so an id's place here can differ from its record's place in the
  // list: records a, null, b give the ids a, b.
  for (const auto& record : ParticleDatasList)
    if (record) ids.push_back(record->id);
  // A record added later goes by its text.
  BroadcastSinks::Of(w).particleIds.Assign(ids);
  // The slot keeps a handle to the manager, so a call that comes after it is gone returns false.
  BroadcastSinks::Of(w).showParticle = [self = HandleAs<ParticleManager>()](
                                           const std::string& id, engine::Handle<engine::GameObject> follow,
                                           engine::Vec3 position) {
    ParticleManager* m = self.Get();
    return m && m->ShowParticle(id, follow, position);
  };
}

void ParticleManager::OnDestroy() {
  // The sinks are looked up and may be absent at teardown; then there is nothing to empty.
  if (auto* sinks = world().FindService<BroadcastSinks>()) {
    sinks->showParticle = {};
    sinks->particleIds = {};
  }
  BoundManager::OnDestroy();
}

void ParticleManager::Register(engine::reflect::Registry& registry) {
  // ParticleData being registered stands for the whole set, so a repeated call returns before it
  // registers a type twice.
  if (registry.Get<ParticleData>()) return;
  // Templates read the particle system's fields before the particle service is installed.
  engine::particles::RegisterParticleTypes(registry);
  ParticleData::Register(registry);
  registry.Component<ParticleHandler>("ParticleHandler", "game.ParticleHandler");
  registry.Component<ParticleManager>("ParticleManager", "game.ParticleManager");
}

}  // namespace game
