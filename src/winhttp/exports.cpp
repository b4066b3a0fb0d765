// The exported functions: argument checks and handle bookkeeping around
// Transfer, which does the network work.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "winhttp/handle_table.h"
#include "winhttp/request_parts.h"
#include "winhttp/transfer.h"
#include "winhttp/winhttp_api.h"

namespace {

using namespace bz::winhttp;

constexpr int32_t kTrue = 1;
constexpr int32_t kFalse = 0;

// The callers are C: nothing may unwind out of the library. Whatever throws
// in a call (a failed allocation above all) is that call's failure.
template <class Result, class Body>
Result Guarded(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    // The exception ends here, so the caller sees the same value as for a refused argument.
    return failure;
  }
}

// A null pointer becomes the empty string, so the functions below treat an argument left out and
// an empty one alike.
std::string Narrow(const char16_t* text) {
  return text == nullptr ? std::string() : bz::Utf16ToUtf8(text);
}

// CR or LF inside a value would end its header line and start another. The cast matters where char
// is signed: a UTF-8 byte such as 0xC3 would be negative there and count as below 0x20.
bool HoldsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The media types of a null-terminated list joined for one Accept line.
std::optional<std::string> AcceptValue(const char16_t* const* types) {
  std::string value;
  // A null list and a list that holds only its terminator both give an empty string, which differs
  // from nullopt, the mark of a refused type. "text/html" and "image/png" give "text/html,
  // image/png".
  for (; types != nullptr && *types != nullptr; ++types) {
    const std::string type = Narrow(*types);
    if (HoldsControlCharacter(type)) return std::nullopt;
    if (!value.empty()) value += ", ";
    value += type;
  }
  return value;
}

}  // namespace

