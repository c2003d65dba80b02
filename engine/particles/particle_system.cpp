#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/particles/particle_service.h"
#include "engine/physics/physics_service.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_service.h"

namespace engine::particles {

namespace {

// Gravity when the World has no physics: the physics settings' default.
constexpr Vec2 kDefaultGravity{0.0f, -9.81f};

struct Emission {
  Vec2 position;
  Vec2 direction;
};

Emission Sample(const ParticleShape& s, Random& random) {
  Emission e{{}, {0, 1}};
  switch (s.kind) {
    case ParticleShapeKind::Point:
      e.direction = random.InsideUnitCircleDirection();
      break;
    case ParticleShapeKind::Circle: {
      const float a = random.Range(0.0f, s.arc) * kDegToRad;
      e.direction = {std::cos(a), std::sin(a)};
      // sqrt spreads the points evenly over the disc's area rather than bunching them inwards.
      e.position = e.direction * (s.edgeOnly ? s.radius : s.radius * std::sqrt(random.Value()));
      break;
    }
    case ParticleShapeKind::Cone: {
      // Across the base; the farther out, the more the direction leans out, up to the angle.
      const float across = random.Range(-1.0f, 1.0f);
      e.position = {across * s.radius, 0};
      e.direction = Rotate({0, 1}, -across * s.angle);
      break;
    }
    case ParticleShapeKind::Box:
      e.position = {random.Range(-0.5f, 0.5f) * s.boxSize.x, random.Range(-0.5f, 0.5f) * s.boxSize.y};
      break;
    case ParticleShapeKind::Edge:
      e.position = {random.Range(-0.5f, 0.5f) * s.length, 0};
      break;
  }
  if (s.rotation != 0) {
    e.position = Rotate(e.position, s.rotation);
    e.direction = Rotate(e.direction, s.rotation);
  }
  return e;
}

float Pick(Random& random, const ParticleRange& r) { return random.Range(r.min, r.max); }

Color Tint(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ParticleService* ServiceOf(const Component& c) { return c.world().FindService<ParticleService>(); }

}  // namespace

void ParticleSystem::OnEnable() {
  RenderComponent::OnEnable();
  // Room for a whole small system (as authored ones are) with the object, not in its first
  // burst; a larger one grows past this.
  particles_.reserve(static_cast<std::size_t>(std::min(std::clamp(settings.maxParticles, 0, kMaxParticlesLimit), 256)));
  if (ParticleService* s = ServiceOf(*this)) s->Add(HandleAs<ParticleSystem>());
  if (settings.playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
  // Silent on purpose: whoever deactivated the object (a pool taking it back) has already
  // dealt with it, so the stopped callback must not run for this play.
  particles_.clear();
  state_ = State::Stopped;
  emitting_ = false;
  if (ParticleService* s = ServiceOf(*this)) s->Remove(HandleAs<ParticleSystem>());
  RenderComponent::OnDisable();
}

void ParticleSystem::Play() {
  if (state_ == State::Playing) return;
  state_ = State::Playing;
  emitting_ = true;
  delayLeft_ = std::max(settings.startDelay, 0.0f);
  cycleTime_ = 0;
  rateCarry_ = 0;
  random_.Seed(settings.seed != 0 ? settings.seed : world().random().NextUInt());
}

void ParticleSystem::Stop(bool clear) {
  if (clear) particles_.clear();
  if (state_ == State::Stopped) return;
  state_ = State::Stopping;
  emitting_ = false;
  FinishIfDone();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::Simulate(float seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  Age(seconds);
  if (state_ == State::Playing && emitting_) EmitOver(seconds);
  FinishIfDone();
}

void ParticleSystem::Age(float seconds) {
  Vec2 fall{};
  if (settings.gravityScale != 0) {
    const physics::PhysicsService* physics = physics::PhysicsService::Find(world());
    fall = (physics ? physics->world().gravity() : kDefaultGravity) * (settings.gravityScale * seconds);
    // Local particles live in the object's frame; gravity still pulls down in the world.
    if (settings.simulationSpace == SimulationSpace::Local) fall = Rotate(fall, -gameObject().Rotation());
  }
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += seconds;
    if (p.age >= p.lifetime) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += fall;
    p.position += p.velocity * seconds;
    ++i;
  }
}

void ParticleSystem::EmitOver(float seconds) {
  if (delayLeft_ > 0) {
    if (seconds <= delayLeft_) {
      delayLeft_ -= seconds;
      return;
    }
    seconds -= delayLeft_;
    delayLeft_ = 0;
  }
  const double duration = std::max(settings.duration, 1e-3f);
  // A short looping cycle may wrap more than once in one frame.
  while (emitting_) {
    const double from = cycleTime_;
    const double to = std::min(from + seconds, duration);
    rateCarry_ += std::max(settings.rateOverTime, 0.0f) * (to - from);
    // Frame times are not exact in binary: a particle due within a ten-thousandth of one is
    // due now, or 50 a second over fifty frames of 0.02 s would make 49.
    const double whole = std::floor(rateCarry_ + 1e-4);
    rateCarry_ -= whole;
    Spawn(whole >= kMaxParticlesLimit ? kMaxParticlesLimit : static_cast<int>(whole));
    EmitBursts(static_cast<float>(from), static_cast<float>(to));
    seconds -= static_cast<float>(to - from);
    cycleTime_ = to;
    if (to < duration) break;
    if (!settings.loop) {
      emitting_ = false;
      break;
    }
    cycleTime_ = 0;
    if (!(seconds > 0)) break;
  }
}

void ParticleSystem::EmitBursts(float from, float to) {
  const int cap = std::clamp(settings.maxParticles, 0, kMaxParticlesLimit);
  for (const ParticleBurst& b : settings.bursts) {
    // Without a gap every repeat would land on the same instant: count it once.
    const int repeats = b.gap > 0 ? b.repeats : std::min(b.repeats, 1);
    // Straight to the first repeat not yet past; in double and bounded, as a tiny gap is allowed.
    const double skipped = b.gap > 0 && from > b.time ? std::floor((from - b.time) / double(b.gap)) : 0.0;
    for (int k = static_cast<int>(std::min(skipped, double(repeats))); k < repeats; ++k) {
      const float at = b.time + static_cast<float>(k) * b.gap;
      if (at >= to || particleCount() >= cap) break;
      if (at >= from) Spawn(b.count);
    }
  }
}

void ParticleSystem::Spawn(int count) {
  const int cap = std::clamp(settings.maxParticles, 0, kMaxParticlesLimit);
  count = std::min(count, cap - particleCount());
  if (count <= 0) return;
  const GameObject& object = gameObject();
  const bool inWorld = settings.simulationSpace == SimulationSpace::World;
  const Vec2 origin = object.Position().xy();
  const float turn = object.Rotation();
  for (int i = 0; i < count; ++i) {
    const Emission e = Sample(settings.shape, random_);
    Particle p{};
    p.position = e.position;
    p.velocity = e.direction * Pick(random_, settings.startSpeed);
    p.rotation = Pick(random_, settings.startRotation);
    p.size = Pick(random_, settings.startSize);
    // Code may set settings that loading would refuse; a particle must still die.
    p.lifetime = std::max(Pick(random_, settings.startLifetime), 1e-4f);
    if (inWorld) {
      p.position = origin + Rotate(p.position, turn);
      p.velocity = Rotate(p.velocity, turn);
      p.rotation += turn;
    }
    particles_.push_back(p);
  }
}

Vec2 ParticleSystem::ParticlePosition(int index) const {
  const Vec2 stored = particles_.at(static_cast<std::size_t>(index)).position;
  if (settings.simulationSpace == SimulationSpace::World) return stored;
  const GameObject& object = gameObject();
  return object.Position().xy() + Rotate(stored, object.Rotation());
}

void ParticleSystem::FinishIfDone() {
  const bool ended = state_ == State::Stopping || (state_ == State::Playing && !emitting_);
  if (!ended || !particles_.empty()) return;
  state_ = State::Stopped;
  if (onStopped) onStopped();
}

void ParticleSystem::Draw(render::Renderer& renderer) {
  if (particles_.empty()) return;
  const GameObject& object = gameObject();
  const bool local = settings.simulationSpace == SimulationSpace::Local;
  const Vec2 origin = local ? object.Position().xy() : Vec2{};
  const float turn = local ? object.Rotation() : 0.0f;
  const float c = std::cos(turn * kDegToRad);
  const float s = std::sin(turn * kDegToRad);
  drawn_.clear();
  for (const Particle& p : particles_) {
    const float life = p.age / p.lifetime;
    render::SpriteDrawParams d;
    d.position = origin + Vec2{p.position.x * c - p.position.y * s, p.position.x * s + p.position.y * c};
    d.rotation = p.rotation + turn;
    const float size = p.size * EvaluateSize(settings.sizeOverLifetime, life);
    d.scale = {size, size};
    d.sortingLayer = sortingLayer;
    d.orderInLayer = orderInLayer;
    d.color = render::ToColor8(Tint(settings.startColor, EvaluateColor(settings.colorOverLifetime, life)));
    drawn_.push_back(d);
  }
  renderer.DrawSpriteBatch(sprite, drawn_);
}

void RegisterParticleTypes(reflect::Registry& registry) {
  if (registry.Get<ParticleSystem>()) return;
  if (!registry.Get<render::Sprite>()) render::RegisterRenderTypes(registry);
  RegisterParticleSettings(registry);
  registry.Component<ParticleSystem>("ParticleSystem")
      .Field("settings", &ParticleSystem::settings)
      .Field("sprite", &ParticleSystem::sprite)
      .Field("sortingLayer", &ParticleSystem::sortingLayer)
      .Field("orderInLayer", &ParticleSystem::orderInLayer);
}

}  // namespace engine::particles
