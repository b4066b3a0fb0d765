/*
 * Binds a table of function pointers from a shared library and checks which file is loaded, what
 * each failure reports and what releasing undoes. The table is global, while the loaded handles
 * belong to the fixture, so each test has to release before the next one starts. Temporary folders
 * with fake libraries under the expected name take the program folder's place where a test needs a
 * different or incomplete library.
 */
#include "http/winhttp_binding.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/program_error.h"
#include "http/winhttp_requester.h"
#include "support/temporary_files.h"

namespace bz {
namespace {

namespace fs = std::filesystem;

const std::string kFileName = Utf16ToUtf8(kWinHttpLibraryName);

// A program folder holding a copy of `library` under the table's name.
test::TemporaryFolder FolderWith(const char* library) {
  test::TemporaryFolder folder;
  fs::copy_file(library, folder.path() / kFileName);
  return folder;
}

void* Symbol(void* library, const char* name) { return dlsym(library, name); }

class WinHttpBinding : public ::testing::Test {
 protected:
  // Runs even when an assertion ended the test early, so no bound pointers leak into the next one.
  // Releasing again after a test has already done so must therefore work.
  void TearDown() override { ReleaseDllFunctions(libraries_); }

  // The description of the ProgramError that binding from `folder` raises.
  Text BindingFailure(const std::optional<std::string>& folder) {
    try {
      BindDllFunctions(libraries_, folder);
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.code(), -1);
      return error.description();
    }
    // Reached only when nothing was thrown. The empty text returned next then fails the caller's
    // comparison as well.
    ADD_FAILURE() << "the binding succeeded";
    return {};
  }

  LoadedLibraries libraries_;
};

TEST_F(WinHttpBinding, BindsTheLibraryBesideTheProgram) {
  const std::optional<std::string> folder = ProgramFolder();
  ASSERT_TRUE(folder);
  // The folder ends in a slash, which lets the file name be appended directly below.
  EXPECT_EQ(*folder, fs::canonical("/proc/self/exe").parent_path().string() + "/");
  ASSERT_TRUE(fs::exists(*folder + kFileName)) << "the table names the library the build makes";

  EXPECT_EQ(BindDllFunctions(libraries_), 1);
  EXPECT_TRUE(WinHttpApi.IsBound());
  ASSERT_EQ(libraries_.handles().size(), 1u);
  for (const WinHttpApiEntry& entry : WinHttpApi.entries) {
    // A row without a library name marks the end of the rows in use.
    if (entry.libraryName == nullptr) break;
    // Looks the name up independently in the same handle, which catches a pointer stored in the
    // wrong row.
    EXPECT_EQ(entry.entryPoint, Symbol(libraries_.handles()[0], entry.functionName))
        << entry.functionName;
  }

  ReleaseDllFunctions(libraries_);
  EXPECT_FALSE(WinHttpApi.IsBound());
  EXPECT_TRUE(libraries_.handles().empty());
  // With the table unbound, a request gives an empty result instead of calling through a null
  // pointer.
  EXPECT_TRUE(WinHttpRequester().Fetch(u"http://127.0.0.1:1/").empty());
}

TEST_F(WinHttpBinding, MissingLibraryStopsWithTheFirstMessageNamingIt) {
  const Text expected = u"载入运行时所需要的外部动态链接库文件\"" + Text(kWinHttpLibraryName) +
                        u"\"失败!";
  const test::TemporaryFolder emptyFolder;
  EXPECT_EQ(BindingFailure(emptyFolder.path().string()), expected);
  EXPECT_EQ(BindingFailure(std::nullopt), expected);  // the system's search alone
  EXPECT_TRUE(libraries_.handles().empty());
  EXPECT_FALSE(WinHttpApi.IsBound());
}

TEST_F(WinHttpBinding, MissingSetOptionStopsWithTheSecondMessageNamingBoth) {
  const test::TemporaryFolder folder = FolderWith(BZ_FAKE_WITHOUT_SET_OPTION);
  EXPECT_EQ(BindingFailure(folder.path().string()),
            u"在外部动态链接库\"" + Text(kWinHttpLibraryName) +
                u"\"中未找到所需要的输出函数\"WinHttpSetOption\"!");
  // The library itself did load, so its handle stays in the list after the failure and is left for
  // TearDown to release.
  EXPECT_EQ(libraries_.handles().size(), 1u);
  // The entries before it were bound, those after it stay unbound.
  EXPECT_NE(WinHttpApi.entries[0].entryPoint, nullptr);
  EXPECT_NE(WinHttpApi.entries[1].entryPoint, nullptr);
  // Binding goes row by row and stops at the first missing function, so everything from index 2 on
  // must still be null.
  for (size_t i = 2; i < WinHttpApi.entries.size(); ++i)
    EXPECT_EQ(WinHttpApi.entries[i].entryPoint, nullptr) << i;
}

TEST_F(WinHttpBinding, LibraryInTheProgramFolderIsPreferredToTheSystemsSearch) {
  // Once loaded, the real library is what a search for the bare name gives.
  void* const searched = dlopen((*ProgramFolder() + kFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(searched, nullptr);
  // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process. It
  // still adds a reference, which needs its own dlclose.
  void* const bySearch = dlopen(kFileName.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(bySearch, searched);

  const test::TemporaryFolder folder = FolderWith(BZ_FAKE_COMPLETE);
  EXPECT_EQ(BindDllFunctions(libraries_, folder.path().string()), 1);
  void* const placed =
      dlopen((folder.path() / kFileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(placed, nullptr);
  // Different handles show that the copy in the folder was loaded, although a library of the same
  // name was already there.
  EXPECT_NE(placed, searched);
  EXPECT_EQ(WinHttpApi.entries[7].entryPoint, Symbol(placed, "WinHttpOpen"));
  // Guards the check above: the two libraries must have different addresses for it to tell them
  // apart.
  EXPECT_NE(WinHttpApi.entries[7].entryPoint, Symbol(searched, "WinHttpOpen"));

  dlclose(placed);
  if (bySearch != nullptr) dlclose(bySearch);
  dlclose(searched);
}

TEST_F(WinHttpBinding, ProgramFolderIsJoinedAndResolvedInAnyForm) {
  const test::TemporaryFolder folder = FolderWith(BZ_FAKE_COMPLETE);
  const std::string path = folder.path().string();
  // The folder "sub" is not created here, so the third form works only if ".." is resolved in the
  // text of the path; the file system would reject the missing folder.
  for (const std::string& form : {path, path + "/", path + "/sub/..", path + "/./"}) {
    EXPECT_EQ(BindDllFunctions(libraries_, form), 1) << form;
    EXPECT_TRUE(WinHttpApi.IsBound()) << form;
    // Releasing in each round makes the next form start unbound, so an earlier success cannot
    // cover a failure.
    ReleaseDllFunctions(libraries_);
  }
}

}  // namespace
}  // namespace bz
