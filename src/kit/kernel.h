#pragma once
// The kit's kernel: the toolkit behind every window, control, image and tip.
// It lives on the thread that loads it, the UI thread.

#include <chrono>
#include <cstdint>

#include "kit/kit_types.h"

namespace bz::kit {

// Starts the toolkit once (later calls answer true at once). When the
// toolkit cannot start at all (no display), its own message is written to
// stderr and the process ends with status 255.
bool LoadKernel();
// Ends the toolkit: every window is gone without further messages, waiting
// task submitters are released with 0 and later ones answer 0 at once.
void UnloadKernel();
bool IsKernelLoaded();

// Function 2021 registers the callback that item elements report to when
// their definition names none. Answers 1 for 2021, 0 for any other function.
inline constexpr int32_t kSetElementCallback = 2021;
int32_t CallInternalFunction_Ex(int32_t function, ElementCallback callback);

// Handles every UI event and submitted task for at least `duration`, then
// answers true. Answers false when the kit ended the pause early or did not
// start it: a window that was open when the pause began was taken down (a
// handler closed it), or a handler threw. Code that goes on after a pause
// learns this way that its window is gone.
bool PumpEventsFor(std::chrono::milliseconds duration);

}  // namespace bz::kit
