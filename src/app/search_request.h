#pragma once
// A search's request, made on a thread of its own, with its answer read
// there too: the window's thread only shows what the answer says. The
// window keeps the request while it waits; letting it go, for a newer search
// or at the close, ends the request at once and nothing of it reaches the
// window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/search_answer.h"
#include "core/text.h"

namespace bz {

// Asks the window's thread to come for the answer; false when the window is
// gone. Called on the request's thread.
using AnnounceAnswer = std::function<bool()>;

class SearchRequest {
 public:
  // A real page is about 30 KB. An answer larger than this fails like any
  // failed request (the page could not be read): within it, any shape of
  // answer is read in well under a gibibyte.
  static constexpr size_t kMaxAnswerBytes = size_t{4} << 20;

  // Starts fetching `url`. When no thread can be made, the answer is there
  // at once, unreadable, and announced all the same.
  SearchRequest(const Text& url, AnnounceAnswer announce);
  ~SearchRequest();
  SearchRequest(const SearchRequest&) = delete;
  SearchRequest& operator=(const SearchRequest&) = delete;

  // On the window's thread, once announced: the answer, given out once.
  SearchAnswer TakeAnswer();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace bz
