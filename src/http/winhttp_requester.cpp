/*
 * Fetches one URL through the bound WinHttp functions. FetchOnce opens session, connection and
 * request in that order, sends the headers and any body, reads the answer in pieces and closes the
 * handles; an early exit closes what is open and gives an empty buffer. With a cancellation, the
 * request handle belongs to FetchCancellation, whose mutex settles whether the fetching or the
 * cancelling thread closes it. FetchGuarded stands around all this and ends the process when an
 * allocation throws.
 */
#include "http/winhttp_requester.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "http/ignoring_case.h"
#include "http/url_parts.h"
#include "http/winhttp_binding.h"

namespace bz {
namespace {

// A verb's position is the verbIndex that callers pass, so the order must stay, and the clamp in
// FetchOnce has to follow the size.
constexpr std::array<const char16_t*, 8> kVerbs = {
    u"GET", u"POST", u"HEAD", u"PUT", u"DELETE", u"OPTIONS", u"TRACE", u"CONNECT"};

constexpr char16_t kUserAgent[] =
    u"Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    u"Chrome/50.0.2661.102 Safari/537.36";
constexpr char16_t kAcceptLine[] =
    u"Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    u"application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    u"application/msword, */*";

constexpr uint32_t kReadSize = 1024;
constexpr size_t kGrowthStep = 1 << 20;

BzHttpHandle OpenSessionWithProxy(const char16_t* userAgent, uint32_t accessType,
                                  const Text& proxy, const Text& proxyBypass) {
  return WinHttpApi.Open()(userAgent, accessType, proxy.c_str(), proxyBypass.c_str(), 0);
}

int32_t SendRequestWithBody(BzHttpHandle request, const Text& headers, uint32_t headerLength,
                            const void* body, uint32_t bodyLength, uint32_t totalLength) {
  return WinHttpApi.SendRequest()(request, headers.c_str(), headerLength, body, bodyLength,
                                  totalLength, 0);
}

// The URL as the Referer line carries it. A control character would end the
// line and let the URL add header lines of its own, so it is escaped, as in
// the request line.
Text RefererUrl(const Text& url) {
  Text escaped;
  for (const char16_t c : url) {
    if (c >= 0x20 && c != 0x7F) {
      escaped += c;
      continue;
    }
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    // Only values below 0x20 and 0x7F get here, so two hex digits are enough: a line feed becomes
    // "%0A".
    escaped += {u'%', kHex[c >> 4], kHex[c & 0x0F]};
  }
  return escaped;
}

// Starts with the caller's lines and adds a default only when its name does not occur yet, so the
// caller's own line wins. The colon in each name matters: without it, "Accept" would also be found
// in "Accept-Language:".
Text HeaderBlock(const Text& workingUrl, const Text& extraHeaders, const Text& cookies) {
  Text block = extraHeaders;
  const std::array<std::pair<TextView, Text>, 4> defaults = {{
      {u"Referer:", u"Referer: " + RefererUrl(workingUrl)},
      {u"Accept:", kAcceptLine},
      {u"Accept-Language:", u"Accept-Language: zh-cn"},
      {u"Content-Type:", u"Content-Type: application/x-www-form-urlencoded"},
  }};
  for (const auto& [test, line] : defaults) {
    if (FindIgnoringCase(block, test) == Text::npos) block += u'\n' + line;
  }
  // A plain value such as "a=1" becomes the line "Cookie: a=1". The test for the header name is
  // case-sensitive.
  if (!cookies.empty()) {
    // A text that names the header itself is complete, line feed included.
    block += cookies.find(u"Cookie:") != Text::npos ? cookies : u"\nCookie: " + cookies;
  }
  return block;
}

// Collects the body until a read brings nothing. The size held never passes maxBodyBytes, so the
// subtraction in the bound test cannot wrap, and a body of exactly that size is still accepted.
ByteBuffer ReadBody(BzHttpHandle request, size_t maxBodyBytes) {
  std::array<uint8_t, kReadSize> piece{};
  ByteBuffer body;
  for (;;) {
    // Reset for each read, so a read that fails without setting it ends the loop just as the end
    // of the body does.
    uint32_t count = 0;
    WinHttpApi.ReadData()(request, piece.data(), kReadSize, &count);
    if (count == 0) break;
    // Keeps Append within piece, whatever count was reported.
    count = std::min(count, kReadSize);
    // Returning frees what was held; closing the request then breaks the
    // transfer off.
    if (count > maxBodyBytes - body.size()) return {};
    // Capacity grows to the next multiple of 1 MiB, which spares a reallocation for every small
    // piece: 1048576 bytes held and 1024 new ones reserve 2097152.
    if (count > body.capacity() - body.size())
      body.Reserve((body.size() + count + kGrowthStep - 1) / kGrowthStep * kGrowthStep);
    body.Append(piece.data(), count);
  }
  return body;
}

// Holds references, so it must not outlive the call it is built for. Both Fetch overloads fill it
// by position and FetchOnce unpacks it by position, so a member that moves has to move in all
// three places.
struct FetchArguments {
  const Text& url;
  int32_t verbIndex = 0;
  const Text& bodyText;
  const ByteBuffer& bodyBytes;
  const Text& extraHeaders;
  const Text& cookies;
  const Text& proxy;
  const Text& proxyBypass;
  const FetchLimits& limits;
};

ByteBuffer FetchOnce(const FetchArguments& arguments) {
  const auto& [url, verbIndex, bodyText, bodyBytes, extraHeaders, cookies, proxy, proxyBypass,
               limits] = arguments;
  // Calling through an unbound entry would jump to a null pointer.
  if (!WinHttpApi.IsBound()) return {};
  FetchCancellation* const cancellation = limits.cancellation;
  if (cancellation != nullptr && cancellation->cancelled()) return {};
  const Text verb = kVerbs[static_cast<size_t>(std::clamp(verbIndex, 0, 7))];
  const bool hasScheme = FindIgnoringCase(url, u"http://") != Text::npos ||
                         FindIgnoringCase(url, u"https://") != Text::npos;
  const Text workingUrl = hasScheme ? url : u"http://" + url;
  const bool secure = StartsWithIgnoringCase(workingUrl, u"https://");

  const auto close = WinHttpApi.CloseHandle();
  // For a plain URL the proxy is named for http alone, "host:8080" becoming "http=host:8080"; for
  // an https URL it is passed on as given.
  BzHttpHandle const session =
      proxy.empty()
          ? WinHttpApi.Open()(kUserAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, u"", u"", 0)
          : OpenSessionWithProxy(kUserAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                 secure ? proxy : u"http=" + proxy, proxyBypass);
  if (session == nullptr) return {};

  // A port that does not fit the connection's 16 bits would otherwise wrap
  // round to some other port.
  const int32_t port = UrlPort(workingUrl);
  // A port out of range takes the same exit as a failed connection.
  BzHttpHandle const connection =
      port < 0 || port > 0xFFFF ? nullptr
                                : WinHttpApi.Connect()(session, UrlHost(workingUrl).c_str(),
                                                       static_cast<uint16_t>(port), 0);
  if (connection == nullptr) {
    close(session);
    return {};
  }
  BzHttpHandle const request = WinHttpApi.OpenRequest()(
      connection, verb.c_str(), UrlObjectPath(workingUrl).c_str(), u"HTTP/1.1", u"", nullptr,
      secure ? WINHTTP_FLAG_SECURE : 0);
  // Adopt has already closed the request when it answers false, so only the session and the
  // connection remain. A null request never reaches it.
  if (request == nullptr || (cancellation != nullptr && !cancellation->Adopt(request))) {
    close(session);
    close(connection);
    return {};
  }

  const Text headers = HeaderBlock(workingUrl, extraHeaders, cookies);
  const auto headerLength = static_cast<uint32_t>(headers.size());
  // A GET goes out without a body, even when the caller gave one.
  if (verb == u"GET") {
    WinHttpApi.SendRequest()(request, headers.c_str(), headerLength, nullptr, 0, 0, 0);
  } else {
    const std::string body = bodyBytes.size() > 0 ? std::string(bodyBytes.AsStringView())
                                                  : Utf16ToUtf8(bodyText);
    const auto bodyLength = static_cast<uint32_t>(body.size());
    SendRequestWithBody(request, headers, headerLength, body.data(), bodyLength, bodyLength);
  }
  WinHttpApi.ReceiveResponse()(request, nullptr);
  // The smaller bound wins, so limits can only tighten the request's own.
  ByteBuffer body =
      ReadBody(request, std::min(limits.maxBodyBytes, WinHttpRequester::kMaxOneShotBodyBytes));

  close(session);
  close(connection);
  // Without a cancellation no other thread knows the handle, so it is closed directly.
  if (cancellation == nullptr) {
    close(request);
    return body;
  }
  // From here on a Cancel finds no handle to close, but it still sets the flag, and the body is
  // dropped if that happens before the test below.
  cancellation->CloseAdopted();
  // What arrived before the cancellation is no answer.
  return cancellation->cancelled() ? ByteBuffer() : std::move(body);
}

ByteBuffer FetchGuarded(const FetchArguments& arguments) {
  // The body's buffer does not go through operator new, so the program's
  // new-handler never sees it fail; the process ends here instead. The
  // system library throws nothing: its failures are results.
  try {
    return FetchOnce(arguments);
  } catch (const std::bad_alloc&) {
    // Ends the process without running destructors or exit handlers.
    std::_Exit(WinHttpRequester::kFailedAllocationExitCode);
  }
}

}  // namespace

// Sets the flag and takes the handle under one lock. A concurrent Adopt therefore either sees the
// flag or has stored its handle in time to be closed here; no request slips between the two.
void FetchCancellation::Cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  // Ends the call that the fetch's thread is making with it.
  if (request_ != nullptr) WinHttpApi.CloseHandle()(std::exchange(request_, nullptr));
}

