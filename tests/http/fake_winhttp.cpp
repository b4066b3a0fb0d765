// A library that exports the system HTTP library's function names and does
// nothing: the binding tests place it in a program folder to see which
// library gets bound. Built once with and once without WinHttpSetOption.

#include "winhttp/winhttp_api.h"

extern "C" {

BzHttpHandle WinHttpOpen(const char16_t*, uint32_t, const char16_t*, const char16_t*, uint32_t) {
  return nullptr;
}
BzHttpHandle WinHttpConnect(BzHttpHandle, const char16_t*, uint16_t, uint32_t) { return nullptr; }
BzHttpHandle WinHttpOpenRequest(BzHttpHandle, const char16_t*, const char16_t*, const char16_t*,
                                const char16_t*, const char16_t* const*, uint32_t) {
  return nullptr;
}
int32_t WinHttpSendRequest(BzHttpHandle, const char16_t*, uint32_t, const void*, uint32_t,
                           uint32_t, uintptr_t) {
  return 0;
}
int32_t WinHttpReceiveResponse(BzHttpHandle, void*) { return 0; }
int32_t WinHttpReadData(BzHttpHandle, void*, uint32_t, uint32_t*) { return 0; }
int32_t WinHttpCloseHandle(BzHttpHandle) { return 0; }
#ifdef BZ_FAKE_WITH_SET_OPTION
int32_t WinHttpSetOption(BzHttpHandle, uint32_t, const void*, uint32_t) { return 0; }
#endif

}  // extern "C"
