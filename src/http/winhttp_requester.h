#pragma once
// The one-shot request: one URL fetched in a single synchronous call over the
// system HTTP library, with a fixed browser User-Agent and default header
// lines. It reports nothing but the body: any failure gives an empty buffer,
// and a server's error page comes back like any other body.

#include <cstddef>
#include <cstdint>

#include "core/byte_buffer.h"
#include "core/object.h"
#include "core/text.h"

namespace bz {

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
};

}  // namespace bz
