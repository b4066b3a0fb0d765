#pragma once
// The outcome of one HttpClient request: what arrived, and how the transfer
// itself ended.

#include <cstdint>

#include "core/byte_buffer.h"
#include "core/object.h"
#include "core/text.h"
#include "http/response_body_budget.h"

namespace bz {

class HttpResponse : public Protocol<HttpResponse> {
 public:
  static constexpr const char* kClassName = "HttpResponse";

  // Every byte libcurl handed over, decoded when an accept-encoding was given
  // and the server used it.
  ByteBuffer body;
  // What the body a transfer filled holds of the process-wide budget; given
  // back when the response goes, or when Assign or a stream load replaces
  // the body. A copy of the body (Assign's too) is its holder's own memory
  // and holds no share.
  ResponseBodyShare bodyShare;
  // One entry per Set-Cookie line, in arrival order.
  TextArray cookies;
  // Every header line of every response, redirects included, each ending in
  // CR LF as received: status line, header lines, the empty line.
  TextArray headerLines;
  // The value of the last Location line; empty when there was none.
  Text location;
  int32_t redirectCount = 0;
  // The last response's status; 0 when no response came.
  int32_t responseCode = 0;
  int64_t totalTimeUs = 0;
  // libcurl's result code of the transfer that filled this response
  // (CURLcode): 0 when it ran to its end, anything else when it failed or was
  // cut off, whatever had arrived; kNoTransfer until a transfer has filled it.
  // Not part of the stream form.
  static constexpr int32_t kNoTransfer = -1;
  int32_t transferResult = kNoTransfer;

  // A deep copy of other, header words included; no class is tested.
  void Assign(const HttpResponse& other);
  bool TransferComplete() const { return transferResult == 0; }

  void AssignMembers(const HttpResponse& other);
  int32_t IsEqual(const Object& other) const override { return &other == this; }
  // The body up to its first zero byte, as UTF-8.
  Text ToText() const override;
  void LoadFromStream(Stream& stream) override;
  void SaveToStream(Stream& stream) const override;
};

}  // namespace bz
