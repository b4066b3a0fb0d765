#pragma once
// The thumbnails of one page, fetched and decoded off the window's thread,
// a few at a time, and handed to the window's thread as they arrive. The
// window makes the items from them in result order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/text.h"
#include "kit/images.h"

namespace bz {

// Tells the window's thread that the thumbnail of result `index` has
// arrived; false when the window is gone. Called on a fetching thread.
using AnnounceThumbnail = std::function<bool(int32_t index)>;

class ThumbnailFetches {
 public:
  // What browsers allow one host at once.
  static constexpr size_t kMaxInFlight = 6;

  // Starts fetching `urls`, taken in order, at most kMaxInFlight at a time;
  // each picture is decoded to width x height. A thumbnail that cannot be
  // fetched or decoded arrives as an empty picture.
  ThumbnailFetches(TextArray urls, int32_t width, int32_t height, AnnounceThumbnail announce);
  // Ends the fetches under way at once; none starts any more.
  ~ThumbnailFetches();
  ThumbnailFetches(const ThumbnailFetches&) = delete;
  ThumbnailFetches& operator=(const ThumbnailFetches&) = delete;

  // On the window's thread: whether the thumbnail of `index` has arrived,
  // and the picture (given out once; an empty one afterwards).
  bool Arrived(size_t index) const;
  kit::DecodedImage Take(size_t index);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace bz
