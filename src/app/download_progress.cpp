#include "app/download_progress.h"

#include <algorithm>
#include <limits>

#include "kit/icon_list.h"

namespace bz {

// A server may announce any length up to the largest count: the share of
// one beyond a hundredth of it is taken in hundredths, without overflow.
int32_t ProgressBarValue(int64_t total, int64_t received) {
  if (total <= 0) return received > 0 ? kit::kProgressBusy : 0;
  const int64_t part = std::clamp<int64_t>(received, 0, total);
  if (total <= std::numeric_limits<int64_t>::max() / kProgressWhole)
    return static_cast<int32_t>(part * kProgressWhole / total);
  return static_cast<int32_t>(std::min<int64_t>(part / (total / kProgressWhole), kProgressWhole));
}

bool ProgressPacer::Due(int32_t value, Clock::time_point now) {
  if (lastValue_ && (*lastValue_ == value || (now - lastTime_ < gap_ && value != kProgressWhole))) return false;
  lastValue_ = value;
  lastTime_ = now;
  return true;
}

}  // namespace bz
