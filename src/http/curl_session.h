#pragma once
// The libcurl side of the full HTTP client: one easy handle with the write,
// header and progress callbacks, and the per-request setters for method,
// header lines and request body. HttpClient embeds one and runs the transfers.
//
// The easy handle and the header list given to it belong to a CCurlWraper in a
// counted holder: copies made by Clone or CopyFrom share it, and the last one
// to go tears it down. A CurlSession and every copy sharing its holder are used
// by one thread at a time.

#include <curl/curl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/byte_buffer.h"
#include "core/event_slot.h"
#include "core/object.h"
#include "core/text.h"

namespace bz {

// Owns one easy handle and the header lists handed to it. libcurl copies
// string options but keeps only a pointer to a header list, so the list lives
// here until it is replaced or the owner goes.
class CCurlWraper {
 public:
  static constexpr size_t kListSlots = 8;

  CCurlWraper() = default;
  CCurlWraper(const CCurlWraper&) = delete;
  CCurlWraper& operator=(const CCurlWraper&) = delete;
  // Frees every list, then pauses and cleans up the handle.
  ~CCurlWraper();

  CURL* easyHandle = nullptr;
  // Slot 0: the request header list of SetHeaders; the others stay empty.
  std::array<curl_slist*, kListSlots> lists{};
};

// The most body a transfer may hand the write callback, after any decoding
// (a few megabytes of gzip can decode to gigabytes). A body that passes it
// fails the transfer and keeps nothing.
inline constexpr size_t kMaxResponseBodyBytes = size_t{1} << 30;

// The counted holder: its count is the number of CurlSessions sharing it.
using CurlHandleRef = std::shared_ptr<CCurlWraper>;

class CurlSession : public Protocol<CurlSession> {
 public:
  static constexpr const char* kClassName = "CurlSession";

  // Handler arguments after the sender and user data: dltotal, dlnow,
  // ultotal, ulnow. A result other than 0 makes libcurl abort the transfer.
  using ProgressEvent = EventSlot<CurlSession, int64_t, int64_t, int64_t, int64_t>;

  CurlSession();
  ~CurlSession() override;
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;

  // Copies share the holder; the progress event stays with each object.
  void AssignMembers(const CurlSession& other) { curlHandle_ = other.curlHandle_; }
  bool MembersEqual(const CurlSession& other) const { return curlHandle_ == other.curlHandle_; }

  // An empty method lets libcurl choose it.
  CURLcode SetMethod(const Text& method);
  // One header line per entry, without line end; no entries clear the list.
  CURLcode SetHeaders(const TextArray& lines);
  // copy 0: libcurl reads the caller's bytes during the transfer, so they must
  // live until then; otherwise libcurl copies them now.
  CURLcode SetPostData(const ByteBuffer& body, int32_t copy);

  // Runs the transfer on this session's handle, with progress relayed to this
  // session, whichever session made the (shared) handle.
  CURLcode Perform();

  // The handle access rule: the holder's handle, made again (with the
  // callbacks) when it is missing; null when none can be had, and then the
  // caller gives up.
  CURL* Handle();

  // Relays one progress call to the progress event; 0 without a handler or
  // when the handler's owner is gone.
  int32_t OnNotice(int64_t dltotal, int64_t dlnow, int64_t ultotal, int64_t ulnow);

  ProgressEvent& progressEvent() { return progressEvent_; }
  const CurlHandleRef& curlHandle() const { return curlHandle_; }

  // Test seam, for tests only: makes the (shared) handle trust exactly the
  // certificate authorities in the PEM file at pemPath, and not the system's.
  // The program never calls it; no request option touches it afterwards.
  void TrustOnlyCaFileForTesting(const std::string& pemPath);

  // libcurl's callbacks. The write callback appends to the Byte buffer of
  // CURLOPT_WRITEDATA (nothing for a null object), the header callback appends
  // each line, line end included, to the Text array of CURLOPT_HEADERDATA.
  // libcurl is C: nothing may unwind through it. So a body that cannot be
  // held, because it passes kMaxResponseBodyBytes or its buffer cannot grow,
  // is emptied (its memory released) and the write callback answers a short
  // count, which fails the transfer (CURLE_WRITE_ERROR); a header line that
  // cannot be stored fails it the same way; a progress handler that throws
  // aborts it (CURLE_ABORTED_BY_CALLBACK).
  static size_t OnCurlWrite(char* data, size_t size, size_t count, void* buffer);
  static size_t OnCurlHeader(char* data, size_t size, size_t count, void* lines);
  static int OnCurlProgress(void* session, curl_off_t dltotal, curl_off_t dlnow,
                            curl_off_t ultotal, curl_off_t ulnow);

 private:
  void InitCurlHandle();
  void InstallCallbacks(CURL* handle);

  CurlHandleRef curlHandle_;
  ProgressEvent progressEvent_;
};

}  // namespace bz
