/*
 * Exercises existence checks, folder making and file saving on the real file system, with a fresh
 * temporary folder for each test. Small helpers turn paths and strings into the UTF-16 text and
 * byte spans the calls take, and list the folder afterwards, so that a stray part file is caught
 * as well as a wrong result. Umask, size limit and signal action belong to the whole process, so a
 * test that changes them puts them back before it checks what was saved, or changes them only in a
 * child process.
 */
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temporary_files.h"

namespace bz::platform {
namespace {

namespace fs = std::filesystem;

Text TextOf(const fs::path& path) { return Utf8ToUtf16(path.string()); }

// The temporary stream is flushed and closed at the end of the statement, so the bytes are there
// for the next call. A failed write goes unreported.
void WriteFile(const fs::path& path, std::string_view contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// A missing file reads as an empty string, so comparing with "" alone does not prove that the file
// exists; the list from Entries does.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted because a directory is iterated in no fixed order. Hidden names are listed too, which is
// how a leftover part file shows; what lies in subfolders is not.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A view without a copy: the text has to live until the call that takes the span returns.
std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Runs `check` as a user whom file modes bind. The tests may run as root,
// whom modes do not stop; then the check runs in a child process that has
// given up root.
bool RunBoundByModes(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  const pid_t child = fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Root is given up last, since setgroups and setgid need it. If any step fails, the check does
    // not run and the result is false, so a test cannot pass with root's rights by mistake.
    const bool passed = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 && check();
    // _exit skips destructors and exit handlers, so the child does not delete the temporary folder
    // that the parent still uses.
    _exit(passed ? 0 : 1);
  }
  int status = 0;
  // A failed fork, a child ended by a signal and a check that returned false all give false. Only
  // the exit status comes back: whatever the check changes in memory is lost with the child.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder that a user bound by modes can enter and read but not change.
struct LockedFolder {
  LockedFolder() {
    // The other user has to pass through the root folder to reach the locked one. Modes are set by
    // a call of their own because those given at creation are cut by the umask.
    fs::permissions(root.path(), fs::perms(0755));
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms(0555));
  }
  test::TemporaryFolder root;
  // Declared after root, because its initializer reads root.path() and members are initialized in
  // the order of declaration.
  fs::path locked = root.path() / "locked";
};

TEST(PathExists, FilesAndFoldersWithOrWithoutATrailingSlash) {
  const test::TemporaryFolder root;
  fs::create_directory(root.path() / "壁纸");
  WriteFile(root.path() / "pic.jpg", "x");
  const Text folder = TextOf(root.path());
  // The last path is given with its length, 8 units for "/pic.jpg", the null and 4 for "tail", 13
  // in all. Cut at the null it would name an existing file, so false shows that the whole text is
  // judged.
  const std::pair<Text, bool> cases[] = {
      {u"", false},
      {u"/", true},
      {u"//", true},
      {folder, true},
      {folder + u"/", true},
      {folder + u"//", true},
      {folder + u"/壁纸", true},
      {folder + u"/壁纸/", true},
      {folder + u"/pic.jpg", true},
      {folder + u"/pic.jpg/", true},
      {folder + u"/pic.jpg/x", false},
      {folder + u"/missing", false},
      {folder + u"/missing/", false},
      {folder + Text(u"/pic.jpg\0tail", 13), false},
  };
  for (const auto& [path, exists] : cases) EXPECT_EQ(PathExists(path), exists) << Utf16ToUtf8(path);
}

TEST(IsFile, OnlyFilesAndLinksToThemCount) {
  const test::TemporaryFolder root;
  fs::create_directory(root.path() / "壁纸");
  WriteFile(root.path() / "pic.jpg", "x");
  fs::create_symlink(root.path() / "pic.jpg", root.path() / "link.jpg");
  // The target is never made, so the link itself exists while what it leads to does not.
  fs::create_symlink(root.path() / "gone.jpg", root.path() / "dangling.jpg");
  const Text folder = TextOf(root.path());
  const std::pair<Text, bool> cases[] = {
      {u"", false},
      {u"/", false},
      {folder + u"/壁纸", false},
      {folder + u"/pic.jpg", true},
      {folder + u"/link.jpg", true},
      {folder + u"/dangling.jpg", false},
      {folder + u"/missing.jpg", false},
      {folder + Text(u"/pic.jpg\0tail", 13), false},
  };
  for (const auto& [path, isFile] : cases) EXPECT_EQ(IsFile(path), isFile) << Utf16ToUtf8(path);
}

TEST(CreateFolderTree, MakesEveryMissingFolder) {
  const test::TemporaryFolder root;
  fs::create_directory(root.path() / "there");
  WriteFile(root.path() / "pic.jpg", "x");
  const Text folder = TextOf(root.path());
  struct Case {
    Text path;
    bool created;
    fs::path folderAfterwards;  // empty: none to look for
  };
  const Case cases[] = {
      {u"", false, {}},
      {u"/", true, "/"},
      {folder + u"/there", true, root.path() / "there"},
      {folder + u"/there/", true, root.path() / "there"},
      {folder + u"/a/b/c", true, root.path() / "a/b/c"},
      {folder + u"/d/e/f/", true, root.path() / "d/e/f"},
      {folder + u"/g//h", true, root.path() / "g/h"},
      {folder + u"/壁纸/风景 2024/", true, root.path() / "壁纸/风景 2024"},
      // A file in the way counts as there; below a file nothing can be made.
      {folder + u"/pic.jpg", true, {}},
      {folder + u"/pic.jpg/sub", false, {}},
      {folder + u"/pic.jpg/sub/deeper/", false, {}},
      {folder + Text(u"/i\0j", 4), false, {}},
  };
  for (const auto& [path, created, folderAfterwards] : cases) {
    EXPECT_EQ(CreateFolderTree(path), created) << Utf16ToUtf8(path);
    if (!folderAfterwards.empty()) {
      EXPECT_TRUE(fs::is_directory(folderAfterwards)) << folderAfterwards;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(root.path() / "pic.jpg"));
  // "/i", a null and "j" are 4 units; had the path been cut at the null, the folder "i" would
  // stand here.
  EXPECT_FALSE(fs::exists(root.path() / "i"));
}

TEST(CreateFolderTree, FailsWhereTheUserMayNotWrite) {
  const LockedFolder folder;
  const fs::path below = folder.locked / "new" / "deeper";
  // The result is negated inside the lambda, since only a true check makes RunBoundByModes return
  // true.
  EXPECT_TRUE(RunBoundByModes([&] { return !CreateFolderTree(TextOf(below) + u"/"); }));
  EXPECT_TRUE(Entries(folder.locked).empty());
}

TEST(FilesMode, NewFoldersAndFilesFollowTheUmask) {
  const test::TemporaryFolder root;
  const mode_t previous = umask(027);
  const bool created = CreateFolderTree(TextOf(root.path() / "a/b"));
  const SaveOutcome saved = SaveBytesToFile(BytesOf("x"), TextOf(root.path() / "a/b/pic.jpg"));
  // Restored before the assertions, because a failing ASSERT leaves the function at once and would
  // let the mask leak into later tests.
  umask(previous);
  ASSERT_TRUE(created);
  ASSERT_EQ(saved, SaveOutcome::kSaved);
  // Umask 027 takes write from the group and everything from others: 0777 becomes 0750 for
  // folders, 0666 becomes 0640 for the file. The folder made on the way, "a", has to follow it as
  // "a/b" does.
  EXPECT_EQ(fs::status(root.path() / "a").permissions(), fs::perms(0750));
  EXPECT_EQ(fs::status(root.path() / "a/b").permissions(), fs::perms(0750));
  EXPECT_EQ(fs::status(root.path() / "a/b/pic.jpg").permissions(), fs::perms(0640));
}

TEST(SaveBytesToFile, WritesEveryByteUnderTheName) {
  const test::TemporaryFolder root;
  std::string picture;
  // The i / 7 term keeps the bytes from repeating every 256: byte 0 is 0, byte 256 is 36. Blocks
  // of 4096 bytes written in the wrong order would therefore show.
  for (int i = 0; i < 300000; ++i) picture += static_cast<char>((i * 131 + i / 7) & 0xFF);
  const std::pair<std::string, std::string> cases[] = {
      {"pic.jpg", picture},
      {"empty.jpg", ""},
      {"风景 01.jpg", "\x89PNG\r\n\x1a\n"},
  };
  for (const auto& [name, contents] : cases) {
    EXPECT_EQ(SaveBytesToFile(BytesOf(contents), TextOf(root.path() / name)), SaveOutcome::kSaved) << name;
    EXPECT_EQ(ReadFile(root.path() / name), contents) << name;
  }
  // Byte order puts the ASCII names before the Chinese one. The exact list also proves that no
  // part file stayed behind.
  EXPECT_EQ(Entries(root.path()), (std::vector<std::string>{"empty.jpg", "pic.jpg", "风景 01.jpg"}));
}

// Whatever stands under the name by the time the bytes are whole stays as
// it is: a file keeps its bytes, and a link is neither replaced nor
// followed.
TEST(SaveBytesToFile, NeverReplacesWhatStandsUnderTheName) {
  const test::TemporaryFolder root;
  WriteFile(root.path() / "old.jpg", "an older and longer file");
  // The link dangles on purpose: a check that follows links would take the name as free, and a
  // write through it would create elsewhere.jpg, which the list below would show.
  fs::create_symlink(root.path() / "elsewhere.jpg", root.path() / "link.jpg");
  for (const char* name : {"old.jpg", "link.jpg"})
    EXPECT_EQ(SaveBytesToFile(BytesOf("new"), TextOf(root.path() / name)), SaveOutcome::kNameTaken) << name;
  EXPECT_EQ(ReadFile(root.path() / "old.jpg"), "an older and longer file");
  EXPECT_TRUE(fs::is_symlink(root.path() / "link.jpg"));
  EXPECT_EQ(Entries(root.path()), (std::vector<std::string>{"link.jpg", "old.jpg"}));
}

TEST(SaveBytesToFile, RefusesPathsWithoutAFileName) {
  const test::TemporaryFolder root;
  const Text folder = TextOf(root.path());
  // Besides the two paths without a name, a missing folder fails too, as saving makes no folders,
  // and so does a null inside the name, which must not leave a file "a".
  const Text paths[] = {u"", folder + u"/", folder + u"/missing/pic.jpg", folder + Text(u"/a\0b", 4)};
  for (const Text& path : paths)
    EXPECT_EQ(SaveBytesToFile(BytesOf("x"), path), SaveOutcome::kFailed) << Utf16ToUtf8(path);
  EXPECT_TRUE(Entries(root.path()).empty());
}

TEST(SaveBytesToFile, AFolderUnderTheNameStaysAndNothingIsLeftBehind) {
  const test::TemporaryFolder root;
  fs::create_directories(root.path() / "pic.jpg" / "inside");
  // A folder in the way is reported as a taken name, not as a failure.
  EXPECT_EQ(SaveBytesToFile(BytesOf("picture"), TextOf(root.path() / "pic.jpg")), SaveOutcome::kNameTaken);
  EXPECT_TRUE(fs::is_directory(root.path() / "pic.jpg" / "inside"));
  EXPECT_EQ(Entries(root.path()), std::vector<std::string>{"pic.jpg"});
}

TEST(SaveBytesToFile, AWriteCutShortLeavesTheOldFileAndNoPart) {
  const test::TemporaryFolder root;
  WriteFile(root.path() / "pic.jpg", "old");
  // Past the file size limit a write is cut short, then refused with
  // EFBIG rather than a signal: the same road as a full disk.
  rlimit previousLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
  const auto previousAction = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = previousLimit;
  // Only the soft limit is lowered, so it can be raised again without privileges. Of the 5000
  // bytes at most 1000 fit.
  limit.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string picture(5000, 'p');
  const SaveOutcome saved = SaveBytesToFile(BytesOf(picture), TextOf(root.path() / "pic.jpg"));
  const SaveOutcome savedNew = SaveBytesToFile(BytesOf(picture), TextOf(root.path() / "new.jpg"));
  // Put back before the expectations, as the limit would also hit the test's own output when that
  // goes to a file.
  setrlimit(RLIMIT_FSIZE, &previousLimit);
  signal(SIGXFSZ, previousAction);
  // The name is taken here, yet the outcome is kFailed and not kNameTaken: the bytes never became
  // whole.
  EXPECT_EQ(saved, SaveOutcome::kFailed);
  EXPECT_EQ(savedNew, SaveOutcome::kFailed);
  EXPECT_EQ(ReadFile(root.path() / "pic.jpg"), "old");
  EXPECT_EQ(Entries(root.path()), std::vector<std::string>{"pic.jpg"});
}

// A program that ends in the middle of a save, as one does when it is closed
// while a download is under way, leaves no file behind: neither under the
// picture's name nor under a hidden part name.
TEST(SaveBytesToFile, AProcessEndingInTheMiddleOfASaveLeavesNothing) {
  const test::TemporaryFolder root;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past the file size limit the write ends the process with SIGXFSZ.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    // An ignored signal is inherited through fork, and the write would then merely fail instead of
    // ending the child.
    signal(SIGXFSZ, SIG_DFL);
    SaveBytesToFile(BytesOf(std::string(5000, 'p')), TextOf(root.path() / "pic.jpg"));
    // Reached only if the save returns; the normal exit then fails the WIFSIGNALED assertion in
    // the parent.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  // No code of the child runs after the signal, so cleaning up in a destructor would not be enough
  // to leave the folder empty.
  EXPECT_TRUE(Entries(root.path()).empty());
}

TEST(SaveBytesToFile, FailsWhereTheUserMayNotWriteAndLeavesNothing) {
  const LockedFolder folder;
  const fs::path picture = folder.locked / "pic.jpg";
  EXPECT_TRUE(RunBoundByModes([&] { 
    return SaveBytesToFile(BytesOf("picture"), TextOf(picture)) == SaveOutcome::kFailed;
  }));
  // Looked up in the parent, after the child has ended, so that it covers what the attempt left on
  // disk.
  EXPECT_TRUE(Entries(folder.locked).empty());
}

}  // namespace
}  // namespace bz::platform
