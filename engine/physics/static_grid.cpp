#include "engine/physics/static_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

// Cell coordinates stay well inside int32 and their products inside int64.
constexpr float kFarthest = 1e9f;

}  // namespace

bool StaticGrid::RangeOf(const b2AABB& box, CellRange& r) {
  const float lows[2] = {box.lowerBound.x, box.lowerBound.y};
  const float highs[2] = {box.upperBound.x, box.upperBound.y};
  for (int i = 0; i < 2; ++i)
    if (!(std::fabs(lows[i]) < kFarthest && std::fabs(highs[i]) < kFarthest) || highs[i] < lows[i]) return false;
  r.x0 = static_cast<std::int32_t>(std::floor(box.lowerBound.x / kCellSize));
  r.y0 = static_cast<std::int32_t>(std::floor(box.lowerBound.y / kCellSize));
  r.x1 = static_cast<std::int32_t>(std::floor(box.upperBound.x / kCellSize));
  r.y1 = static_cast<std::int32_t>(std::floor(box.upperBound.y / kCellSize));
  return true;
}

std::uint32_t StaticGrid::NextStamp() const {
  if (++stamp_ == 0) {
    for (const Item& item : items_) item.stamp = 0;
    stamp_ = 1;
  }
  return stamp_;
}

void StaticGrid::Add(std::int32_t id, b2Fixture* fixture, const b2AABB& box) {
  const auto index = static_cast<std::size_t>(id);
  if (index >= items_.size()) items_.resize(index + 1);
  Item& item = items_[index];
  if (item.live) Unplace(id);
  item.fixture = fixture;
  item.box = box;
  item.live = true;
  Place(id);
}

void StaticGrid::Move(std::int32_t id, const b2AABB& box) {
  Item& item = items_[static_cast<std::size_t>(id)];
  Unplace(id);
  item.box = box;
  Place(id);
}

void StaticGrid::Remove(std::int32_t id) {
  if (static_cast<std::size_t>(id) >= items_.size() || !items_[static_cast<std::size_t>(id)].live) return;
  Unplace(id);
  Item& item = items_[static_cast<std::size_t>(id)];
  item.live = false;
  item.fixture = nullptr;
}

void StaticGrid::Place(std::int32_t id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  item.wide = !RangeOf(item.box, item.cells) || item.cells.Count() > kMaxItemCells;
  if (item.wide) {
    wide_.push_back(id);
    return;
  }
  for (std::int32_t y = item.cells.y0; y <= item.cells.y1; ++y)
    for (std::int32_t x = item.cells.x0; x <= item.cells.x1; ++x) cells_[Key(x, y)].push_back(id);
}

void StaticGrid::Unplace(std::int32_t id) {
  const Item& item = items_[static_cast<std::size_t>(id)];
  if (item.wide) {
    std::erase(wide_, id);
    return;
  }
  for (std::int32_t y = item.cells.y0; y <= item.cells.y1; ++y)
    for (std::int32_t x = item.cells.x0; x <= item.cells.x1; ++x)
      if (auto cell = cells_.find(Key(x, y)); cell != cells_.end()) std::erase(cell->second, id);
}

}  // namespace engine::physics
