#pragma once
// What an item's progress bar shows of its picture's transfer, and how
// often that is worth telling the window.

#include <chrono>
#include <cstdint>
#include <optional>

namespace bz {

// The bar's value for `received` bytes of `total` announced ones: their
// share in whole percent (an overshoot shows a full bar). Before the first
// byte the bar is empty; bytes of a body whose length no one announced show
// the busy form.
int32_t ProgressBarValue(int64_t total, int64_t received);

// The bar's value once every announced byte is in.
inline constexpr int32_t kProgressWhole = 100;

// Lets a value through when it differs from the one let through last and
// `gap` has passed since then: a transfer's many progress calls become a
// few reports, each worth drawing. The whole is never held back, so that a
// bar is seen full before it goes.
class ProgressPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressPacer(Clock::duration gap) : gap_(gap) {}

  bool Due(int32_t value, Clock::time_point now);

 private:
  Clock::duration gap_;
  std::optional<int32_t> lastValue_;
  Clock::time_point lastTime_;
};

}  // namespace bz
