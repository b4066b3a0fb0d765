#include "http/http_client.h"

#include <curl/curl.h>
#include <strings.h>

#include "http/header_scan.h"

namespace bz {
namespace {

constexpr long kReceiveBufferBytes = 100 * 1024;

// libcurl copies string options, so the converted text only has to live for
// the call. An empty text leaves the option unset.
void SetTextOption(CURL* handle, CURLoption option, const Text& text) {
  if (text.empty())
    curl_easy_setopt(handle, option, nullptr);
  else
    curl_easy_setopt(handle, option, Utf16ToUtf8(text).c_str());
}

}  // namespace

HttpClient::HttpClient() : selfCell_(OwnerCell::Create(this)) {
  if (CURL* const handle = session_.Handle()) curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  session_.progressEvent().Store(&HttpClient::OnSessionProgress, selfCell_, 0);
}

HttpClient::~HttpClient() {
  selfCell_->ClearTarget();
  selfCell_.reset();
}

HttpResponse HttpClient::Request(const Text& url, const std::optional<Text>& bodyText,
                                 const TextArray& headerLines, const Text& cookie,
                                 const std::optional<Text>& acceptEncoding, const Text& proxy,
                                 const Text& proxyUser, const Text& proxyPassword) {
  const ByteBuffer body =
      bodyText.has_value() ? ByteBuffer(Utf16ToUtf8(*bodyText)) : ByteBuffer::Null();
  return Perform(url, body, headerLines, cookie, acceptEncoding, proxy, proxyUser, proxyPassword);
}

HttpResponse HttpClient::Perform(const Text& url, const ByteBuffer& bodyBytes,
                                 const TextArray& headerLines, const Text& cookie,
                                 const std::optional<Text>& acceptEncoding, const Text& proxy,
                                 const Text& proxyUser, const Text& proxyPassword) {
  HttpResponse response;
  CURL* const handle = session_.Handle();
  if (handle == nullptr) {
    response.transferResult = CURLE_FAILED_INIT;
    return response;
  }

  curl_easy_setopt(handle, CURLOPT_URL, Utf16ToUtf8(url).c_str());
  curl_easy_setopt(handle, CURLOPT_TCP_FASTOPEN, 1L);
  session_.SetMethod(u"GET");
  session_.SetHeaders(headerLines);
  SetTextOption(handle, CURLOPT_COOKIE, cookie);
  if (bodyBytes.IsNull()) {
    // Post data an earlier request gave the handle stays on it.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
  } else if (!bodyBytes.empty()) {
    session_.SetPostData(bodyBytes, 1);
  } else {
    session_.SetPostData(ByteBuffer::Null(), 0);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
  }
  curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
  if (acceptEncoding.has_value())
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, Utf16ToUtf8(*acceptEncoding).c_str());
  else
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, nullptr);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Nothing but the web: no file:// of this machine, no ftp:// with its
  // anonymous log-in, whether asked for or redirected to.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &HttpClient::OnRequestStart);
  curl_easy_setopt(handle, CURLOPT_PREREQDATA, this);
  SetTextOption(handle, CURLOPT_PROXY, proxy);
  SetTextOption(handle, CURLOPT_PROXYUSERNAME, proxyUser);
  SetTextOption(handle, CURLOPT_PROXYPASSWORD, proxyPassword);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 0L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(kConnectTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  // The curl tool's own receive buffer: a fifth of the reads and callbacks
  // of libcurl's default 16 KiB for a large picture.
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);

  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response.headerLines);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpClient::OnBodyWrite);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
  hopSecure_ = false;
  lastMoved_ = std::chrono::steady_clock::now();
  movedCounts_ = {};
  response.transferResult = session_.Perform();
  ScanHeaderLines(response.headerLines, response.cookies, response.location);

  long redirectCount = 0;
  long responseCode = 0;
  curl_off_t totalTimeUs = 0;
  curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &redirectCount);
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
  curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &totalTimeUs);
  response.redirectCount = static_cast<int32_t>(redirectCount);
  response.responseCode = static_cast<int32_t>(responseCode);
  response.totalTimeUs = totalTimeUs;
  return response;
}

int32_t HttpClient::OnSessionProgress(Object& target, CurlSession& sender, int32_t,
                                      int64_t dltotal, int64_t dlnow, int64_t ultotal,
                                      int64_t ulnow) {
  auto& client = static_cast<HttpClient&>(target);
  client.progressEvent_.Raise(client, dltotal, dlnow, ultotal, ulnow);
  return client.FellSilent(sender, dlnow, ulnow) ? 1 : 0;
}

// Not an average speed: only the time since the last byte, either way,
// header lines included. Until the connection is made (and secured) the
// connect time-out applies instead.
bool HttpClient::FellSilent(CurlSession& session, int64_t received, int64_t sent) {
  CURL* const handle = session.Handle();
  curl_off_t connectedAfter = 0;
  long headerBytes = 0;
  curl_easy_getinfo(handle, CURLINFO_PRETRANSFER_TIME_T, &connectedAfter);
  curl_easy_getinfo(handle, CURLINFO_HEADER_SIZE, &headerBytes);
  const std::array<int64_t, 3> counts = {received, sent, headerBytes};
  const auto now = std::chrono::steady_clock::now();
  if (connectedAfter == 0 || counts != movedCounts_) {
    movedCounts_ = counts;
    lastMoved_ = now;
    return false;
  }
  return now - lastMoved_ >= kSilenceLimit;
}

// Each request of the transfer, the first and every redirect's: one that
// leaves https for http is never sent, and the transfer fails
// (CURLE_ABORTED_BY_CALLBACK).
int HttpClient::OnRequestStart(void* self, char*, char*, int, int) {
  auto& client = *static_cast<HttpClient*>(self);
  const char* url = nullptr;
  curl_easy_getinfo(client.session_.Handle(), CURLINFO_EFFECTIVE_URL, &url);
  const bool secure = url != nullptr && strncasecmp(url, "https:", 6) == 0;
  if (client.hopSecure_ && !secure) return CURL_PREREQFUNC_ABORT;
  client.hopSecure_ = secure;
  return CURL_PREREQFUNC_OK;
}

// The body's next bytes come out of the process-wide budget before the
// session's callback appends them under the transfer's own bound. A body
// that would pass either is released whole, its share with it, and the
// short count fails the transfer (CURLE_WRITE_ERROR).
size_t HttpClient::OnBodyWrite(char* data, size_t size, size_t count, void* target) {
  auto& response = *static_cast<HttpResponse*>(target);
  const size_t bytes = size * count;
  if (!response.body.IsNull() && !response.bodyShare.Take(bytes)) {
    response.body = ByteBuffer();
    response.bodyShare.Release();
    return 0;
  }
  const size_t appended = CurlSession::OnCurlWrite(data, size, count, &response.body);
  if (appended != bytes) response.bodyShare.Release();
  return appended;
}

void HttpClient::LoadFromStream(Stream& stream) {
  if (stream.ok()) session_.LoadFromStream(stream);
}

void HttpClient::SaveToStream(Stream& stream) const {
  if (stream.ok()) session_.SaveToStream(stream);
}

}  // namespace bz
