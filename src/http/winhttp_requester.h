#pragma once
// The one-shot request: one URL fetched in a single synchronous call over the
// system HTTP library, with a fixed browser User-Agent and default header
// lines. It reports nothing but the body: any failure gives an empty buffer,
// and a server's error page comes back like any other body.

#include <cstdint>

#include "core/byte_buffer.h"
#include "core/object.h"
#include "core/text.h"

namespace bz {

class WinHttpRequester : public Protocol<WinHttpRequester> {
 public:
  static constexpr const char* kClassName = "WinHttpRequester";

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
