#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

/// A step routine: a C++20 coroutine that waits between its steps.
///
///   Routine Fade() { co_await WaitForSeconds{0.25f}; co_await NextFrame{}; co_await Other(); }
///
/// Started through Component::StartRoutine (or RoutineScheduler::Start), it runs at once up to
/// its first wait. Awaiting another Routine runs that one inside this one; an exception thrown in
/// either is logged with the owner's path and ends the whole routine. A routine holds handles,
/// never raw pointers: resolve them again after every co_await.
class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<promise_type> parent;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        if (auto p = h.promise().parent) return p;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    /// Frames come from the current World's FramePool (the heap when no World is current).
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size);
  };
  using CoHandle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(CoHandle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return bool(h_); }
  bool done() const { return !h_ || h_.done(); }
  CoHandle coroutine() const { return h_; }

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(CoHandle parent) noexcept {
    h_.promise().parent = parent;
    return h_;
  }
  void await_resume() const {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  CoHandle h_;
};

/// Identifies a started routine; stopping or asking after a finished one is harmless.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

/// Waits `seconds` of game time (held while the time scale is 0).
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale.
struct WaitRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

/// Resumes after the Update pass of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

/// Resumes at the end of the current frame, after rendering and the deferred destroys.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

/// Resumes once the predicate holds; checked at once, then after each frame's Update pass.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::CoHandle h);
  void await_resume() const noexcept {}
};

/// Runs the routines of one World. Owned by the World; components reach it through StartRoutine.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  /// Starts a routine, optionally owned by a component, and runs it to its first wait.
  RoutineHandle Start(Routine routine, Handle<Component> owner = {});
  void Stop(RoutineHandle handle);
  /// Stops every routine owned by the component.
  void StopOwnedBy(Handle<Component> owner);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t runningCount() const;
  /// Ends every routine (the World's teardown).
  void Clear();

  /// Resumes the routines whose wait is over (time, frame, predicate). After the Update pass.
  void ResumeAfterUpdate();
  /// Resumes the routines waiting for the end of the frame.
  void ResumeEndOfFrame();

  // Used by the awaitables of the running routine.
  enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until };
  void SetWait(Routine::CoHandle leaf, WaitKind kind, double until = 0, std::function<bool()> predicate = {});

 private:
  struct Task {
    std::uint64_t id = 0;
    Routine root;
    Routine::CoHandle leaf;  // the innermost frame, resumed when the wait ends
    Handle<Component> owner;
    bool hasOwner = false;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::uint64_t frame = 0;
    // Shared so that the predicate stays put while it runs, even if it starts a routine and the
    // task list grows.
    std::shared_ptr<const std::function<bool()>> predicate;
    bool dead = false;
  };
  void Resume(std::size_t index);
  bool Ready(const Task& task) const;
  void Compact();
  Task* FindTask(std::uint64_t id);
  const Task* FindTask(std::uint64_t id) const;

  std::vector<Task> tasks_;
  std::vector<Task> dead_;  // Compact's staging, kept for its storage
  std::uint64_t nextId_ = 1;
  std::size_t current_ = SIZE_MAX;
  bool anyDead_ = false;
  int passDepth_ = 0;
};

}  // namespace engine