bool FetchCancellation::cancelled() const {
  const std::lock_guard lock(mutex_);
  return cancelled_;
}

bool FetchCancellation::Adopt(BzHttpHandle request) {
  const std::lock_guard lock(mutex_);
  if (cancelled_) {
    WinHttpApi.CloseHandle()(request);
    return false;
  }
  request_ = request;
  return true;
}

void FetchCancellation::CloseAdopted() {
  const std::lock_guard lock(mutex_);
  // Null when Cancel came first, which leaves nothing to close. Clearing it also readies the
  // object for the next fetch.
  if (request_ != nullptr) WinHttpApi.CloseHandle()(std::exchange(request_, nullptr));
}

ByteBuffer WinHttpRequester::Fetch(const Text& url, int32_t verbIndex, const Text& bodyText,
                                   const ByteBuffer& bodyBytes, const Text& extraHeaders,
                                   const Text& cookies, const Text& proxy,
                                   const Text& proxyBypass) const {
  // Default limits leave kMaxOneShotBodyBytes as the bound and pass no cancellation.
  return FetchGuarded({url, verbIndex, bodyText, bodyBytes, extraHeaders, cookies, proxy,
                       proxyBypass, FetchLimits{}});
}

ByteBuffer WinHttpRequester::Fetch(const Text& url, const FetchLimits& limits) const {
  // A named object, because the arguments keep references to it throughout the fetch. As the
  // proxy, the empty text selects a direct connection.
  const Text none;
  return FetchGuarded({url, 0, none, ByteBuffer::Null(), none, none, none, none, limits});
}

}  // namespace bz
