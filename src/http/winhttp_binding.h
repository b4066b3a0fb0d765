#pragma once
// The system HTTP library's functions, bound by name when the program starts.
// On this platform the library is the project's own stand-in (src/winhttp),
// placed in the program's folder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "winhttp/winhttp_api.h"

namespace bz {

// The file name of the system HTTP library, as the binding table and its
// messages name it.
extern const char16_t kWinHttpLibraryName[];

struct WinHttpApiEntry {
  // nullptr ends the table; u"" stands for the library of the entry before.
  const char16_t* libraryName;
  const char* functionName;
  void* entryPoint;  // null until bound
};

class WinHttpApiTable {
 public:
  WinHttpApiTable();

  std::array<WinHttpApiEntry, 9> entries;  // eight functions and the end

  bool IsBound() const;
  // Forgets every entry point.
  void Clear();

  auto OpenRequest() const { return Bound<decltype(&::WinHttpOpenRequest)>(0); }
  auto ReceiveResponse() const { return Bound<decltype(&::WinHttpReceiveResponse)>(1); }
  auto SetOption() const { return Bound<decltype(&::WinHttpSetOption)>(2); }
  auto CloseHandle() const { return Bound<decltype(&::WinHttpCloseHandle)>(3); }
  auto ReadData() const { return Bound<decltype(&::WinHttpReadData)>(4); }
  auto SendRequest() const { return Bound<decltype(&::WinHttpSendRequest)>(5); }
  auto Connect() const { return Bound<decltype(&::WinHttpConnect)>(6); }
  auto Open() const { return Bound<decltype(&::WinHttpOpen)>(7); }

 private:
  template <class Function>
  Function Bound(size_t index) const {
    return reinterpret_cast<Function>(entries[index].entryPoint);
  }
};

// The binding table of the process. Written by BindDllFunctions during
// start-up, before any other thread exists; only read afterwards.
extern WinHttpApiTable WinHttpApi;

// The libraries that the binding loaded, in load order. Whatever is still
// listed when the list dies is released then.
class LoadedLibraries {
 public:
  LoadedLibraries() = default;
  ~LoadedLibraries() { Release(); }
  LoadedLibraries(const LoadedLibraries&) = delete;
  LoadedLibraries& operator=(const LoadedLibraries&) = delete;

  void Add(void* handle) { handles_.push_back(handle); }
  const std::vector<void*>& handles() const { return handles_; }
  // Releases every library in load order and empties the list.
  void Release();

 private:
  std::vector<void*> handles_;
};

// The libraries of the process.
extern LoadedLibraries loadedLibraries;

// The folder of the program file, ending in "/"; none when it cannot be read.
std::optional<std::string> ProgramFolder();

// Binds every entry of WinHttpApi, looking for each library in the program's
// folder first and then through the system's search, and records each library
// it loads in `libraries`. Returns 1, or throws ProgramError (code -1) naming
// the library that cannot be loaded or the function that is missing; the
// entries after a failure stay unbound.
int32_t BindDllFunctions(LoadedLibraries& libraries);
// The same, with the program folder given (none: the names are loaded
// through the system's search only).
int32_t BindDllFunctions(LoadedLibraries& libraries,
                         const std::optional<std::string>& programFolder);

// The exit step: forgets WinHttpApi's entry points, then releases the
// libraries.
void ReleaseDllFunctions(LoadedLibraries& libraries);

}  // namespace bz
