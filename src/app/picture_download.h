#pragma once
// One full-size picture fetched and saved, with the transfer's progress
// told on the way.

#include <cstdint>
#include <functional>

#include "core/text.h"
#include "platform/files.h"

namespace bz {

// Called on the fetching thread with the bytes announced (0 while none
// are) and the bytes received so far, as often as libcurl reports them.
using TransferProgress = std::function<void(int64_t total, int64_t received)>;

// Fetches `url` and saves the body at `path`. Only a transfer that ran to
// its end with a success status is a picture: an error page, a cut or
// failed transfer and a body beyond the client's bounds fail, and nothing
// is saved. The body is let go before this returns. `progress` may be
// empty.
platform::SaveOutcome FetchAndSavePicture(const Text& url, const Text& path, const TransferProgress& progress);

}  // namespace bz
