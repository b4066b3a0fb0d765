/*
 * Wraps a libcurl easy handle that several sessions may share through a counted holder. The
 * setters and Perform fetch it through Handle(), which makes a missing handle and installs the
 * callbacks, and they give up when there is none. Options stay on the handle between transfers, so
 * a setter called on one session also changes what its sharers send. During a transfer libcurl
 * calls the static callbacks, which report failure by their return value.
 */
#include "http/curl_session.h"

#include <new>
#include <string_view>

#include "http/curl_global.h"

namespace bz {

CCurlWraper::~CCurlWraper() {
  for (curl_slist*& list : lists) {
    if (list != nullptr) curl_slist_free_all(list);
    list = nullptr;
  }
  FreeEasyHandle(easyHandle);
  easyHandle = nullptr;
}

CurlSession::CurlSession() { InitCurlHandle(); }

CurlSession::~CurlSession() { curlHandle_.reset(); }

void CurlSession::InitCurlHandle() {
  curlHandle_ = std::make_shared<CCurlWraper>();
  // A failure here leaves the handle null without failing the constructor; the next call to
  // Handle() tries again.
  Handle();
}

void CurlSession::InstallCallbacks(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlSession::OnCurlWrite);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CurlSession::OnCurlHeader);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CurlSession::OnCurlProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
}

CURL* CurlSession::Handle() {
  CCurlWraper& owner = *curlHandle_;
  if (owner.easyHandle == nullptr) {
    owner.easyHandle = NewEasyHandle();
    // A handle without our write callback would hand the body to fwrite on
    // the Byte buffer that CURLOPT_WRITEDATA names.
    if (owner.easyHandle != nullptr) InstallCallbacks(owner.easyHandle);
  }
  return owner.easyHandle;
}

CURLcode CurlSession::SetMethod(const Text& method) {
  CURL* const handle = Handle();
  if (handle == nullptr) return CURLE_FAILED_INIT;
  if (method.empty()) return curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, nullptr);
  // The temporary UTF-8 string lives until the call returns, which is enough because libcurl
  // copies it.
  return curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, Utf16ToUtf8(method).c_str());
}

CURLcode CurlSession::SetHeaders(const TextArray& lines) {
  CURL* const handle = Handle();
  if (handle == nullptr) return CURLE_FAILED_INIT;
  curl_slist*& list = curlHandle_->lists[0];
  // The handle keeps pointing at the freed list until the option is set again below, so no
  // transfer may run in between.
  if (list != nullptr) curl_slist_free_all(list);
  list = nullptr;
  for (const Text& line : lines) {
    // On a failed append libcurl keeps the list as it was and answers null.
    if (curl_slist* const longer = curl_slist_append(list, Utf16ToUtf8(line).c_str()))
      list = longer;
  }
  return curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list);
}

CURLcode CurlSession::SetPostData(const ByteBuffer& body, int32_t copy) {
  CURL* const handle = Handle();
  if (handle == nullptr) return CURLE_FAILED_INIT;
  // The size must be set before the data: CURLOPT_COPYPOSTFIELDS copies as many bytes as the
  // handle's size says at that moment.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  const void* const data = body.IsNull() || body.empty() ? nullptr : body.data();
  return curl_easy_setopt(handle, copy != 0 ? CURLOPT_COPYPOSTFIELDS : CURLOPT_POSTFIELDS, data);
}

CURLcode CurlSession::Perform() {
  CURL* const handle = Handle();
  if (handle == nullptr) return CURLE_FAILED_INIT;
  // A shared handle names the session that made it, which may be gone.
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
  return curl_easy_perform(handle);
}

void CurlSession::TrustOnlyCaFileForTesting(const std::string& pemPath) {
  CURL* const handle = Handle();
  if (handle == nullptr) return;
  curl_easy_setopt(handle, CURLOPT_CAINFO, pemPath.c_str());
  curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
}

int32_t CurlSession::OnNotice(int64_t dltotal, int64_t dlnow, int64_t ultotal, int64_t ulnow) {
  return progressEvent_.Raise(*this, dltotal, dlnow, ultotal, ulnow);
}

size_t CurlSession::OnCurlWrite(char* data, size_t size, size_t count, void* buffer) {
  const size_t n = size * count;
  auto& body = *static_cast<ByteBuffer*>(buffer);
  // A null buffer discards the bytes but reports them as taken, so the transfer goes on.
  if (body.IsNull() || n == 0) return n;
  try {
    // Subtracting from the bound avoids the overflow that adding n to the size could cause. With
    // 10 bytes of room left, a chunk of 10 is appended, while one of 11 empties the body and
    // returns 0.
    if (n <= kMaxResponseBodyBytes - body.size()) {
      body.Append(data, n);
      return n;
    }
  } catch (const std::bad_alloc&) {
    // Its buffer cannot grow: it cannot be held, as a body beyond the bound.
  }
  body = ByteBuffer();
  return 0;
}

size_t CurlSession::OnCurlHeader(char* data, size_t size, size_t count, void* lines) {
  const size_t n = size * count;
  try {
    static_cast<TextArray*>(lines)->push_back(Utf8ToUtf16(std::string_view(data, n)));
    return n;
  } catch (...) {
    return 0;
  }
}

int CurlSession::OnCurlProgress(void* session, curl_off_t dltotal, curl_off_t dlnow,
                                curl_off_t ultotal, curl_off_t ulnow) {
  try {
    return static_cast<CurlSession*>(session)->OnNotice(dltotal, dlnow, ultotal, ulnow);
  } catch (...) {
    return 1;
  }
}

}  // namespace bz
