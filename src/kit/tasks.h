#pragma once
// Synchronous task submission: any thread hands a task to the UI thread and
// waits for its result. It never deadlocks: from the UI thread the task runs
// at once; a worker whose control's window is being destroyed is released
// with 0; once the window is gone, or the kernel is unloaded, a submission
// answers 0 without running.

#include <cstdint>
#include <functional>

#include "kit/kit_types.h"

namespace bz::kit {

using TaskFunction = std::function<int32_t(Handle control, int32_t mode, int32_t code, int32_t value)>;

// Mode 0: run on the UI thread and wait. Any other mode answers 0 without
// running.
inline constexpr int32_t kWaitForTask = 0;
int32_t ControlSubmitTask(Handle control, int32_t mode, const TaskFunction& task, int32_t code, int32_t value);

// Tests: called on the submitting thread once its task is queued.
void SetTaskQueuedObserver(std::function<void()> observer);

}  // namespace bz::kit
