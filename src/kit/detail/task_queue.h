#pragma once
// The queue behind ControlSubmitTask. Workers enqueue, then wait or go on;
// the UI thread runs the queued tasks when its loop hands it the wake-up. A
// task is accepted only for a control whose window is alive: taking a window
// down releases its waiting workers with 0 and drops its posted tasks, and
// unloading the kernel does so for all of them and refuses every later task.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_set>
#include <vector>

#include "kit/tasks.h"

namespace bz::kit::detail {

class TaskQueue {
 public:
  // The queue lives until the process ends: workers may still submit then.
  static TaskQueue& Instance();

  // Called by the kernel on the UI thread; `wake` asks the UI thread, from
  // any thread, to run RunQueued soon.
  void Open(std::function<void()> wake);
  void Shut();

  void Accept(Handle control);
  void Refuse(std::span<const Handle> controls);

  int32_t Submit(Handle control, int32_t mode, const TaskFunction& task, int32_t code, int32_t value);
  // On the UI thread: runs every task queued so far, each through `run`.
  void RunQueued(const std::function<int32_t(const std::function<int32_t()>&)>& run);

  void SetQueuedObserver(std::function<void()> observer);

 private:
  struct Task {
    Handle control;
    TaskFunction function;
    int32_t mode;
    int32_t code;
    int32_t value;
    bool done = false;
    int32_t result = 0;
  };

  // Tasks taken out of the queue without running. A posted task's last
  // reference goes with them: what it holds is let go after the lock, since
  // letting it go may run code of the program's.
  using Released = std::vector<std::shared_ptr<Task>>;

  bool AcceptsLocked(Handle control) const { return open_ && accepted_.contains(control); }
  Released ReleaseLocked(const std::function<bool(const Task&)>& which);

  std::mutex mutex_;
  std::condition_variable finished_;
  bool open_ = false;
  std::thread::id uiThread_;
  std::function<void()> wake_;
  std::unordered_set<Handle> accepted_;
  std::deque<std::shared_ptr<Task>> queued_;
  std::function<void()> queuedObserver_;
};

}  // namespace bz::kit::detail
