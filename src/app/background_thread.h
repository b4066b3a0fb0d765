#pragma once
// The threads of the window's work off its own thread: the search's request
// and the thumbnails' fetches and decodes. Nobody waits for them. When the
// program ends while one still runs, nothing that it may still be using (the
// system HTTP library, libcurl's state, the image readers) is torn down from
// under it: the process ends at once instead (RunApplication).

#include <functional>

namespace bz {

// Runs `work` on a detached thread of its own; false when no thread could
// be made, and `work` does not run.
bool StartBackgroundThread(std::function<void()> work);

// True while a thread started above has not returned.
bool BackgroundThreadsRunning();

}  // namespace bz
