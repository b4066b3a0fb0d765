/*
 * Hands tasks from worker threads to the UI thread. Submit queues a task and wakes the UI thread,
 * RunQueued runs it there and stores the result, and a waiting worker sleeps on finished_ until
 * its task is done. One mutex guards all the state, and it is released while a task or the
 * observer runs.
 */
#include "kit/detail/task_queue.h"

#include <algorithm>

#include "kit/detail/no_destructor.h"

namespace bz::kit::detail {

TaskQueue& TaskQueue::Instance() {
  static NoDestructor<TaskQueue> queue;
  return queue.get();
}

// Submit calls `wake` with mutex_ held, so `wake` must not call back into the queue: the mutex is
// not recursive.
void TaskQueue::Open(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  open_ = true;
  uiThread_ = std::this_thread::get_id();
  wake_ = std::move(wake);
}

void TaskQueue::Shut() {
  // Declared outside the locked block, so that the tasks are destroyed after the unlock.
  Released released;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    wake_ = nullptr;
    accepted_.clear();
    released = ReleaseLocked([](const Task&) { return true; });
  }
  finished_.notify_all();
}

void TaskQueue::Accept(Handle control) {
  std::lock_guard lock(mutex_);
  accepted_.insert(control);
}

void TaskQueue::Refuse(std::span<const Handle> controls) {
  Released released;
  {
    std::lock_guard lock(mutex_);
    for (Handle control : controls) accepted_.erase(control);
    // A task RunQueued has already popped is not found here; its worker still gets the real
    // result.
    released = ReleaseLocked([&](const Task& task) {
      return std::find(controls.begin(), controls.end(), task.control) != controls.end();
    });
  }
  finished_.notify_all();
}

TaskQueue::Released TaskQueue::ReleaseLocked(const std::function<bool(const Task&)>& which) {
  Released released;
  std::erase_if(queued_, [&](std::shared_ptr<Task>& task) {
    if (!which(*task)) return false;
    task->done = true;
    task->result = 0;
    released.push_back(std::move(task));
    return true;
  });
  return released;
}

int32_t TaskQueue::Submit(Handle control, int32_t mode, const TaskFunction& task, int32_t code, int32_t value) {
  if ((mode != kWaitForTask && mode != kPostTask) || !task) return 0;
  std::unique_lock lock(mutex_);
  if (!AcceptsLocked(control)) return 0;
  // The UI thread would wait for itself forever, so it runs the task at once, unlocked so that the
  // task may submit others.
  if (mode == kWaitForTask && std::this_thread::get_id() == uiThread_) {
    lock.unlock();
    return task(control, mode, code, value);
  }
  auto queued = std::make_shared<Task>(Task{control, task, mode, code, value});
  queued_.push_back(queued);
  // Woken under the lock, so that the kernel cannot go in between.
  wake_();
  std::function<void()> observer = queuedObserver_;
  lock.unlock();
  if (observer) observer();
  if (mode == kPostTask) return 1;
  lock.lock();
  // Every finished task wakes all waiting workers, so each checks its own.
  finished_.wait(lock, [&] { return queued->done; });
  return queued->result;
}

// Goes on until the queue is empty, including tasks added meanwhile.
void TaskQueue::RunQueued(const std::function<int32_t(const std::function<int32_t()>&)>& run) {
  while (true) {
    std::shared_ptr<Task> task;
    {
      std::lock_guard lock(mutex_);
      if (queued_.empty()) return;
      task = std::move(queued_.front());
      queued_.pop_front();
    }
    // The worker waits until `done`, so what the task refers to stays alive.
    const int32_t result = run([&] { return task->function(task->control, task->mode, task->code, task->value); });
    {
      std::lock_guard lock(mutex_);
      task->done = true;
      task->result = result;
    }
    finished_.notify_all();
  }
}

void TaskQueue::SetQueuedObserver(std::function<void()> observer) {
  std::lock_guard lock(mutex_);
  queuedObserver_ = std::move(observer);
}

}  // namespace bz::kit::detail
