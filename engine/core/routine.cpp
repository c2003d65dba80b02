/*
 * Runs coroutines as tasks in a list, each holding its root routine and the innermost frame to
 * resume. An awaitable's await_suspend calls SetWait, which records the wait on the task at
 * current_; the two frame passes later find the tasks that are due and continue them through
 * Resume. Finished and stopped tasks are flagged dead, and Compact removes them once passDepth_ is
 * back to 0, so list indices hold during a pass. The awaitables reach their scheduler through
 * World::Current(), so the scheduler's own world must be current while its routines run.
 */
#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/frame_pool.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
RoutineScheduler& Scheduler() { return World::Current()->routines(); }
const Time& Clock() { return World::Current()->time(); }
}  // namespace

void WaitForSeconds::await_suspend(Routine::CoHandle h) const {
  Scheduler().SetWait(h, RoutineScheduler::WaitKind::GameTime, Clock().time + seconds);
}
void WaitRealtime::await_suspend(Routine::CoHandle h) const {
  Scheduler().SetWait(h, RoutineScheduler::WaitKind::RealTime, Clock().realtimeSinceStartup + seconds);
}
void NextFrame::await_suspend(Routine::CoHandle h) const { Scheduler().SetWait(h, RoutineScheduler::WaitKind::NextFrame); }
void EndOfFrame::await_suspend(Routine::CoHandle h) const { Scheduler().SetWait(h, RoutineScheduler::WaitKind::EndOfFrame); }
void WaitUntil::await_suspend(Routine::CoHandle h) {
  Scheduler().SetWait(h, RoutineScheduler::WaitKind::Until, 0, std::move(predicate));
}

// Used when a coroutine function is called, before Start sees the routine, so the pool is that of
// the world current at that call.
void* Routine::promise_type::operator new(std::size_t size) {
  World* world = World::Current();
  return world ? world->framePool().Allocate(size) : FramePool::HeapBlock(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) {
  if (World* world = World::Current()) world->framePool().Free(frame, size);
  else ::operator delete(frame);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  for (auto& t : tasks_) t.dead = true;
  anyDead_ = true;
  // Keeps a Stop made by a dying frame's destructor from compacting the list while it is being
  // cleared.
  ++passDepth_;
  tasks_.clear();
  --passDepth_;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Handle<Component> owner) {
  if (!routine.valid() || routine.done()) return {};
  Task t;
  t.id = nextId_++;
  t.leaf = routine.coroutine();
  t.root = std::move(routine);
  t.owner = owner;
  // Remembered because Get() gives null both for a routine without an owner and for one whose
  // owner is gone; only the second must end.
  t.hasOwner = owner != Handle<Component>();
  if (Component* c = owner.Get()) ++c->routineCount_;
  tasks_.push_back(std::move(t));
  // Taken before the first resume, which may add further tasks behind this one. The routine may
  // already have finished when the caller gets the handle.
  RoutineHandle handle{tasks_.back().id};
  ++passDepth_;
  Resume(tasks_.size() - 1);
  --passDepth_;
  if (passDepth_ == 0) Compact();
  return handle;
}

void RoutineScheduler::SetWait(Routine::CoHandle leaf, WaitKind kind, double until, std::function<bool()> predicate) {
  // Outside Resume current_ is SIZE_MAX, so there is no task to set and the call does nothing.
  if (current_ >= tasks_.size()) return;
  Task& t = tasks_[current_];
  // If A awaits B and B awaits NextFrame, the leaf is B's frame. When B ends, its final awaiter
  // passes control to A within the same resume.
  t.leaf = leaf;
  t.wait = kind;
  t.until = until;
  t.frame = World::Current()->time().frameCount;
  t.predicate = predicate ? std::make_shared<const std::function<bool()>>(std::move(predicate)) : nullptr;
}

void RoutineScheduler::Resume(std::size_t index) {
  // Resumes nest: a running routine may start another, and its own later waits must still land on
  // its own task.
  std::size_t saved = current_;
  current_ = index;
  tasks_[index].wait = WaitKind::None;
  Routine::CoHandle leaf = tasks_[index].leaf;
  leaf.resume();
  current_ = saved;
  // The task list may have grown during the resume: index again.
  Task& t = tasks_[index];
  if (t.root.done()) {
    // Looking at the root is enough: a child's exception is rethrown in the awaiting routine by
    // await_resume and, if nobody catches it, climbs to the root.
    if (auto err = t.root.coroutine().promise().error) {
      std::string where = "a routine";
      if (Component* c = t.owner.Get()) where = "a routine of " + c->TypeName() + " on " + c->gameObject().Path();
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& e) {
        WriteLog(LogType::Exception, "Exception in " + where + ": " + e.what());
      } catch (...) {
        WriteLog(LogType::Exception, "Exception in " + where);
      }
    }
    t.dead = true;
    anyDead_ = true;
  }
}

