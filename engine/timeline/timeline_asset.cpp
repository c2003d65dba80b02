/*
 * Turns timeline JSON into a shared read-only asset, checking types, names and times on the way.
 * TimelineAsset::Read walks the tracks and hands each clip object to ReadClip, which resolves the
 * kind first and then fills a settings record of that kind's type. Nested ReadContext scopes build
 * the field path that a failure reports. The code after a Fail relies on it throwing.
 */
#include "engine/timeline/timeline_asset.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/registry.h"

namespace engine::timeline {
namespace {

using Json = nlohmann::ordered_json;
using reflect::ReadContext;

// The key must be present, since operator[] on a const JSON object has no defined result for a
// missing one; callers test contains first. Zero is accepted.
double ReadTime(const Json& object, const char* key, ReadContext& ctx) {
  ReadContext::Scope scope(ctx, key);
  const Json& v = object[key];
  if (!v.is_number()) ctx.Fail("expected a number of seconds");
  const double t = v.get<double>();
  if (!std::isfinite(t) || t < 0) ctx.Fail("a time must be finite and not negative");
  return t;
}

// The result refers into the JSON, so it is valid only while that JSON lives unchanged.
const std::string& ReadText(const Json& object, const char* key, ReadContext& ctx) {
  ReadContext::Scope scope(ctx, key);
  if (!object.contains(key)) ctx.Fail("missing");
  const Json& v = object[key];
  if (!v.is_string()) ctx.Fail("expected a text");
  return v.get_ref<const std::string&>();
}

const Json& ReadArray(const Json& object, const char* key, ReadContext& ctx) {
  ReadContext::Scope scope(ctx, key);
  if (!object.contains(key)) ctx.Fail("missing");
  const Json& v = object[key];
  if (!v.is_array()) ctx.Fail("expected a list");
  return v;
}

TimelineClip ReadClip(const Json& j, const TrackType& track, const TimelineKinds& kinds,
                      const reflect::Registry& registry, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a clip object");
  TimelineClip clip;
  const std::string& kindName = ReadText(j, "kind", ctx);
  {
    ReadContext::Scope scope(ctx, "kind");
    clip.kind = kinds.FindClipKind(kindName);
    if (!clip.kind) ctx.Fail("unknown clip kind \"" + kindName + "\"");
    if (!track.Accepts(kindName)) ctx.Fail("a \"" + track.name + "\" track does not take \"" + kindName + "\" clips");
  }
  // A start has no default, unlike a duration, whose absence means a zero-length clip; the player
  // gives such a clip one frame as it passes.
  if (!j.contains("start")) {
    ReadContext::Scope scope(ctx, "start");
    ctx.Fail("missing");
  }
  clip.start = ReadTime(j, "start", ctx);
  clip.duration = j.contains("duration") ? ReadTime(j, "duration", ctx) : 0.0;
  // Two finite times can still overflow when added: 1e308 + 1e308 is infinite as a double.
  if (!std::isfinite(clip.end())) {
    ReadContext::Scope scope(ctx, "duration");
    ctx.Fail("the clip ends beyond any time");
  }

  const reflect::Type* type = registry.Find(clip.kind->settingsType);
  if (!type) ctx.Fail("the settings of \"" + kindName + "\" are not registered");
  // The clip's own three keys are taken out, so what remains is read as fields of the settings
  // record; a record field named like one of them would never be filled from here.
  Json settings = Json::object();
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "start" && it.key() != "duration" && it.key() != "kind") settings[it.key()] = it.value();
  // Fields absent from the JSON keep the defaults that makeSettings gave the record.
  std::shared_ptr<void> record = clip.kind->makeSettings();
  registry.ReadFields(*type, record.get(), settings, ctx);
  clip.settings = std::move(record);
  return clip;
}

}  // namespace

std::shared_ptr<const TimelineAsset> TimelineAsset::Read(const Json& json, const std::string& file,
                                                         const TimelineKinds& kinds, const reflect::Registry& registry,
                                                         const std::string& pathPrefix) {
  ReadContext ctx{file, pathPrefix, false, {}};
  if (!json.is_object()) ctx.Fail("expected a timeline object");
  auto asset = std::make_shared<TimelineAsset>();
  if (json.contains("id")) asset->id = ReadText(json, "id", ctx);

  const Json& tracks = ReadArray(json, "tracks", ctx);
  double lastEnd = 0;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    ReadContext::Scope trackScope(ctx, "tracks[" + std::to_string(t) + "]");
    const Json& tj = tracks[t];
    if (!tj.is_object()) ctx.Fail("expected a track object");
    TimelineTrack track;
    track.name = tj.contains("name") ? ReadText(tj, "name", ctx) : std::string();
    const std::string& typeName = ReadText(tj, "type", ctx);
    {
      ReadContext::Scope scope(ctx, "type");
      track.type = kinds.FindTrackType(typeName);
      if (!track.type) ctx.Fail("unknown track type \"" + typeName + "\"");
    }
    if (tj.contains("clips")) {
      const Json& clips = ReadArray(tj, "clips", ctx);
      for (std::size_t c = 0; c < clips.size(); ++c) {
        ReadContext::Scope clipScope(ctx, "clips[" + std::to_string(c) + "]");
        track.clips.push_back(ReadClip(clips[c], *track.type, kinds, registry, ctx));
        // Taken before the sort below, while back() is still the clip just read.
        lastEnd = std::max(lastEnd, track.clips.back().end());
      }
    }
    for (auto it = tj.begin(); it != tj.end(); ++it)
      if (it.key() != "name" && it.key() != "type" && it.key() != "clips") {
        ReadContext::Scope scope(ctx, it.key());
        ctx.Fail("unknown field of a track");
      }
    // Stable: clips that start together keep their file order.
    std::stable_sort(track.clips.begin(), track.clips.end(),
                     [](const TimelineClip& a, const TimelineClip& b) { return a.start < b.start; });
    asset->tracks.push_back(std::move(track));
  }
  // An explicit duration may be shorter than the last clip's end: with 1 here, a clip starting at
  // 1.5 is not reached, since the player caps its time at the duration. Without any clips the
  // default is 0.
  asset->duration = json.contains("duration") ? ReadTime(json, "duration", ctx) : lastEnd;
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "id" && it.key() != "duration" && it.key() != "tracks") {
      ReadContext::Scope scope(ctx, it.key());
      ctx.Fail("unknown field of a timeline");
    }
  return asset;
}

}  // namespace engine::timeline
