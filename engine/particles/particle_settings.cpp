/*
 * Checks authored particle settings as they are read from JSON and evaluates the colour and size
 * curves they hold. RegisterParticleSettings wraps the record's reader, so FindFault looks at the
 * filled record and the first fault it finds goes to the read context. The curve functions share
 * one template that relies on the key order this check enforces; settings changed from code do not
 * pass through it.
 */
#include "engine/particles/particle_settings.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/reflect/registry.h"

namespace engine::particles {

namespace {

// Returns none without keys, an end key's value outside the keys' times, and otherwise blends the
// two keys around t. Keys must be in time order. Two keys at one time make a step: with keys at 0,
// 0.5, 0.5 and 1, t = 0.5 gives the first key at 0.5 and a slightly later t blends from the
// second.
template <class Key, class Value, class Lerp>
Value Evaluate(const std::vector<Key>& keys, float t, Value Key::*value, Value none, Lerp lerp) {
  if (keys.empty()) return none;
  // Negated so that a NaN t takes the first key and does not reach the blend. Past the next line t
  // lies strictly between the first and last times, which keeps the walk within the keys.
  if (!(t > keys.front().time)) return keys.front().*value;
  if (t >= keys.back().time) return keys.back().*value;
  // Keys are few (a handful per curve): a linear walk beats a search.
  std::size_t i = 1;
  while (keys[i].time < t) ++i;
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  const float span = b.time - a.time;
  // With keys at 0, 0.5 and 1, t = 0.75 stops at i = 2 and gives (0.75 - 0.5) / 0.5 = 0.5, halfway
  // between the last two.
  return lerp(a.*value, b.*value, span > 0 ? (t - a.time) / span : 1.0f);
}

struct Fault {
  std::string field;
  std::string message;
};

template <class Key>
std::optional<Fault> CheckKeys(const std::vector<Key>& keys, const char* name) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const float t = keys[i].time;
    const std::string field = fmt::format("{}[{}].time", name, i);
    // The negated test also refuses NaN, for which both comparisons are false.
    if (!(t >= 0 && t <= 1)) return Fault{field, fmt::format("{} is outside [0, 1]", t)};
    // Equal times pass, since Evaluate turns them into a step.
    if (i > 0 && t < keys[i - 1].time) return Fault{field, "keys must be sorted by time"};
  }
  return std::nullopt;
}

std::optional<Fault> CheckRange(const ParticleRange& r, const char* name) {
  // Equal ends pass, as the defaults have them; NaN at either end fails.
  if (!(r.min <= r.max)) return Fault{fmt::format("{}.max", name), "must not be below min"};
  return std::nullopt;
}

std::optional<Fault> FindFault(const ParticleSettings& s) {
  // Together with the range check that follows, this keeps both ends above 0; Draw divides a
  // particle's age by its lifetime.
  if (!(s.startLifetime.min > 0)) return Fault{"startLifetime.min", "a lifetime must be above 0"};
  if (auto f = CheckRange(s.startLifetime, "startLifetime")) return f;
  if (auto f = CheckRange(s.startSpeed, "startSpeed")) return f;
  if (auto f = CheckRange(s.startSize, "startSize")) return f;
  if (auto f = CheckRange(s.startRotation, "startRotation")) return f;
  if (!(s.duration > 0)) return Fault{"duration", "must be above 0"};
  if (!(s.startDelay >= 0)) return Fault{"startDelay", "must not be negative"};
  if (!(s.rateOverTime >= 0)) return Fault{"rateOverTime", "a rate must not be negative"};
  if (s.maxParticles < 0 || s.maxParticles > kMaxParticlesLimit)
    return Fault{"maxParticles", fmt::format("{} is outside 0 to {}", s.maxParticles, kMaxParticlesLimit)};
  for (std::size_t i = 0; i < s.bursts.size(); ++i) {
    const ParticleBurst& b = s.bursts[i];
    if (b.count < 0) return Fault{fmt::format("bursts[{}].count", i), "a burst count must not be negative"};
    if (b.repeats < 0) return Fault{fmt::format("bursts[{}].repeats", i), "must not be negative"};
    if (!(b.time >= 0)) return Fault{fmt::format("bursts[{}].time", i), "must not be negative"};
    // The gap counts only from the second repeat on, so a single burst loads with a gap of 0.
    if (!(b.gap > 0) && b.repeats > 1) return Fault{fmt::format("bursts[{}].gap", i), "repeats need a gap above 0"};
  }
  if (auto f = CheckKeys(s.colorOverLifetime, "colorOverLifetime")) return f;
  if (auto f = CheckKeys(s.sizeOverLifetime, "sizeOverLifetime")) return f;
  return std::nullopt;
}

}  // namespace

