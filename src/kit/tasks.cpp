/*
 * Passes submissions and the queued observer on to the shared TaskQueue, which does the queueing,
 * the waiting and the mode checks.
 */
#include "kit/tasks.h"

#include "kit/detail/task_queue.h"

namespace bz::kit {

int32_t ControlSubmitTask(Handle control, int32_t mode, const TaskFunction& task, int32_t code, int32_t value) {
  return detail::TaskQueue::Instance().Submit(control, mode, task, code, value);
}

void SetTaskQueuedObserver(std::function<void()> observer) {
  detail::TaskQueue::Instance().SetQueuedObserver(std::move(observer));
}

}  // namespace bz::kit
