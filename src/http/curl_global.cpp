#include "http/curl_global.h"

#include <openssl/crypto.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace bz {
namespace {

// Constant-initialised and trivially destroyed, so usable at any point of
// start-up and exit.
std::mutex gLock;
int64_t gLiveHandles = 0;
bool gReady = false;
bool gTornDown = false;

struct SetupAtStart {
  SetupAtStart() { CurlGlobalSetup(); }
};
[[gnu::init_priority(101)]] const SetupAtStart gSetupAtStart;

}  // namespace

void CurlGlobalSetup() {
  // OpenSSL would otherwise clean itself up at exit on its own, from under
  // a download worker's TLS transfer that nobody waits for; the clean-up
  // below does it instead, and only when no transfer can be running.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  curl_global_init(CURL_GLOBAL_ALL);
  {
    const std::lock_guard guard(gLock);
    gReady = true;
  }
  std::atexit(CurlGlobalTeardown);
}

void CurlGlobalTeardown() {
  const std::lock_guard guard(gLock);
  gReady = false;
  gTornDown = true;
  if (gLiveHandles == 0) {
    curl_global_cleanup();
    OPENSSL_cleanup();
  }
}

bool CurlGlobalReady() {
  const std::lock_guard guard(gLock);
  return gReady;
}

CURL* NewEasyHandle() {
  {
    const std::lock_guard guard(gLock);
    if (gTornDown) return nullptr;
    ++gLiveHandles;
  }
  CURL* const handle = curl_easy_init();
  if (handle == nullptr) {
    const std::lock_guard guard(gLock);
    --gLiveHandles;
  }
  return handle;
}

void FreeEasyHandle(CURL* handle) {
  if (handle == nullptr) return;
  curl_easy_pause(handle, CURLPAUSE_ALL);
  curl_easy_cleanup(handle);
  const std::lock_guard guard(gLock);
  --gLiveHandles;
}

}  // namespace bz
