#pragma once
#include <cstdint>
#include <vector>

#include <box2d/b2_collision.h>

class b2Fixture;

namespace engine::physics {

/// A uniform grid of bounds beside a tree of them: a small query looks at the one or few cells
/// it covers instead of walking some thirty tree nodes. Items are keyed by their proxy id in that
/// tree. A box that covers more than `kMaxItemCells` cells is kept in a list every
/// query tests; a query box that covers more than `kMaxQueryCells` is left to the tree. Insert,
/// move and remove cost O(cells covered), a move within the same cells O(1); the cells' lists
/// keep their storage, so an item moved among cells that have held items allocates nothing.
class CellGrid {
 public:
  /// World units per cell side.
  static constexpr float kCellSize = 4.0f;
  static constexpr int kMaxItemCells = 64;
  static constexpr int kMaxQueryCells = 9;

  void Add(std::int32_t id, b2Fixture* fixture, const b2AABB& box);
  void Move(std::int32_t id, const b2AABB& box);
  void Remove(std::int32_t id);

  /// Calls `report(fixture)` once for each item whose bounds meet `box` (touching counts), in no
  /// set order. False, with nothing reported, when the box covers too many cells for the grid.
  template <class Report>
  bool Query(const b2AABB& box, Report&& report) const {
    CellRange r;
    if (!RangeOf(box, r) || r.Count() > kMaxQueryCells) return false;
    const std::uint32_t stamp = NextStamp();
    const auto visit = [&](std::int32_t id) {
      const Item& item = items_[static_cast<std::size_t>(id)];
      if (item.stamp == stamp) return;
      item.stamp = stamp;
      if (b2TestOverlap(item.box, box)) report(item.fixture);
    };
    for (std::int32_t id : wide_) visit(id);
    for (std::int32_t y = r.y0; y <= r.y1; ++y)
      for (std::int32_t x = r.x0; x <= r.x1; ++x) {
        const std::int32_t slot = FindSlot(Key(x, y));
        if (slot < 0) continue;
        for (std::int32_t e = slots_[static_cast<std::size_t>(slot)].head; e >= 0; e = entries_[static_cast<std::size_t>(e)].next)
          visit(entries_[static_cast<std::size_t>(e)].item);
      }
    return true;
  }

 private:
  struct CellRange {
    std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    std::int64_t Count() const {
      return static_cast<std::int64_t>(x1 - x0 + 1) * static_cast<std::int64_t>(y1 - y0 + 1);
    }
  };
  struct Item {
    b2Fixture* fixture = nullptr;
    b2AABB box{};
    CellRange cells;
    bool wide = false;
    bool live = false;
    // The first of its entries, one a cell it is in.
    std::int32_t entries = -1;
    mutable std::uint32_t stamp = 0;
  };
  // An item's place in one cell: a link of the cell's list and of the item's.
  struct Entry {
    std::int32_t item = -1;
    std::int32_t prev = -1, next = -1;
    std::int32_t itemNext = -1;
    std::uint64_t key = 0;
  };
  // A cell of the open-addressed table; a cell once used keeps its slot, empty or not.
  struct Slot {
    std::uint64_t key = 0;
    std::int32_t head = -1;
    bool used = false;
  };

  /// The cells `box` covers; false for bounds too far out for cell coordinates.
  static bool RangeOf(const b2AABB& box, CellRange& r);
  static std::uint64_t Key(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
  }
  static std::size_t Hash(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
  }
  /// A stamp no item holds yet.
  std::uint32_t NextStamp() const;
  void Place(std::int32_t id);
  void Unplace(std::int32_t id);
  /// The slot of a cell, or -1 when no item has been in it.
  std::int32_t FindSlot(std::uint64_t key) const;
  /// The slot of a cell, made when new.
  std::int32_t SlotFor(std::uint64_t key);
  void Grow();

  std::vector<Item> items_;
  // Cells, entries and the free entries all keep their storage: once the table and the pool
  // have grown to the scene, moving items allocates nothing.
  std::vector<Slot> slots_;
  std::size_t usedSlots_ = 0;
  std::vector<Entry> entries_;
  std::int32_t freeEntries_ = -1;
  // Items too wide for cells, and those the grid cannot place.
  std::vector<std::int32_t> wide_;
  mutable std::uint32_t stamp_ = 0;
};

}  // namespace engine::physics
