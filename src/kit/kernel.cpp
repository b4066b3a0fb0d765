/*
 * Starts, ends and pauses the toolkit through the Kernel object that Kernel::Get() yields, null
 * while none is loaded; calls that need it then answer 0 or false.
 */
#include "kit/kernel.h"

#include <QEventLoop>
#include <QTimer>

#include "kit/detail/kernel_state.h"

namespace bz::kit {

using detail::Kernel;

bool LoadKernel() { return Kernel::Load(); }

void UnloadKernel() { Kernel::Unload(); }

bool IsKernelLoaded() { return Kernel::Get() != nullptr; }

int32_t CallInternalFunction_Ex(int32_t function, ElementCallback callback) {
  Kernel* kernel = Kernel::Get();
  if (kernel == nullptr || function != kSetElementCallback) return 0;
  kernel->defaultElementCallback = callback;
  return 1;
}

bool PumpEventsFor(std::chrono::milliseconds duration) {
  Kernel* kernel = Kernel::Get();
  if (kernel == nullptr) return false;
  // The pause is a nested event loop that the timer quits, so a timer still active afterwards
  // means something else ended the loop early.
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(duration);
  // A single-shot timer that fired is no longer active.
  return kernel->RunLoop(loop) && !timer.isActive();
}

}  // namespace bz::kit
