/*
 * Fills the process-wide table of function pointers by loading the named library and looking up
 * each symbol in it. BindDllFunctions walks the table in order and carries the last loaded library
 * over to the entries that name none. ReleaseDllFunctions clears the pointers before it closes the
 * libraries, because they point into them.
 */
#include "http/winhttp_binding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/program_error.h"
#include "core/text.h"

namespace bz {

// Set once, by the build, from the stand-in library's target.
const char16_t kWinHttpLibraryName[] = u"" BZ_WINHTTP_FILE_NAME;

WinHttpApiTable WinHttpApi;
LoadedLibraries loadedLibraries;

namespace {

constexpr int32_t kBindingFailed = -1;

// The path under which a library named `name` is looked for in `folder`:
// an absolute name as it is, any other appended to the folder, "." and ".."
// resolved.
std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (name.starts_with('/')) return name;
  std::string path = folder;
  if (!path.ends_with('/')) path += '/';
  // The path is resolved as text alone, without touching the disk: "/opt/app/" with "../lib/x.so"
  // gives "/opt/lib/x.so".
  return std::filesystem::path(path + name).lexically_normal().string();
}

// RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL keeps
// the library's symbols from serving libraries loaded later.
void* Load(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

// Makes up to three tries and stops at the first success: the name in the folder, then only its
// last part in the folder if it holds a slash, then the name as given. Without a folder the first
// try is already the last one, and it is not repeated.
void* LoadLibraryNamed(const std::string& name, const std::optional<std::string>& folder) {
  const std::string first = folder ? PathInFolder(*folder, name) : name;
  void* library = Load(first);
  if (library == nullptr && folder && name.find('/') != std::string::npos)
    library = Load(PathInFolder(*folder, name.substr(name.rfind('/') + 1)));
  if (library == nullptr && first != name) library = Load(name);  // the system's search
  return library;
}

[[noreturn]] void FailToLoad(const Text& library) {
  throw ProgramError(kBindingFailed,
                     u"载入运行时所需要的外部动态链接库文件\"" + library + u"\"失败!");
}

[[noreturn]] void FailToFind(const Text& library, const char* function) {
  throw ProgramError(kBindingFailed, u"在外部动态链接库\"" + library +
                                         u"\"中未找到所需要的输出函数\"" + ToText(function) +
                                         u"\"!");
}

}  // namespace

// The order of the rows is fixed: the table's accessors pick an entry by its index and cast it to
// that function's type, so a moved row would be called with the wrong signature.
WinHttpApiTable::WinHttpApiTable()
    : entries{{
          {kWinHttpLibraryName, "WinHttpOpenRequest", nullptr},
          {u"", "WinHttpReceiveResponse", nullptr},
          {u"", "WinHttpSetOption", nullptr},
          {u"", "WinHttpCloseHandle", nullptr},
          {u"", "WinHttpReadData", nullptr},
          {u"", "WinHttpSendRequest", nullptr},
          {u"", "WinHttpConnect", nullptr},
          {u"", "WinHttpOpen", nullptr},
          {nullptr, nullptr, nullptr},
      }} {}

bool WinHttpApiTable::IsBound() const {
  return std::all_of(entries.begin(), entries.end(), [](const WinHttpApiEntry& entry) {
    return entry.libraryName == nullptr || entry.entryPoint != nullptr;
  });
}

void WinHttpApiTable::Clear() {
  for (WinHttpApiEntry& entry : entries) entry.entryPoint = nullptr;
}

void LoadedLibraries::Release() {
  for (void* handle : handles_) dlclose(handle);
  // Emptying the list lets the destructor call Release again without closing a handle twice.
  handles_.clear();
}

std::optional<std::string> ProgramFolder() {
  std::error_code error;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  const size_t slash = program.rfind('/');
  if (error || slash == std::string::npos) return std::nullopt;
  return program.substr(0, slash + 1);
}

int32_t BindDllFunctions(LoadedLibraries& libraries) {
  return BindDllFunctions(libraries, ProgramFolder());
}

int32_t BindDllFunctions(LoadedLibraries& libraries,
                         const std::optional<std::string>& programFolder) {
  // Kept across entries, so that a function missing from an entry with an empty name is still
  // reported with its library.
  Text libraryName;
  void* library = nullptr;
  for (WinHttpApiEntry& entry : WinHttpApi.entries) {
    if (entry.libraryName == nullptr) break;
    if (*entry.libraryName != u'\0') {
      libraryName = entry.libraryName;
      library = LoadLibraryNamed(Utf16ToUtf8(libraryName), programFolder);
      if (library == nullptr) FailToLoad(libraryName);
      // Recorded before the symbol lookup, so the library is still released when a missing
      // function throws.
      libraries.Add(library);
    }
    dlerror();
    entry.entryPoint = dlsym(library, entry.functionName);
    if (entry.entryPoint == nullptr) FailToFind(libraryName, entry.functionName);
  }
  return 1;
}

void ReleaseDllFunctions(LoadedLibraries& libraries) {
  WinHttpApi.Clear();
  libraries.Release();
}

}  // namespace bz
