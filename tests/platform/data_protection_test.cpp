/*
 * Tests sealing bytes for the current user with ProtectForUser and opening them with
 * UnprotectForUser. Both rely on a 32-byte key file in the bz folder under the configuration
 * folder, which the first sealing creates. The fixture points XDG_CONFIG_HOME at a temporary
 * folder, so a test can read, replace or remove that key without touching the real one. The tests
 * cover the sealed format, the key file's permissions and the refusal of altered data and
 * unsuitable key files, then several first uses at once and the choice of folder.
 */
#include "platform/data_protection.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/environment_variable.h"
#include "support/special_files.h"
#include "support/temporary_files.h"

namespace bz::platform {
namespace {

namespace fs = std::filesystem;

// The span only borrows the characters, so the text must outlive the call it is passed to.
std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A file that cannot be opened reads as an empty string, so callers that care check the size or
// existence separately.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Masks off the file type and keeps the permission bits, so results compare with values such as
// 0600. A missing file gives 0.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every test has a configuration folder of its own, whose "bz" folder does
// not exist yet.
class DataProtectionTest : public ::testing::Test {
 protected:
  fs::path KeyFolder() const { return config_.path() / "bz"; }
  fs::path KeyFile() const { return KeyFolder() / "protection.key"; }

  // Declared before configHome_, which takes its path. Destruction runs the other way, so the
  // variable is restored before the folder is removed.
  test::TemporaryFolder config_;
  test::ScopedEnvironmentVariable configHome_{"XDG_CONFIG_HOME", config_.path().string()};
};

TEST_F(DataProtectionTest, RoundTripsUnderARandomNonce) {
  std::string large(100000, '\0');
  // A repeating pattern of byte values from 0 to 250, zero bytes included: 0 at index 0, 138 at
  // index 1, 25 at index 2.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7919 % 251);
  for (const std::string& plain : {std::string(), std::string("k"), std::string("密钥 key"), large}) {
    const std::optional<ByteBuffer> sealed = ProtectForUser(BytesOf(plain));
    ASSERT_TRUE(sealed.has_value());
    // A version byte, a 12-byte nonce, cipher text as long as the plain text, and a 16-byte tag.
    // Empty input gives 29 bytes and "k" gives 30.
    EXPECT_EQ(sealed->size(), 1 + 12 + plain.size() + 16);
    EXPECT_EQ(sealed->bytes()[0], 1);
    const std::optional<ByteBuffer> opened = UnprotectForUser(sealed->bytes());
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->AsStringView(), plain);
    EXPECT_NE(ProtectForUser(BytesOf(plain)), sealed) << "the same bytes seal differently each time";
  }
}

TEST_F(DataProtectionTest, MakesAKeyOnlyTheUserCanRead) {
  ASSERT_TRUE(ProtectForUser(BytesOf("k")).has_value());
  // The first sealing made both the folder and the key, with nothing for group or others on
  // either.
  EXPECT_EQ(ModeOf(KeyFolder()), 0700u);
  EXPECT_EQ(ModeOf(KeyFile()), 0600u);
  EXPECT_EQ(fs::file_size(KeyFile()), 32u);
  const std::string key = ReadBytes(KeyFile());
  // A second sealing must reuse the key, since a new one would make everything sealed earlier
  // unreadable.
  ASSERT_TRUE(ProtectForUser(BytesOf("k")).has_value());
  EXPECT_EQ(ReadBytes(KeyFile()), key) << "the key is made once";
}

TEST_F(DataProtectionTest, OpensNothingWithoutTheKeyAndMakesNone) {
  const std::optional<ByteBuffer> sealed = ProtectForUser(BytesOf("k"));
  ASSERT_TRUE(sealed.has_value());
  fs::remove(KeyFile());
  EXPECT_FALSE(UnprotectForUser(sealed->bytes()).has_value());
  // Opening must not make a key: a fresh one could not open the data anyway.
  EXPECT_FALSE(fs::exists(KeyFile()));
}

TEST_F(DataProtectionTest, AnotherUsersKeyOpensNothing) {
  const std::optional<ByteBuffer> sealed = ProtectForUser(BytesOf("k"));
  ASSERT_TRUE(sealed.has_value());
  const test::TemporaryFolder otherConfig;
  // Overrides the fixture's variable for the rest of this test. It is declared after otherConfig,
  // so it is undone before that folder goes.
  const test::ScopedEnvironmentVariable otherUser("XDG_CONFIG_HOME", otherConfig.path().string());
  // Makes the second key first. Without it, the refusal below would show only that a key was
  // missing, not that a different key fails.
  ASSERT_TRUE(ProtectForUser(BytesOf("k")).has_value());
  EXPECT_FALSE(UnprotectForUser(sealed->bytes()).has_value());
}

TEST_F(DataProtectionTest, OpensOnlyWhatItSealed) {
  const std::optional<ByteBuffer> sealed = ProtectForUser(BytesOf("secret"));
  ASSERT_TRUE(sealed.has_value());
  const std::vector<uint8_t> whole(sealed->bytes().begin(), sealed->bytes().end());
  // No bytes at all, the last tag byte cut off, 28 bytes (one short of the smallest sealed form, 1
  // + 12 + 16), and the right length filled with a wrong version and content.
  std::vector<std::vector<uint8_t>> broken = {
      {},
      std::vector<uint8_t>(whole.begin(), whole.end() - 1),
      std::vector<uint8_t>(whole.begin(), whole.begin() + 28),
      std::vector<uint8_t>(whole.size(), 0x5A),
  };
  // One bit changed in the version, the nonce, the cipher text and the tag.
  for (const size_t at : {size_t{0}, size_t{1}, size_t{12}, size_t{13}, whole.size() - 16, whole.size() - 1}) {
    broken.push_back(whole);
    broken.back()[at] ^= 0x01;
  }
  for (const auto& bytes : broken) EXPECT_FALSE(UnprotectForUser(bytes).has_value()) << bytes.size();
  // The unchanged bytes still open, so the refusals above come from the changes and not from the
  // key or the set-up.
  EXPECT_TRUE(UnprotectForUser(whole).has_value());
}

TEST_F(DataProtectionTest, RefusesAKeyFileThatIsNotSafe) {
  const std::optional<ByteBuffer> sealed = ProtectForUser(BytesOf("k"));
  ASSERT_TRUE(sealed.has_value());
  const std::string key = ReadBytes(KeyFile());
  // The first three cases keep the right key and fail only by mode: readable by the group,
  // readable by others, writable by others. The last three have the right mode and a wrong length:
  // 31, 33 and 0 bytes.
  const struct {
    std::string contents;
    mode_t mode;
  } cases[] = {
      {key, 0640}, {key, 0604}, {key, 0602}, {key.substr(0, 31), 0600}, {key + "x", 0600}, {"", 0600},
  };
  for (const auto& c : cases) {
    std::ofstream(KeyFile(), std::ios::binary | std::ios::trunc) << c.contents;
    // Set in every round, because rewriting an existing file keeps the mode left by the round
    // before.
    fs::permissions(KeyFile(), static_cast<fs::perms>(c.mode));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(UnprotectForUser(sealed->bytes()).has_value()) << std::oct << c.mode << " " << c.contents.size();
    // Sealing must fail too, rather than put a new key in place of a file it refuses.
    EXPECT_FALSE(ProtectForUser(BytesOf("k")).has_value());
    const std::string complaints = ::testing::internal::GetCapturedStderr();
    // The message on standard error has to name the file, so that the user can find what to mend.
    EXPECT_NE(complaints.find(KeyFile().string()), std::string::npos) << complaints;
    EXPECT_EQ(ReadBytes(KeyFile()), c.contents) << "a refused key file is left as it is";
    EXPECT_EQ(ModeOf(KeyFile()), c.mode);
  }
}

// A FIFO, a device, or a link to either in the key file's place is refused
// at once: opening a FIFO would wait for a writer for ever, and a device
// such as /dev/zero reads without end. So are links to files under /proc
// that report as regular but read without end or wait for data, by their
// size, which is not the key's. Each try runs in a child process under a
// time limit, so that such a regression fails the test rather than holding
// it up.
TEST_F(DataProtectionTest, RefusesAKeyFileThatIsAFifoADeviceOrUnderProcAtOnce) {
  constexpr std::chrono::seconds kPromptly(5);
  const std::optional<ByteBuffer> sealed = ProtectForUser(BytesOf("k"));
  ASSERT_TRUE(sealed.has_value());
  // Lies beside the bz folder, not in it; each case puts its special file at the key's own path.
  const fs::path fifo = config_.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::pair<test::SpecialFile, std::string>> cases;  // and why it is refused
  for (const test::SpecialFile& special : test::SpecialFiles(fifo)) cases.emplace_back(special, "not a regular file");
  cases.emplace_back(test::EndlessProcFile(), "not 32 bytes long");
  // The system may offer no such file, and then this case is left out.
  if (const std::optional<test::SpecialFile> waiting = test::WaitingProcFile())
    cases.emplace_back(*waiting, "not 32 bytes long");
  for (const auto& [special, refusal] : cases) {
    test::MakeSpecialFile(KeyFile(), special);
    // The outcome travels back as text because an expectation failing inside the child process
    // would not be recorded in this one. No value means that the child did not finish in time.
    const std::optional<std::string> outcome = test::ResultInChild(kPromptly, [&] {
      ::testing::internal::CaptureStderr();
      const bool opened = UnprotectForUser(sealed->bytes()).has_value();
      const bool sealedAgain = ProtectForUser(BytesOf("k")).has_value();
      const std::string complaints = ::testing::internal::GetCapturedStderr();
      return std::string(opened ? "opened" : "not opened") + ", " + (sealedAgain ? "sealed" : "not sealed") + ": " +
             complaints;
    });
    ASSERT_TRUE(outcome.has_value()) << special.what << ": it waited or read on";
    EXPECT_TRUE(outcome->starts_with("not opened, not sealed: ")) << special.what << ": " << *outcome;
    // The reason is checked as well, so a case cannot pass by being refused on other grounds, such
    // as its permissions.
    EXPECT_NE(outcome->find(KeyFile().string() + ": " + refusal + "; not used"), std::string::npos) << *outcome;
    EXPECT_TRUE(test::IsSpecialFile(KeyFile(), special)) << special.what << " is left as it was";
  }
}

TEST_F(DataProtectionTest, FirstUsesAtOnceShareOneKey) {
  constexpr int kWorkers = 8;
  std::vector<std::optional<ByteBuffer>> sealed(kWorkers);
  {
    // The threads are joined at the end of this block, so the results are read only once all are
    // written. Each thread writes an element of its own in a vector that is never resized.
    std::vector<std::jthread> workers;
    for (int i = 0; i < kWorkers; ++i)
      workers.emplace_back([&sealed, i] { sealed[i] = ProtectForUser(BytesOf("k")); });
  }
  for (const auto& one : sealed) {
    ASSERT_TRUE(one.has_value());
    // Only one key is on disk by now. A thread that had sealed with a key of its own, later
    // overwritten, would fail here.
    EXPECT_TRUE(UnprotectForUser(one->bytes()).has_value());
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KeyFolder())) names.push_back(entry.path().filename().string());
  // No temporary or lock file may stay behind after the race.
  EXPECT_EQ(names, std::vector<std::string>{"protection.key"});
}

