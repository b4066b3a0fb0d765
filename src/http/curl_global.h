#pragma once
// libcurl's process-wide state, which lives from static initialisation to the
// very end of the process.
//
// CurlGlobalSetup runs by itself, during static initialisation, from an object
// of this library that GCC initialises at the earliest priority a program may
// use (init_priority 101): before every global of default priority, in every
// translation unit of the program. It registers CurlGlobalTeardown with
// std::atexit at that moment. The C++ runtime runs exit handlers and static
// destructors in the reverse order of their registration, so the clean-up runs
// after the destructor of every other global of the program. Any program that
// makes a CurlSession links this in; the program's start-up calls
// CurlGlobalReady() to state the dependency.
//
// Easy handles are made and freed through NewEasyHandle / FreeEasyHandle so
// that the clean-up at exit knows whether one may still be in use: a download
// worker is not waited for when the program ends. While any easy handle lives,
// the clean-up leaves libcurl's state to the operating system instead of
// pulling it from under a running transfer; once the clean-up has begun, no new
// handle is made.

#include <curl/curl.h>

namespace bz {

// curl_global_init(CURL_GLOBAL_ALL), then registers CurlGlobalTeardown at exit.
// Run once, by this library; nothing else calls it.
void CurlGlobalSetup();
// curl_global_cleanup() and OpenSSL's clean-up, unless an easy handle still
// lives. Run once, at exit.
void CurlGlobalTeardown();
// True from the set-up until the clean-up has begun.
bool CurlGlobalReady();

// curl_easy_init(); null when it fails or once the clean-up has begun.
CURL* NewEasyHandle();
// curl_easy_pause(CURLPAUSE_ALL), then curl_easy_cleanup. Null is ignored.
void FreeEasyHandle(CURL* handle);

}  // namespace bz
