#include "app/thumbnail_fetches.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/background_thread.h"
#include "http/winhttp_requester.h"

namespace bz {

struct ThumbnailFetches::State {
  State(TextArray urls, int32_t width, int32_t height, AnnounceThumbnail announce)
      : urls(std::move(urls)), width(width), height(height), announce(std::move(announce)),
        pictures(this->urls.size()) {}

  // The next index to fetch; none once every one is taken or the page is
  // let go.
  std::optional<size_t> TakeNextIndex() {
    const std::lock_guard lock(mutex);
    if (stopped || next == urls.size()) return std::nullopt;
    return next++;
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex);
      stopped = true;
    }
    for (FetchCancellation& fetch : fetches) fetch.Cancel();
  }

  // One fetching thread: thumbnails one after another, until none is left.
  void Fetch(FetchCancellation& cancellation) {
    while (const std::optional<size_t> index = TakeNextIndex()) {
      const ByteBuffer bytes = WinHttpRequester().Fetch(urls[*index], {.cancellation = &cancellation});
      if (cancellation.cancelled()) return;
      kit::DecodedImage picture = kit::DecodeImageEx(bytes.bytes(), width, height);
      {
        const std::lock_guard lock(mutex);
        if (stopped) return;
        pictures[*index] = std::move(picture);
      }
      if (!announce(static_cast<int32_t>(*index))) {
        Stop();
        return;
      }
    }
  }

  const TextArray urls;
  const int32_t width;
  const int32_t height;
  const AnnounceThumbnail announce;
  // One per fetching thread, each used by its thread alone but for Stop.
  std::array<FetchCancellation, kMaxInFlight> fetches;

  mutable std::mutex mutex;
  size_t next = 0;
  bool stopped = false;
  std::vector<std::optional<kit::DecodedImage>> pictures;  // arrived, not yet taken or taken
};

ThumbnailFetches::ThumbnailFetches(TextArray urls, int32_t width, int32_t height, AnnounceThumbnail announce)
    : state_(std::make_shared<State>(std::move(urls), width, height, std::move(announce))) {
  const size_t threads = std::min(kMaxInFlight, state_->urls.size());
  for (size_t i = 0; i < threads; ++i) {
    // A thread that cannot be made leaves its share to the others.
    StartBackgroundThread([state = state_, i] { state->Fetch(state->fetches[i]); });
  }
}

ThumbnailFetches::~ThumbnailFetches() { state_->Stop(); }

bool ThumbnailFetches::Arrived(size_t index) const {
  const std::lock_guard lock(state_->mutex);
  return index < state_->pictures.size() && state_->pictures[index].has_value();
}

kit::DecodedImage ThumbnailFetches::Take(size_t index) {
  const std::lock_guard lock(state_->mutex);
  if (index >= state_->pictures.size() || !state_->pictures[index]) return {};
  return std::exchange(*state_->pictures[index], kit::DecodedImage());
}

}  // namespace bz
