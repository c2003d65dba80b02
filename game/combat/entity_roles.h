#pragma once
#include <cstdint>
#include <optional>

namespace game {

/// Marks the entity of a bullet or an area effect: `BulletHandler` and `AoeHandler` implement it.
/// Such an entity never recomputes, syncs or regenerates.
class ShotEntityRole {
 public:
  virtual ~ShotEntityRole() = default;
};

/// Skill slots whose stacks placeholders read.
enum class SkillStackSlot { Secondary, Utility };

/// What placeholders need of a caster's `SkillHandler`: the stack of the skill in a slot.
class SkillHandlerStacks {
 public:
  struct Stack {
    std::int32_t curStack = 0;
    std::int32_t maxStack = 0;
  };
  virtual ~SkillHandlerStacks() = default;
  /// The stack of the slot's skill, or none when the slot is empty.
  virtual std::optional<Stack> GetSkillStack(SkillStackSlot slot) const = 0;
};

}  // namespace game