// Uses no fixture, because the fixture would set XDG_CONFIG_HOME, the variable this test needs
// unset or unusable.
TEST(DataProtectionFolder, FallsBackToTheHomeFolder) {
  const test::TemporaryFolder home;
  const test::ScopedEnvironmentVariable homeVariable("HOME", home.path().string());
  // An unset variable and a relative path must both lead to .config in the home folder. The second
  // round finds the key of the first already there, so the check that "relative" does not exist is
  // what shows the path was ignored.
  for (const std::optional<std::string>& config : {std::optional<std::string>(), std::optional<std::string>("relative")}) {
    const test::ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", config);
    ASSERT_TRUE(ProtectForUser(BytesOf("k")).has_value());
    EXPECT_EQ(fs::file_size(home.path() / ".config" / "bz" / "protection.key"), 32u);
  }
  EXPECT_FALSE(fs::exists("relative"));
  const test::ScopedEnvironmentVariable noConfig("XDG_CONFIG_HOME", std::nullopt);
  const test::ScopedEnvironmentVariable noHome("HOME", std::nullopt);
  // With neither variable set there is nowhere to keep a key, and sealing fails instead of
  // choosing some other place.
  EXPECT_FALSE(ProtectForUser(BytesOf("k")).has_value());
}

}  // namespace
}  // namespace bz::platform
