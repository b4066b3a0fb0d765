#pragma once
// The one-shot request: one URL fetched in a single synchronous call over the
// system HTTP library, with a fixed browser User-Agent and default header
// lines. It reports nothing but the body: any failure gives an empty buffer,
// and a server's error page comes back like any other body.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/byte_buffer.h"
#include "core/object.h"
#include "core/text.h"
#include "winhttp/winhttp_api.h"

namespace bz {

// Lets another thread end a fetch under way: the fetch then gives an empty
// buffer at once, whatever it was waiting for (a server that says nothing,
// a body that trickles in). Once cancelled it stays so, and a fetch begun
// with it afterwards gives an empty buffer without asking for anything. It
// serves one fetch at a time, any number one after another.
class FetchCancellation {
 public:
  FetchCancellation() = default;
  FetchCancellation(const FetchCancellation&) = delete;
  FetchCancellation& operator=(const FetchCancellation&) = delete;

  void Cancel();
  bool cancelled() const;

  // For the fetch: from Adopt on, the fetch's request is closed here, once,
  // by Cancel or by CloseAdopted, whichever comes first, so that a handle
  // is never closed twice (the second close could meet another thread's new
  // request under the same handle). Adopt closes it at once and answers
  // false when the cancellation came first.
  bool Adopt(BzHttpHandle request);
  void CloseAdopted();

 private:
  mutable std::mutex mutex_;
  BzHttpHandle request_ = nullptr;
  bool cancelled_ = false;
};

// What a GET may take, beyond the one-shot request's defaults.
struct FetchLimits {
  // A larger body fails the request (an empty buffer). Never above the
  // request's own bound.
  size_t maxBodyBytes = SIZE_MAX;
  // Null: the fetch runs to its end or its time-outs.
  FetchCancellation* cancellation = nullptr;
};

class WinHttpRequester : public Protocol<WinHttpRequester> {
 public:
  static constexpr const char* kClassName = "WinHttpRequester";

  // Search answers and thumbnails are kilobytes. A body beyond this fails the
  // request (an empty buffer, as for any failure) instead of filling memory.
  static constexpr size_t kMaxOneShotBodyBytes = size_t{64} << 20;
  // When a buffer of the request's own cannot be had, the process ends with
  // this code, as on every failed allocation of the program's own objects.
  static constexpr int kFailedAllocationExitCode = -1;

  // verbIndex selects GET, POST, HEAD, PUT, DELETE, OPTIONS, TRACE, CONNECT
  // (0 to 7; below 0 is GET, above 7 is CONNECT). Any verb but GET sends
  // bodyBytes when it holds a byte, bodyText as UTF-8 otherwise.
  // extraHeaders: the caller's header lines, separated by "\n". cookies: a
  // cookie value, or complete header text when it holds "Cookie:". proxy:
  // empty for a direct connection; proxyBypass goes with it.
  // Needs WinHttpApi bound; before that it gives an empty buffer.
  ByteBuffer Fetch(const Text& url, int32_t verbIndex = 0, const Text& bodyText = {},
                   const ByteBuffer& bodyBytes = ByteBuffer::Null(),
                   const Text& extraHeaders = {}, const Text& cookies = {},
                   const Text& proxy = {}, const Text& proxyBypass = {}) const;
  // A GET with every other argument empty, as the plain Fetch of `url` makes
  // it, within `limits`. Safe to call on any number of threads at once.
  ByteBuffer Fetch(const Text& url, const FetchLimits& limits) const;
};

}  // namespace bz
