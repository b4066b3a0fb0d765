/*
 * Fetches and reads a search answer on a background thread, keeps it under a lock, then announces
 * it so that the window can take it.
 */
#include "app/search_request.h"

#include <mutex>
#include <optional>
#include <utility>

#include "app/background_thread.h"
#include "http/winhttp_requester.h"

namespace bz {

// Shared by the request and its thread, so it outlives a SearchRequest destroyed in mid-fetch; the
// destructor cancels without waiting.
struct SearchRequest::State {
  FetchCancellation cancellation;
  std::mutex mutex;
  std::optional<SearchAnswer> answer;

  void Keep(SearchAnswer read) {
    const std::lock_guard lock(mutex);
    answer = std::move(read);
  }
};

SearchRequest::SearchRequest(const Text& url, AnnounceAnswer announce) : state_(std::make_shared<State>()) {
  const bool started = StartBackgroundThread([state = state_, url, announce] {
    const ByteBuffer body =
        WinHttpRequester().Fetch(url, {.maxBodyBytes = kMaxAnswerBytes, .cancellation = &state->cancellation});
    if (state->cancellation.cancelled()) return;
    state->Keep(ReadSearchAnswer(body));
    announce();
  });
  if (!started) {
    // As when the request fails: the page cannot be read.
    state_->Keep(SearchAnswer{});
    // Runs on the constructing thread, before the constructor returns.
    announce();
  }
}

SearchRequest::~SearchRequest() { state_->cancellation.Cancel(); }

SearchAnswer SearchRequest::TakeAnswer() {
  const std::lock_guard lock(state_->mutex);
  SearchAnswer answer = state_->answer ? std::move(*state_->answer) : SearchAnswer{};
  // A second call therefore gets the default answer, kUnreadable.
  state_->answer.reset();
  return answer;
}

}  // namespace bz