// Channels blend independently, alpha included: halfway from {1, 0, 0, 1} to {1, 0, 0, 0} is {1,
// 0, 0, 0.5}.
Color EvaluateColor(const std::vector<ParticleColorKey>& keys, float t) {
  return Evaluate(keys, t, &ParticleColorKey::color, Color{}, [](Color a, Color b, float k) {
    return Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
  });
}

float EvaluateSize(const std::vector<ParticleSizeKey>& keys, float t) {
  return Evaluate(keys, t, &ParticleSizeKey::size, 1.0f, [](float a, float b, float k) { return a + (b - a) * k; });
}

void RegisterParticleSettings(reflect::Registry& registry) {
  // The settings record is registered last, so finding it means this function has already added
  // the enums and nested records.
  if (registry.Get<ParticleSettings>()) return;
  registry.Enum<SimulationSpace>("ParticleSystemSimulationSpace",
                                 {{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
  registry.Enum<ParticleShapeKind>("ParticleSystemShapeType", {{"Point", ParticleShapeKind::Point},
                                                               {"Circle", ParticleShapeKind::Circle},
                                                               {"Cone", ParticleShapeKind::Cone},
                                                               {"Box", ParticleShapeKind::Box},
                                                               {"Edge", ParticleShapeKind::Edge}});
  registry.Record<ParticleRange>("ParticleRange").Field("min", &ParticleRange::min).Field("max", &ParticleRange::max);
  registry.Record<ParticleBurst>("ParticleBurst")
      .Field("time", &ParticleBurst::time)
      .Field("count", &ParticleBurst::count)
      .Field("repeats", &ParticleBurst::repeats)
      .Field("gap", &ParticleBurst::gap);
  registry.Record<ParticleShape>("ParticleShape")
      .Field("kind", &ParticleShape::kind)
      .Field("radius", &ParticleShape::radius)
      .Field("arc", &ParticleShape::arc)
      .Field("edgeOnly", &ParticleShape::edgeOnly)
      .Field("angle", &ParticleShape::angle)
      .Field("boxSize", &ParticleShape::boxSize)
      .Field("length", &ParticleShape::length)
      .Field("rotation", &ParticleShape::rotation);
  registry.Record<ParticleColorKey>("ParticleColorKey")
      .Field("time", &ParticleColorKey::time)
      .Field("color", &ParticleColorKey::color);
  registry.Record<ParticleSizeKey>("ParticleSizeKey")
      .Field("time", &ParticleSizeKey::time)
      .Field("size", &ParticleSizeKey::size);
  reflect::Type& type = registry.Record<ParticleSettings>("ParticleSettings")
                            .Field("duration", &ParticleSettings::duration)
                            .Field("loop", &ParticleSettings::loop)
                            .Field("playOnEnable", &ParticleSettings::playOnEnable)
                            .Field("startDelay", &ParticleSettings::startDelay)
                            .Field("maxParticles", &ParticleSettings::maxParticles)
                            .Field("simulationSpace", &ParticleSettings::simulationSpace)
                            .Field("startLifetime", &ParticleSettings::startLifetime)
                            .Field("startSpeed", &ParticleSettings::startSpeed)
                            .Field("startSize", &ParticleSettings::startSize)
                            .Field("startRotation", &ParticleSettings::startRotation)
                            .Field("startColor", &ParticleSettings::startColor)
                            .Field("gravityScale", &ParticleSettings::gravityScale)
                            .Field("rateOverTime", &ParticleSettings::rateOverTime)
                            .Field("bursts", &ParticleSettings::bursts)
                            .Field("shape", &ParticleSettings::shape)
                            .Field("colorOverLifetime", &ParticleSettings::colorOverLifetime)
                            .Field("sizeOverLifetime", &ParticleSettings::sizeOverLifetime)
                            .Field("seed", &ParticleSettings::seed)
                            .type();
  // The fields read as usual, then the whole record is checked, so a fault names its field.
  type.readJson = [read = type.readJson](const reflect::Registry& r, void* dst, const nlohmann::ordered_json& j,
                                         reflect::ReadContext& ctx) {
    // The reader that was in place before, copied into the capture; calling type.readJson here
    // would recurse without end.
    read(r, dst, j, ctx);
    if (auto fault = FindFault(*static_cast<const ParticleSettings*>(dst))) {
      // Has to be alive when Fail runs, so that the message names the field, such as
      // bursts[2].gap, and not just the record.
      reflect::ReadContext::Scope scope(ctx, fault->field);
      ctx.Fail(fault->message);
    }
  };
}

}  // namespace engine::particles