extern "C" {

// Builds the session completely before it enters the table, so a refused argument leaves no handle
// behind. Nothing is sent here; the user agent and proxy are only stored for the requests made
// later.
BzHttpHandle WinHttpOpen(const char16_t* userAgent, uint32_t accessType, const char16_t* proxy,
                         const char16_t* proxyBypass, uint32_t flags) {
  return Guarded<BzHttpHandle>(nullptr, [&]() -> BzHttpHandle {
    if (flags != 0) return nullptr;  // only synchronous sessions
    auto session = std::make_shared<Session>();
    session->userAgent = Narrow(userAgent);
    if (HoldsControlCharacter(session->userAgent)) return nullptr;
    // A named proxy must yield a usable setting, or the call fails rather than going on without
    // one. Any access type other than these two is refused.
    if (accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
      session->proxy = ProxySettings(Narrow(proxy), Narrow(proxyBypass));
      if (!session->proxy.HasProxy()) return nullptr;
    } else if (accessType != WINHTTP_ACCESS_TYPE_NO_PROXY) {
      return nullptr;
    }
    return HandleTable::Instance().Add(std::move(session));
  });
}

BzHttpHandle WinHttpConnect(BzHttpHandle sessionHandle, const char16_t* serverName,
                            uint16_t serverPort, uint32_t /*reserved*/) {
  return Guarded<BzHttpHandle>(nullptr, [&]() -> BzHttpHandle {
    const auto session = HandleTable::Instance().Find<Session>(sessionHandle);
    std::string host = Narrow(serverName);
    if (session == nullptr || !IsValidHostName(host)) return nullptr;
    // The session is copied into the connection. Port 0 is kept as it is, since the scheme is not
    // known until WinHttpOpenRequest sees its flags.
    return HandleTable::Instance().Add(
        std::make_shared<Connection>(Connection{*session, std::move(host), serverPort}));
  });
}

// Gathers everything the request needs into its own settings, then checks verb, version, referrer
// and accept types together before a handle is made.
BzHttpHandle WinHttpOpenRequest(BzHttpHandle connectionHandle, const char16_t* verb,
                                const char16_t* objectName, const char16_t* version,
                                const char16_t* referrer, const char16_t* const* acceptTypes,
                                uint32_t flags) {
  return Guarded<BzHttpHandle>(nullptr, [&]() -> BzHttpHandle {
    const auto connection = HandleTable::Instance().Find<Connection>(connectionHandle);
    if (connection == nullptr) return nullptr;

    RequestSettings settings;
    settings.userAgent = connection->session.userAgent;
    settings.proxy = connection->session.proxy;
    settings.secure = (flags & WINHTTP_FLAG_SECURE) != 0;
    settings.host = connection->host;
    // Port 0 becomes 443 with WINHTTP_FLAG_SECURE and 80 without it; a port such as 8080 stays as
    // given either way.
    settings.port = connection->port != 0 ? connection->port : (settings.secure ? 443 : 80);
    settings.verb = Narrow(verb);
    if (settings.verb.empty()) settings.verb = "GET";
    settings.target = RequestTarget(Narrow(objectName));
    const std::string versionText = Narrow(version);
    settings.http10 = versionText == "HTTP/1.0";
    settings.referrer = Narrow(referrer);
    const std::optional<std::string> accept = AcceptValue(acceptTypes);
    // A null or empty version passes and leaves http10 false, just as "HTTP/1.1" does.
    const bool versionOk = settings.http10 || versionText.empty() || versionText == "HTTP/1.1";
    if (!IsValidVerb(settings.verb) || !versionOk || HoldsControlCharacter(settings.referrer) ||
        !accept)
      return nullptr;
    settings.accept = *accept;
    // The transfer stays null until WinHttpSendRequest; the receive and read calls test for that.
    return HandleTable::Instance().Add(
        std::make_shared<Request>(Request{std::move(settings), nullptr}));
  });
}

// Turns the arguments into header lines and a body, creates the transfer and starts it. The whole
// body must come with this call: a totalLength that differs from optionalLength is refused, as is
// a null body with a length above 0.
int32_t WinHttpSendRequest(BzHttpHandle requestHandle, const char16_t* headers,
                           uint32_t headersLength, const void* optional, uint32_t optionalLength,
                           uint32_t totalLength, uintptr_t /*context*/) {
  return Guarded<int32_t>(kFalse, [&]() -> int32_t {
    const auto request = HandleTable::Instance().Find<Request>(requestHandle);
    if (request == nullptr || totalLength != optionalLength ||
        (optional == nullptr && optionalLength > 0))
      return kFalse;
    // Stays empty when headers is null, whatever headersLength says. With kHeadersZeroTerminated
    // the text runs to its terminator, otherwise for exactly headersLength UTF-16 units.
    bz::TextView block;
    if (headers != nullptr)
      block = headersLength == kHeadersZeroTerminated ? bz::TextView(headers)
                                                      : bz::TextView(headers, headersLength);
    std::optional<std::vector<std::string>> lines = HeaderLines(bz::Utf16ToUtf8(block));
    if (!lines) return kFalse;
    // The bytes are copied, so the transfer does not depend on the caller's buffer.
    std::string body(static_cast<const char*>(optional),
                     optional == nullptr ? 0 : optionalLength);
    // The request's stop signal goes along, so that WinHttpCloseHandle on another thread can reach
    // this transfer.
    request->transfer =
        Transfer::Create(request->settings, std::move(*lines), std::move(body), request->stop);
    return request->transfer != nullptr && request->transfer->Send() ? kTrue : kFalse;
  });
}

int32_t WinHttpReceiveResponse(BzHttpHandle requestHandle, void* /*reserved*/) {
  return Guarded<int32_t>(kFalse, [&]() -> int32_t {
    const auto request = HandleTable::Instance().Find<Request>(requestHandle);
    // Fails when no transfer exists yet, so WinHttpSendRequest has to come first.
    const bool ok = request != nullptr && request->transfer != nullptr &&
                    request->transfer->AwaitHeaders();
    return ok ? kTrue : kFalse;
  });
}

int32_t WinHttpReadData(BzHttpHandle requestHandle, void* buffer, uint32_t bytesToRead,
                        uint32_t* bytesRead) {
  return Guarded<int32_t>(kFalse, [&]() -> int32_t {
    // Checked before anything else because the count is cleared next; every later failure then
    // leaves a defined value there.
    if (bytesRead == nullptr) return kFalse;
    *bytesRead = 0;
    const auto request = HandleTable::Instance().Find<Request>(requestHandle);
    if (request == nullptr || request->transfer == nullptr ||
        (buffer == nullptr && bytesToRead > 0))
      return kFalse;
    size_t count = 0;
    // The count is handed back even when Read fails, so the caller must look at both the result
    // and bytesRead.
    const bool ok = request->transfer->Read(buffer, bytesToRead, count);
    *bytesRead = static_cast<uint32_t>(count);
    return ok ? kTrue : kFalse;
  });
}

// The stop signal has to be raised before the handle is removed, as the request can't be found
// afterwards. Session and connection handles have no signal and are just removed. An unknown
// handle, or one already closed, gives kFalse.
int32_t WinHttpCloseHandle(BzHttpHandle handle) {
  return Guarded<int32_t>(kFalse, [&] {
    // A call that another thread makes with the request ends at once; the
    // request itself goes when that call lets go of it.
    if (const auto request = HandleTable::Instance().Find<Request>(handle)) request->stop->Raise();
    return HandleTable::Instance().Remove(handle) ? kTrue : kFalse;
  });
}

// Refuses every option without looking at the arguments, so callers can't rely on any setting made
// this way.
int32_t WinHttpSetOption(BzHttpHandle /*handle*/, uint32_t /*option*/, const void* /*buffer*/,
                         uint32_t /*bufferLength*/) {
  return kFalse;
}

void BzWinHttpTestSetCaFile(const char* path) {
  // Guarded needs a result type, so the body returns a 0 that nobody reads.
  Guarded(0, [&] {
    SetTrustedAuthorityFile(path == nullptr ? std::string() : std::string(path));
    return 0;
  });
}

}  // extern "C"