bool RoutineScheduler::Ready(const Task& t) const {
  const Time& clock = World::Current()->time();
  switch (t.wait) {
    case WaitKind::None: return false;
    // A microsecond of slack keeps a wait of n fixed steps from missing by a rounding error.
    case WaitKind::GameTime: return clock.time + 1e-6 >= t.until;
    case WaitKind::RealTime: return clock.realtimeSinceStartup + 1e-6 >= t.until;
    // A wait set in frame 10 is ready from frame 11 on, so it cannot end in the pass that set it.
    case WaitKind::NextFrame: return clock.frameCount > t.frame;
    case WaitKind::EndOfFrame: return false;
    case WaitKind::Until: {
      auto predicate = t.predicate;
      return predicate && (*predicate)();
    }
  }
  return false;
}

void RoutineScheduler::ResumeAfterUpdate() {
  ++passDepth_;
  // Routines started during this pass have already run to their first wait; they wait a pass.
  std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Task& t = tasks_[i];
    if (t.dead || t.wait == WaitKind::EndOfFrame) continue;
    if (t.hasOwner && !t.owner.Get()) {
      t.dead = anyDead_ = true;
      continue;
    }
    bool ready = false;
    try {
      ready = Ready(t);
    } catch (const std::exception& e) {
      WriteLog(LogType::Exception, std::string("Exception in a routine's wait condition: ") + e.what());
      // Indexed afresh, because the predicate may have started a routine and moved the list,
      // leaving t dangling.
      tasks_[i].dead = anyDead_ = true;
    } catch (...) {
      WriteLog(LogType::Exception, "Exception in a routine's wait condition");
      tasks_[i].dead = anyDead_ = true;
    }
    if (ready) Resume(i);
  }
  --passDepth_;
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
  ++passDepth_;
  // Fixed up front, so a routine that waits for the end of the frame again is not resumed twice in
  // one pass.
  std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (!tasks_[i].dead && tasks_[i].wait == WaitKind::EndOfFrame) Resume(i);
  --passDepth_;
  if (passDepth_ == 0) Compact();
}

RoutineScheduler::Task* RoutineScheduler::FindTask(std::uint64_t id) {
  // Ids grow with the start order and tasks stay in that order, so a binary search finds one.
  auto it = std::lower_bound(tasks_.begin(), tasks_.end(), id, [](const Task& t, std::uint64_t v) { return t.id < v; });
  return it != tasks_.end() && it->id == id ? &*it : nullptr;
}

const RoutineScheduler::Task* RoutineScheduler::FindTask(std::uint64_t id) const {
  return const_cast<RoutineScheduler*>(this)->FindTask(id);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  Task* t = FindTask(handle.id);
  if (!t || t->dead) return;
  // A routine may stop itself: passDepth_ is above 0 while it runs, so its frame is destroyed only
  // after it has suspended.
  t->dead = anyDead_ = true;
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::StopOwnedBy(Handle<Component> owner) {
  Component* c = owner.Get();
  // A living owner with no tasks skips the scan. The count includes dead tasks until Compact takes
  // them out.
  if (c && c->routineCount_ == 0) return;
  for (auto& t : tasks_)
    if (!t.dead && t.hasOwner && t.owner == owner) t.dead = anyDead_ = true;
  if (passDepth_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  const Task* t = FindTask(handle.id);
  return t && !t->dead;
}

std::size_t RoutineScheduler::runningCount() const {
  return std::size_t(std::count_if(tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.dead; }));
}

void RoutineScheduler::Compact() {
  if (!anyDead_) return;
  // Cleared before any frame is destroyed, so tasks flagged dead by those destructors are kept for
  // a later Compact.
  anyDead_ = false;
  // Destroying a frame may run code that stops or starts routines: take the dead out first,
  // the living keeping their order. The staging list keeps its storage from one pass to the next.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    if (tasks_[i].dead) {
      dead_.push_back(std::move(tasks_[i]));
      continue;
    }
    if (kept != i) tasks_[kept] = std::move(tasks_[i]);
    ++kept;
  }
  tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(kept), tasks_.end());
  for (auto& t : dead_)
    if (Component* c = t.owner.Get()) --c->routineCount_;
  // Keeps a Stop or Start made by a frame's destructor from entering Compact again and changing
  // dead_ while it is being cleared.
  ++passDepth_;
  dead_.clear();
  --passDepth_;
}

}  // namespace engine
