#pragma once
// Task submission: any thread hands a task to the UI thread, and either
// waits for its result or goes on at once. A waiting submission never
// deadlocks: from the UI thread the task runs at once; a worker whose
// control's window is being destroyed is released with 0; once the window is
// gone, or the kernel is unloaded, a submission answers 0 without running.

#include <cstdint>
#include <functional>

#include "kit/kit_types.h"

namespace bz::kit {

using TaskFunction = std::function<int32_t(Handle control, int32_t mode, int32_t code, int32_t value)>;

// Mode 0: run on the UI thread and wait; the answer is the task's.
inline constexpr int32_t kWaitForTask = 0;
// Mode 1: queue the task and answer 1 at once (0 when the control's window is
// gone). It runs later on the UI thread, after the tasks queued before it,
// also when it was posted from the UI thread itself; a task still queued when
// its control's window is taken down never runs. What it needs travels in the
// task itself, which the queue keeps until then.
inline constexpr int32_t kPostTask = 1;
// Any other mode answers 0 without running.
int32_t ControlSubmitTask(Handle control, int32_t mode, const TaskFunction& task, int32_t code, int32_t value);

// Tests: called on the submitting thread once its task is queued.
void SetTaskQueuedObserver(std::function<void()> observer);

}  // namespace bz::kit
