#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"

namespace game {

/// Every record of assets/Data/<kind>/, one file at a time in path order: `read(json, record,
/// ctx)` fills a record from its file. A file that fails (its AssetError names the file and the
/// field) is logged under `tag` and skipped, so one bad record costs only itself.
template <class T, class Read>
std::vector<std::shared_ptr<const T>> LoadRecordFiles(engine::World& world, std::string_view kind, std::string_view tag,
                                                      Read read) {
  std::vector<std::shared_ptr<const T>> out;
  for (const auto& file : world.assets().DataFiles(kind)) {
    try {
      auto json = world.assets().ReadJson(file);
      engine::reflect::ReadContext ctx{file, "", false, {}};
      if (!json.is_object() || !json.contains("id") || !json["id"].is_string()) ctx.Fail("a record needs a text \"id\"");
      auto record = std::make_shared<T>();
      read(json, *record, ctx);
      out.push_back(std::move(record));
    } catch (const engine::AssetError& e) {
      engine::LogError("[{}] record not loaded: {}", tag, e.what());
    }
  }
  return out;
}

/// Every record of assets/Data/<kind>/ read field by field through the registry, then handed to
/// `check(record, ctx)`, which fails the file for values that read but cannot work. Logs and
/// loads nothing when T is not registered.
template <class T, class Check>
std::vector<std::shared_ptr<const T>> LoadRegisteredRecords(engine::World& world, std::string_view kind,
                                                            std::string_view tag, Check check) {
  const engine::reflect::Registry& registry = world.registry();
  const auto* type = registry.Get<T>();
  if (!type) {
    engine::LogError("[{}] the record type is not registered: no records loaded", tag);
    return {};
  }
  return LoadRecordFiles<T>(world, kind, tag,
                            [&](const nlohmann::ordered_json& json, T& record, engine::reflect::ReadContext& ctx) {
                              registry.ReadFields(*type, &record, json, ctx);
                              check(record, ctx);
                            });
}

template <class T>
std::vector<std::shared_ptr<const T>> LoadRegisteredRecords(engine::World& world, std::string_view kind,
                                                            std::string_view tag) {
  return LoadRegisteredRecords<T>(world, kind, tag, [](const T&, engine::reflect::ReadContext&) {});
}

/// The first record of `records` whose `id` is `id`, or null: registries keep load order and
/// the first of two records with one id wins.
template <class T>
std::shared_ptr<const T> FindRecordById(const std::vector<std::shared_ptr<const T>>& records, std::string_view id) {
  for (const auto& r : records)
    if (r->id == id) return r;
  return nullptr;
}

}  // namespace game
