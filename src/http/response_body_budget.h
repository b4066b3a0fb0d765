#pragma once
// The memory that HttpClient response bodies hold together, process-wide.
// Each transfer has its own bound (kMaxResponseBodyBytes), but transfers run
// side by side (download-all starts one for every item of the page), and
// each bound alone would let N of them hold N gibibytes. So every body also
// takes its bytes from one budget as it grows; a transfer whose next bytes
// would pass the budget fails, and its body is released.
//
// A body's share is given back when the response that holds it goes (or
// its body is replaced), not when its transfer ends: a finished picture
// still counts while the caller saves it.

#include <cstddef>
#include <utility>

namespace bz {

// As much as one transfer's own bound: a picture of any real size, or a page
// of real pictures at once, fits; a page of endless bodies no longer
// multiplies it.
inline constexpr size_t kResponseBodyBudgetBytes = size_t{1} << 30;

// One body's share of the budget. Move-only: the share goes with the body.
class ResponseBodyShare {
 public:
  ResponseBodyShare() = default;
  ~ResponseBodyShare() { Release(); }
  ResponseBodyShare(ResponseBodyShare&& other) noexcept : held_(std::exchange(other.held_, 0)) {}
  ResponseBodyShare& operator=(ResponseBodyShare&& other) noexcept {
    if (this != &other) {
      Release();
      held_ = std::exchange(other.held_, 0);
    }
    return *this;
  }
  ResponseBodyShare(const ResponseBodyShare&) = delete;
  ResponseBodyShare& operator=(const ResponseBodyShare&) = delete;

  // Takes `bytes` more from the budget; false, taking nothing, when the
  // shares together would pass kResponseBodyBudgetBytes.
  bool Take(size_t bytes);
  // Gives back all this share holds.
  void Release();
  size_t held() const { return held_; }

  // What all shares of the process hold now.
  static size_t HeldByAll();

 private:
  size_t held_ = 0;
};

}  // namespace bz
