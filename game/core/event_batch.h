#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/net/value.h"

namespace engine {
class World;
}

namespace game {

/// The sounds, sprite effects and damage numbers this client played already in one frame, told
/// the others together at the frame's end: one event per kind carries every entry of the frame
/// as a flat list of whole numbers, so that an event's header goes once a frame rather than once
/// a hit, and no place goes as a float. An entry that would not fit that form (a name the
/// content does not number, a place off the plane, a number that is not finite) is refused, and
/// the caller sends it in its own event.
///
/// Entries, in order (places in 1/64 unit, as `Place` writes them):
/// - a sound: the clip's number, x, y;
/// - an effect: the state's number, x, y, then the angle in 1/16 degree times 2 plus 1 when
///   mirrored;
/// - a damage number: the entity's view id, the amount as shown (whole, at most 1e8), the
///   colour's number times 4 plus 2 when it is real damage (more than 0.1, which flashes) plus
///   1 when critical, x, y.
class EventBatch : public engine::Service {
 public:
  /// Most entries one event carries; more go in further events, each a small datagram of its own.
  static constexpr std::size_t kMaxEntries = 8;
  static constexpr std::size_t kSoundStride = 3;
  static constexpr std::size_t kEffectStride = 4;
  static constexpr std::size_t kNumberStride = 5;
  /// Fixed-point steps of a place per unit.
  static constexpr float kPlaceSteps = 64;
  static constexpr float kAngleSteps = 16;
  static constexpr float kMaxAngle = 100000;
  static constexpr float kMaxShownAmount = 1e8f;

  /// The World's batch, made on first use.
  static EventBatch& Of(engine::World& world);
  explicit EventBatch(engine::World& world) : world_(world) {}

  /// Queue an entry for the frame's end; false (nothing queued) when it does not fit the form.
  bool QueueSound(engine::Vec3 position, const engine::net::Value& clip);
  bool QueueEffect(const engine::net::Value& state, engine::Vec3 position, float angle, bool isFlip);
  bool QueueDamageNumber(const engine::net::Value& entity, float amount, bool isCrit, const engine::net::Value& color,
                         engine::Vec2 position);
  /// Raises the frame's events to the others and empties the lists.
  void EndFrame() override;

  /// The entries of a received event: a list of integers, whole entries of `stride` of them, at
  /// least one and at most kMaxEntries. Null with `error` set otherwise.
  static const engine::net::ValueArray* Entries(const engine::net::Value& payload, std::size_t stride,
                                                std::string& error);
  /// A received place coordinate, or false for one out of bounds.
  static bool ReadPlace(const engine::net::Value& v, float& out);

 private:
  struct Kind {
    std::uint8_t code;
    std::size_t stride;
    std::vector<engine::net::Value> entries;  // reused every frame
  };
  void Send(Kind& kind);

  engine::World& world_;
  Kind sounds_;
  Kind effects_;
  Kind numbers_;
};

}  // namespace game
