#pragma once
// Synchronous HTTP and HTTPS requests over libcurl, one at a time. Every
// request is a "GET" that follows redirects, has no overall time-out and
// verifies the certificate and host name of the server and of a proxy. No
// status is judged: the response holds whatever arrived, and its
// transferResult tells whether the transfer ran to its end.
//
// What a request may reach and how long it may hang are bounded: only http
// and https URLs are fetched and followed, and no redirect leads from https
// down to http (that transfer fails); a transfer fails beyond kMaxRedirects
// redirects, so that a loop of them ends; connecting may take
// kConnectTimeout, and once connected a transfer fails when no byte has
// moved for kSilenceLimit (however slow, a transfer that keeps moving goes
// on); a body beyond kMaxResponseBodyBytes fails the transfer with nothing
// kept, and so does one whose next bytes would take the bodies of all
// responses of the process together beyond kResponseBodyBudgetBytes
// (response_body_budget.h).
//
// A client and its responses belong to the thread that calls Request or
// Perform; different clients may run at the same time on different threads.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "core/byte_buffer.h"
#include "core/event_slot.h"
#include "core/object.h"
#include "core/owner_cell.h"
#include "core/text.h"
#include "http/curl_session.h"
#include "http/http_response.h"

namespace bz {

class HttpClient : public Protocol<HttpClient> {
 public:
  static constexpr const char* kClassName = "HttpClient";

  // As browsers do: far more than any picture host sends.
  static constexpr long kMaxRedirects = 20;
  static constexpr std::chrono::seconds kConnectTimeout{60};
  static constexpr std::chrono::seconds kSilenceLimit{60};

  // Handler arguments after the sender and user data: dltotal, dlnow,
  // ultotal, ulnow. The handler's result is dropped: a client's transfer is
  // never aborted from its progress event.
  using ProgressEvent = EventSlot<HttpClient, int64_t, int64_t, int64_t, int64_t>;

  HttpClient();
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // bodyText: no value sends no body; an empty text an empty one.
  // acceptEncoding: no value asks for no encoding and leaves the body as it
  // came; an empty text offers every encoding libcurl decodes. An empty url,
  // cookie, proxy, proxyUser or proxyPassword leaves that option unset
  // (libcurl's standard proxy variables then apply).
  HttpResponse Request(const Text& url, const std::optional<Text>& bodyText,
                       const TextArray& headerLines, const Text& cookie,
                       const std::optional<Text>& acceptEncoding, const Text& proxy,
                       const Text& proxyUser, const Text& proxyPassword);
  // As Request, with the body as bytes: a null object sends none.
  HttpResponse Perform(const Text& url, const ByteBuffer& bodyBytes, const TextArray& headerLines,
                       const Text& cookie, const std::optional<Text>& acceptEncoding,
                       const Text& proxy, const Text& proxyUser, const Text& proxyPassword);

  // The session's progress handler: raises this client's progress event,
  // whose handler's result is dropped, and answers 1 (abort) only when the
  // transfer has fallen silent for kSilenceLimit.
  static int32_t OnSessionProgress(Object& target, CurlSession& sender, int32_t userData,
                                   int64_t dltotal, int64_t dlnow, int64_t ultotal,
                                   int64_t ulnow);

  // A copy shares the source's easy handle; its progress stays its own.
  void AssignMembers(const HttpClient& other) { session_.CopyFrom(other.session_); }
  int32_t IsEqual(const Object& other) const override { return &other == this; }
  void LoadFromStream(Stream& stream) override;
  void SaveToStream(Stream& stream) const override;

  ProgressEvent& progressEvent() { return progressEvent_; }
  CurlSession& session() { return session_; }
  const OwnerRef& selfCell() const { return selfCell_; }

 private:
  // libcurl's call before each request of a transfer, redirects included.
  static int OnRequestStart(void* client, char*, char*, int, int);
  // The write callback, given the response: the budget first, then the
  // session's own.
  static size_t OnBodyWrite(char* data, size_t size, size_t count, void* response);
  bool FellSilent(CurlSession& session, int64_t received, int64_t sent);

  CurlSession session_;
  ProgressEvent progressEvent_;
  OwnerRef selfCell_;

  // The transfer under way: whether its last request went over https, and
  // when a byte last moved, with the counts that tell.
  bool hopSecure_ = false;
  std::chrono::steady_clock::time_point lastMoved_;
  std::array<int64_t, 3> movedCounts_{};
};

}  // namespace bz
