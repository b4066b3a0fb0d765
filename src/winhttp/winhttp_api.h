#pragma once
// The system HTTP library as this program sees it: eight C functions bound by
// name at start-up. On this platform they come from the project's own shared
// library (built beside the program, written over libcurl), which behaves as
// the one-shot request relies on:
//   - every function that makes a handle gives null on failure;
//   - WinHttpReadData hands out the body as it arrives, with a count of 0 at
//     its end and after any failure;
//   - the header block is lines separated by "\n" (a "\r" before it is
//     dropped, empty lines are skipped);
//   - a session connects directly (never through a proxy, whatever the
//     environment says) or through the named proxy and its bypass list;
//   - certificates and host names are verified; redirects are followed, except
//     from https to http; bodies are not decompressed;
//   - connecting may take 60 s; once connected, a request fails when no byte
//     has moved, either way, for 30 s (a slow transfer that keeps moving
//     goes on, however long it takes).
// Texts are zero-terminated UTF-16.

#include <cstdint>

#define BZ_WINHTTP_EXPORT __attribute__((visibility("default")))

extern "C" {

// A session, connection or request; closed with WinHttpCloseHandle.
using BzHttpHandle = void*;

// accessType: WINHTTP_ACCESS_TYPE_NO_PROXY or WINHTTP_ACCESS_TYPE_NAMED_PROXY
// (any other gives null); flags: 0, synchronous calls.
BZ_WINHTTP_EXPORT BzHttpHandle WinHttpOpen(const char16_t* userAgent, uint32_t accessType,
                                           const char16_t* proxy, const char16_t* proxyBypass,
                                           uint32_t flags);

// A port of 0 is the scheme's default port, chosen when the request is opened.
BZ_WINHTTP_EXPORT BzHttpHandle WinHttpConnect(BzHttpHandle session, const char16_t* serverName,
                                              uint16_t serverPort, uint32_t reserved);

// objectName: path and query; a "#" in it is sent as "%23", as part of them.
// acceptTypes: null, or a null-terminated list of media types for an
// Accept line.
BZ_WINHTTP_EXPORT BzHttpHandle WinHttpOpenRequest(BzHttpHandle connection, const char16_t* verb,
                                                  const char16_t* objectName,
                                                  const char16_t* version,
                                                  const char16_t* referrer,
                                                  const char16_t* const* acceptTypes,
                                                  uint32_t flags);

// headersLength is in characters; kHeadersZeroTerminated reads up to the
// terminating zero. The body is sent whole: totalLength must equal
// optionalLength. Returns once the server has begun to answer.
BZ_WINHTTP_EXPORT int32_t WinHttpSendRequest(BzHttpHandle request, const char16_t* headers,
                                             uint32_t headersLength, const void* optional,
                                             uint32_t optionalLength, uint32_t totalLength,
                                             uintptr_t context);

// Returns once the response's header lines have arrived.
BZ_WINHTTP_EXPORT int32_t WinHttpReceiveResponse(BzHttpHandle request, void* reserved);

BZ_WINHTTP_EXPORT int32_t WinHttpReadData(BzHttpHandle request, void* buffer,
                                          uint32_t bytesToRead, uint32_t* bytesRead);

// Closing a session or connection leaves the requests made from it usable.
// Closing a request ends at once any call that another thread is making with
// it: that call fails (a read gives a count of 0).
BZ_WINHTTP_EXPORT int32_t WinHttpCloseHandle(BzHttpHandle handle);

// No option is supported: always 0.
BZ_WINHTTP_EXPORT int32_t WinHttpSetOption(BzHttpHandle handle, uint32_t option,
                                           const void* buffer, uint32_t bufferLength);

// Test seam, called by tests only and bound by nothing: the requests started
// afterwards trust exactly the certificate authorities in the PEM file at
// `path`; null or "" gives back the system's trust store. The program never
// calls it and reads no environment variable for it.
BZ_WINHTTP_EXPORT void BzWinHttpTestSetCaFile(const char* path);

}  // extern "C"

inline constexpr uint32_t WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
inline constexpr uint32_t WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;
inline constexpr uint32_t WINHTTP_FLAG_SECURE = 0x00800000;
inline constexpr uint32_t kHeadersZeroTerminated = 0xFFFFFFFF;
