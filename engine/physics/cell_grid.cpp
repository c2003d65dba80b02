/*
 * Files fixtures' boxes under the square cells they cover, through a hash table from cell to a
 * list of entries. An entry is linked into two lists, its cell's and its item's, so an item is
 * taken out without searching the cells' lists. Boxes that cover too many cells or have unusable
 * bounds go to a separate wide list. Links are indices, not pointers, so they survive the vectors
 * growing.
 */
#include "engine/physics/cell_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

// Cell coordinates stay well inside int32 and their products inside int64.
constexpr float kFarthest = 1e9f;

}  // namespace

bool CellGrid::RangeOf(const b2AABB& box, CellRange& r) {
  const float lows[2] = {box.lowerBound.x, box.lowerBound.y};
  const float highs[2] = {box.upperBound.x, box.upperBound.y};
  // Written so that NaN fails as well as infinite, far or inverted bounds; r is then left
  // untouched.
  for (int i = 0; i < 2; ++i)
    if (!(std::fabs(lows[i]) < kFarthest && std::fabs(highs[i]) < kFarthest) || highs[i] < lows[i]) return false;
  // Uses floor and not truncation: a box from -0.5 to 0.5 cells covers cells -1 and 0, which
  // truncation would merge into 0.
  r.x0 = static_cast<std::int32_t>(std::floor(box.lowerBound.x / kCellSize));
  r.y0 = static_cast<std::int32_t>(std::floor(box.lowerBound.y / kCellSize));
  r.x1 = static_cast<std::int32_t>(std::floor(box.upperBound.x / kCellSize));
  r.y1 = static_cast<std::int32_t>(std::floor(box.upperBound.y / kCellSize));
  return true;
}

std::uint32_t CellGrid::NextStamp() const {
  if (++stamp_ == 0) {
    // After the counter wraps, old marks could equal new stamps, so they are cleared and counting
    // restarts at 1.
    for (const Item& item : items_) item.stamp = 0;
    stamp_ = 1;
  }
  return stamp_;
}

void CellGrid::Add(std::int32_t id, b2Fixture* fixture, const b2AABB& box) {
  const auto index = static_cast<std::size_t>(id);
  if (index >= items_.size()) items_.resize(index + 1);
  Item& item = items_[index];
  // Adding a live id again replaces it; without this its old entries would stay linked.
  if (item.live) Unplace(id);
  item.fixture = fixture;
  item.box = box;
  item.live = true;
  Place(id);
}

void CellGrid::Move(std::int32_t id, const b2AABB& box) {
  Item& item = items_[static_cast<std::size_t>(id)];
  // Most moves stay within the cells the item covers: only its bounds change.
  CellRange r;
  // The id must already be in the grid. A wide item always goes on to Place, as its new box may
  // fit in cells.
  if (!item.wide && RangeOf(box, r) && r.x0 == item.cells.x0 && r.y0 == item.cells.y0 && r.x1 == item.cells.x1 &&
      r.y1 == item.cells.y1) {
    item.box = box;
    return;
  }
  Unplace(id);
  item.box = box;
  Place(id);
}

void CellGrid::Remove(std::int32_t id) {
  if (static_cast<std::size_t>(id) >= items_.size() || !items_[static_cast<std::size_t>(id)].live) return;
  Unplace(id);
  Item& item = items_[static_cast<std::size_t>(id)];
  item.live = false;
  item.fixture = nullptr;
}

std::int32_t CellGrid::FindSlot(std::uint64_t key) const {
  if (slots_.empty()) return -1;
  const std::size_t mask = slots_.size() - 1;
  // The table size is a power of two (64, then doubled), so the mask wraps the probe. An unused
  // slot proves the key absent because emptied cells keep their slots.
  for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.used) return -1;
    if (slot.key == key) return static_cast<std::int32_t>(i);
  }
}

std::int32_t CellGrid::SlotFor(std::uint64_t key) {
  if (const std::int32_t found = FindSlot(key); found >= 0) return found;
  // At most half full, so that probes stay short and always end.
  if ((usedSlots_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Hash(key) & mask;
  while (slots_[i].used) i = (i + 1) & mask;
  slots_[i] = {key, -1, true};
  ++usedSlots_;
  return static_cast<std::int32_t>(i);
}

// Every key is placed afresh, since the mask changes. Slot positions move here, so an entry
// remembers its cell's key and not a slot index. The 33rd key takes 64 slots to 128, as 33 * 2 >
// 64.
void CellGrid::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    std::size_t i = Hash(slot.key) & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void CellGrid::Place(std::int32_t id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  // Count is read only when RangeOf has filled the cells.
  item.wide = !RangeOf(item.box, item.cells) || item.cells.Count() > kMaxItemCells;
  item.entries = -1;
  if (item.wide) {
    wide_.push_back(id);
    return;
  }
  for (std::int32_t y = item.cells.y0; y <= item.cells.y1; ++y)
    for (std::int32_t x = item.cells.x0; x <= item.cells.x1; ++x) {
      const std::uint64_t key = Key(x, y);
      Slot& slot = slots_[static_cast<std::size_t>(SlotFor(key))];
      std::int32_t e = freeEntries_;
      if (e >= 0) {
        freeEntries_ = entries_[static_cast<std::size_t>(e)].next;
      } else {
        e = static_cast<std::int32_t>(entries_.size());
        entries_.emplace_back();
      }
      Entry& entry = entries_[static_cast<std::size_t>(e)];
      entry = {id, -1, slot.head, item.entries, key};
      if (slot.head >= 0) entries_[static_cast<std::size_t>(slot.head)].prev = e;
      slot.head = e;
      item.entries = e;
    }
}

void CellGrid::Unplace(std::int32_t id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  if (item.wide) {
    std::erase(wide_, id);
    return;
  }
  for (std::int32_t e = item.entries; e >= 0;) {
    Entry& entry = entries_[static_cast<std::size_t>(e)];
    // No previous entry means this one heads its cell's list, so the slot's head moves on instead.
    if (entry.prev >= 0)
      entries_[static_cast<std::size_t>(entry.prev)].next = entry.next;
    else
      slots_[static_cast<std::size_t>(FindSlot(entry.key))].head = entry.next;
    if (entry.next >= 0) entries_[static_cast<std::size_t>(entry.next)].prev = entry.prev;
    const std::int32_t following = entry.itemNext;
    // From here next links the free list, so both neighbours had to be relinked first.
    entry.next = freeEntries_;
    freeEntries_ = e;
    e = following;
  }
  item.entries = -1;
}

}  // namespace engine::physics
