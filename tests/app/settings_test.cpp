// The window's set-up from bz.ini and its saving when the window goes.

#include <QComboBox>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/api_key_at_rest.h"
#include "app/app_globals.h"
#include "kit/control_attributes.h"
#include "kit/kernel.h"
#include "kit/format/font_descriptor.h"
#include "kit/format/layout_schema.h"
#include "kit/lookup.h"
#include "kit/program_resources.h"
#include "kit/window_box.h"
#include "http/winhttp_binding.h"
#include "platform/settings_file.h"
#include "service_window.h"
#include "support/child_process.h"
#include "support/large_files.h"
#include "support/special_files.h"

namespace bz {
namespace {

using testing::ServiceWindowTest;

// Should an open or a read of a FIFO ever wait again, this ends the wait
// rather than let the test wait for ever: once its patience is out it opens
// the FIFO at `path` again and again, which lets a waiting open go on and a
// waiting read come to the end, and it tells that it had to.
class FifoRescue {
 public:
  explicit FifoRescue(std::filesystem::path path, std::chrono::seconds patience = std::chrono::seconds(10))
      : thread_([this, path = std::move(path), patience](std::stop_token stop) {
          const auto deadline = std::chrono::steady_clock::now() + patience;
          for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
            if (std::chrono::steady_clock::now() < deadline) continue;
            // Opened for reading and writing, a FIFO never waits for the
            // other end: it is both.
            const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            struct stat status {};
            if (fd >= 0 && fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) rescued_ = true;
            if (fd >= 0) close(fd);
          }
        }) {}

  bool Rescued() const { return rescued_; }

 private:
  std::atomic<bool> rescued_{false};
  std::jthread thread_;
};

class SettingsTest : public ServiceWindowTest {
 protected:
  std::unique_ptr<MainWindow> Started() {
    auto window = MakeWindow();
    Build(*window);
    return window;
  }
  static Text KeyBox(const MainWindow& window) {
    return kit::GetAttribute_EditboxEx(window.编辑框EX_APIkey.handle(), kit::edit_attribute::kText);
  }
  static Text FolderBox(const MainWindow& window) {
    return kit::GetAttribute_EditboxEx(window.编辑框EX_保存地址.handle(), kit::edit_attribute::kText);
  }
  static void Close(MainWindow& window) { kit::Destroy_WindowBoxEx(window.Exui主窗口.handle()); }
  Text DefaultFolder() const { return Utf8ToUtf16(settingsFolder.path().string() + "/下载图片/"); }
  bool LastSearchHasKey() const { return service.SearchTargets().back().find("apikey") != std::string::npos; }
};

TEST_F(SettingsTest, WithoutTheFileOrItsKeysTheBoxesTakeTheirDefaults) {
  for (const char* contents : {static_cast<const char*>(nullptr), "[其他]\nAPIkey=x\n", "[配置]\n"}) {
    if (contents) WriteSettings(contents);
    auto window = Started();
    EXPECT_EQ(KeyBox(*window), u"") << (contents ? contents : "no file");
    EXPECT_EQ(FolderBox(*window), DefaultFolder());
    EXPECT_FALSE(LastSearchHasKey());
    window.reset();
    KitTest::TearDown();
  }
}

TEST_F(SettingsTest, AnEmptyFolderValueStaysEmptyAcrossAClose) {
  WriteSettings("[配置]\n保存地址=\n");
  auto window = Started();
  EXPECT_EQ(FolderBox(*window), u"");
  Close(*window);
  EXPECT_NE(ReadSettings().find("保存地址=\n"), std::string::npos) << ReadSettings();
}

TEST_F(SettingsTest, APlainTextKeyIsUsedThenSavedProtectedAndComesBack) {
  WriteSettings("[配置]\nAPIkey= plain-key-123 \n保存地址=/data/pictures/\n");
  auto window = Started();
  EXPECT_EQ(KeyBox(*window), u"plain-key-123");
  EXPECT_TRUE(service.SearchTargets().back().ends_with("&apikey=plain-key-123"));
  Close(*window);
  const std::string saved = ReadSettings();
  EXPECT_EQ(saved.find("plain-key-123"), std::string::npos) << saved;
  EXPECT_NE(saved.find("APIkey="), std::string::npos);
  EXPECT_NE(saved.find("保存地址=/data/pictures/"), std::string::npos);

  window.reset();
  KitTest::TearDown();
  auto again = Started();
  EXPECT_EQ(KeyBox(*again), u"plain-key-123");
  EXPECT_EQ(FolderBox(*again), u"/data/pictures/");
}

TEST_F(SettingsTest, AValueThatDoesNotUnprotectHereIsTakenAsPlainText) {
  const std::optional<Text> othersKey = ProtectApiKey(u"someone else's");
  ASSERT_TRUE(othersKey);
  const test::TemporaryFolder otherUser;
  const test::ScopedEnvironmentVariable otherConfigHome("XDG_CONFIG_HOME", otherUser.path().string());
  for (const Text& stored : {*othersKey, Text(u"%%garbage=="), Text(u"QUJD")}) {
    WriteSettings("[配置]\nAPIkey=" + Utf16ToUtf8(stored) + "\n");
    auto window = Started();
    EXPECT_EQ(KeyBox(*window), stored);
    window.reset();
    KitTest::TearDown();
  }
}

TEST_F(SettingsTest, ClosingWritesBothKeysAndKeepsEveryOtherLine) {
  const std::string others = "; 注释\n[其他]\nx = 1\n";
  WriteSettings(others + "[配置]\n服务地址=" + service.BaseUrl() + "/\n");
  auto window = MakeWindow();
  window->serviceAddress = testing::kRefusingServiceAddress;
  Build(*window);
  // The file's service address is the one searched.
  EXPECT_EQ(service.SearchTargets().size(), 1u);
  kit::SetAttribute_EditboxEx(window->编辑框EX_APIkey.handle(), kit::edit_attribute::kText, u"新的key");
  Close(*window);
  const std::string saved = ReadSettings();
  EXPECT_TRUE(saved.starts_with(others)) << saved;
  EXPECT_NE(saved.find("服务地址=" + service.BaseUrl() + "/\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("保存地址=" + Utf16ToUtf8(DefaultFolder())), std::string::npos) << saved;
  EXPECT_EQ(saved.find("新的key"), std::string::npos);
}

TEST_F(SettingsTest, AKeyThatCannotBeProtectedIsNotWrittenAtAll) {
  WriteSettings("[配置]\nAPIkey=old\n");
  // A key folder that cannot be made: its parent is a file.
  const test::TemporaryFile blocker("");
  const test::ScopedEnvironmentVariable unusableConfigHome("XDG_CONFIG_HOME", (blocker.path() / "config").string());
  auto window = Started();
  kit::SetAttribute_EditboxEx(window->编辑框EX_APIkey.handle(), kit::edit_attribute::kText, u"new-key");
  kit::SetAttribute_EditboxEx(window->编辑框EX_保存地址.handle(), kit::edit_attribute::kText, u"/p/");
  Close(*window);
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("APIkey=old\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("new-key"), std::string::npos);
  EXPECT_NE(saved.find("保存地址=/p/"), std::string::npos);
}

// A FIFO in place of bz.ini, or behind a link there, reads as no file and is
// not written: the window comes up with the defaults and closes, and the
// FIFO stays.
TEST_F(SettingsTest, AFifoInPlaceOfTheFileReadsAsNoFileAndIsLeftAsItIs) {
  const std::filesystem::path settings = SettingsPath();
  const std::filesystem::path fifo = settingsFolder.path() / "settings.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const test::SpecialFile& special : {test::SpecialFile{"a FIFO", {}}, test::SpecialFile{"a link to a FIFO", fifo}}) {
    test::MakeSpecialFile(settings, special);
    const FifoRescue rescue(settings);
    auto window = Started();
    EXPECT_EQ(KeyBox(*window), u"") << special.what;
    EXPECT_EQ(FolderBox(*window), DefaultFolder()) << special.what;
    EXPECT_FALSE(LastSearchHasKey()) << special.what;
    kit::SetAttribute_EditboxEx(window->编辑框EX_APIkey.handle(), kit::edit_attribute::kText, u"typed-key");
    Close(*window);
    EXPECT_FALSE(rescue.Rescued()) << special.what << ": the window waited on it";
    EXPECT_TRUE(test::IsSpecialFile(settings, special)) << special.what;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(settingsFolder.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bz.ini", "settings.fifo"})) << special.what;
    window.reset();
    KitTest::TearDown();
  }
}

// A FIFO in place of the protection key: the stored key cannot be opened, so
// it is shown as it is stored; at the close it cannot be protected, so the
// file keeps it as it was. Neither waits on the FIFO.
TEST_F(SettingsTest, AFifoInPlaceOfTheProtectionKeyLeavesTheStoredKeyAsItIs) {
  const std::optional<Text> stored = ProtectApiKey(u"key-123");
  ASSERT_TRUE(stored);
  const std::string storedLine = "APIkey=" + Utf16ToUtf8(*stored) + "\n";
  WriteSettings("[配置]\n" + storedLine);
  const std::filesystem::path keyFile = keyFolder.path() / "bz" / "protection.key";
  const test::SpecialFile fifo{"a FIFO", {}};
  test::MakeSpecialFile(keyFile, fifo);
  const FifoRescue rescue(keyFile);
  auto window = Started();
  EXPECT_EQ(KeyBox(*window), *stored);
  kit::SetAttribute_EditboxEx(window->编辑框EX_保存地址.handle(), kit::edit_attribute::kText, u"/p/");
  Close(*window);
  EXPECT_FALSE(rescue.Rescued()) << "the window waited on the key file";
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find(storedLine), std::string::npos) << saved;
  EXPECT_NE(saved.find("保存地址=/p/\n"), std::string::npos) << saved;
  EXPECT_TRUE(test::IsSpecialFile(keyFile, fifo));
}

// An installed copy (its HTTP library in the private folder beside the
// program's, as the install lays it out) keeps bz.ini in a folder of the
// user's configuration folder, made at the first close, and offers the
// pictures folder's "下载图片/"; nothing goes beside the program.
TEST_F(SettingsTest, AnInstalledCopyKeepsItsSettingsInTheUsersFolders) {
  const std::filesystem::path bin = settingsFolder.path() / "bin";
  std::filesystem::create_directories((bin / BZ_INSTALLED_LIBRARY).parent_path());
  std::ofstream(bin / BZ_INSTALLED_LIBRARY) << "library";
  const test::TemporaryFolder home;
  const test::ScopedEnvironmentVariable homeVariable("HOME", home.path().string());
  const std::filesystem::path settings = keyFolder.path() / "bz_wallpaper" / "bz.ini";
  const Text pictures = Utf8ToUtf16(home.path().string() + "/Pictures/下载图片/");
  const auto installed = [&] {
    auto window = MakeWindow();
    window->programFolder = bin.string() + "/";
    Build(*window);
    return window;
  };

  auto window = installed();
  EXPECT_EQ(FolderBox(*window), pictures);
  kit::SetAttribute_EditboxEx(window->编辑框EX_APIkey.handle(), kit::edit_attribute::kText, u"installed-key");
  Close(*window);
  const std::string saved = testing::FileContents(settings);
  EXPECT_NE(saved.find("保存地址=" + Utf16ToUtf8(pictures)), std::string::npos) << saved;
  EXPECT_EQ(saved.find("installed-key"), std::string::npos) << saved;
  EXPECT_FALSE(std::filesystem::exists(bin / "bz.ini"));
  EXPECT_FALSE(std::filesystem::exists(settingsFolder.path() / "bz.ini"));
  window.reset();
  KitTest::TearDown();

  auto again = installed();
  EXPECT_EQ(KeyBox(*again), u"installed-key");
  EXPECT_TRUE(LastSearchHasKey());
}

TEST_F(SettingsTest, TheSetUpMakesTheFontsImagesAndSortEntries) {
  auto window = Started();
  const std::pair<const ByteBuffer*, kit::FontDescriptor> fonts[] = {
      {&itemTextFont, {u"微软雅黑", 12, kit::FontDescriptor::kRegular}},
      {&tabFont, {u"微软雅黑", 14, kit::FontDescriptor::kRegular}},
      {&activeTabFont, {u"微软雅黑", 20, kit::FontDescriptor::kBold}}};
  for (const auto& [bytes, font] : fonts) {
    EXPECT_EQ(bytes->size(), 112u);
    EXPECT_EQ(kit::FontDescriptor::FromBytes(bytes->bytes()), font);
  }
  const std::pair<const ByteBuffer*, int32_t> images[] = {{&hoverOverlayImage, 501},    {&downloadButtonImage, 502},
                                                          {&downloadedBadgeImage, 503}, {&wallpaperButtonImage, 504},
                                                          {&progressBarImage, 505}};
  for (const auto& [bytes, number] : images) {
    const ByteBuffer resource = kit::LoadResourceData(number);
    EXPECT_FALSE(resource.empty()) << number;
    EXPECT_TRUE(std::ranges::equal(bytes->bytes(), resource.bytes())) << number;
  }
  auto* sort = dynamic_cast<QComboBox*>(kit::WidgetOf(window->组合框EX_分类.handle()));
  ASSERT_NE(sort, nullptr);
  ASSERT_EQ(sort->count(), 5);
  const char* entries[] = {"热门", "最新", "排行榜", "随机", "特别喜欢"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sort->itemText(i).toStdString(), entries[i]);
  EXPECT_EQ(kit::GetAttribute_ComboboxEx(window->组合框EX_分类.handle(), kit::combo_attribute::kSelection), 2);
}

// The window started and closed in a child process under a time limit (with
// its memory capped where it can be), so that a settings file that makes it
// wait, read on or run out of memory fails the test instead of taking it
// along. The child starts a service of its own: this process runs no other
// thread when it forks, as a lock that one held at that moment (the memory
// allocator's, say) would stay taken in the child for ever. Where earlier
// tests in the same process left threads behind, the tests are skipped.
class SettingsInChildTest : public testing::KitTest {
 protected:
  static void SetUpTestSuite() {
    KitTest::SetUpTestSuite();
    if (!WinHttpApi.IsBound()) BindDllFunctions(loadedLibraries);
  }
  void SetUp() override {
    if (std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}) > 1)
      GTEST_SKIP() << "earlier tests left threads in this process; run this test on its own, as ctest does";
  }

  // What the window showed and did.
  struct ChildRun {
    std::string keyBox;
    std::string folderBox;        // "the default folder" for that one
    size_t searches = 0;          // that reached the child's service
    bool lastSearchHasKey = false;
    uint64_t bytesRead = 0;       // by the whole child: the window's start and close
    std::string errors;           // its stderr
  };

  // `beforeClose` may type into the boxes.
  std::optional<ChildRun> StartAndCloseInChild(const std::function<void(MainWindow&)>& beforeClose = {}) {
    constexpr std::chrono::seconds kPromptly(30);
    const std::optional<std::string> told = test::ResultInChild(kPromptly, [&] {
      ::testing::internal::CaptureStderr();
      const uint64_t readBefore = test::BytesReadByThisProcess();
      const testing::LocalService service;
      auto window = std::make_unique<MainWindow>();
      window->programFolder = settingsFolder.path().string() + "/";
      window->serviceAddress = Utf8ToUtf16(service.BaseUrl());
      testing::BuildMainWindow(*window);
      // The first search has answered, so that the service saw it.
      const auto deadline = std::chrono::steady_clock::now() + kPromptly;
      while (window->IsPageLoading() && std::chrono::steady_clock::now() < deadline)
        kit::PumpEventsFor(std::chrono::milliseconds(5));
      const Text folder = kit::GetAttribute_EditboxEx(window->编辑框EX_保存地址.handle(), kit::edit_attribute::kText);
      std::string report =
          Utf16ToUtf8(kit::GetAttribute_EditboxEx(window->编辑框EX_APIkey.handle(), kit::edit_attribute::kText)) + "\n" +
          (folder == DefaultFolder() ? "the default folder" : Utf16ToUtf8(folder)) + "\n";
      if (beforeClose) beforeClose(*window);
      kit::Destroy_WindowBoxEx(window->Exui主窗口.handle());
      const std::vector<std::string> searches = service.SearchTargets();
      const bool withKey = !searches.empty() && searches.back().find("apikey") != std::string::npos;
      report += std::to_string(searches.size()) + "\n" + (withKey ? "with the key" : "without a key") + "\n" +
              std::to_string(test::BytesReadByThisProcess() - readBefore) + "\n";
      return report + ::testing::internal::GetCapturedStderr();
    });
    if (!told) return std::nullopt;
    std::istringstream lines(*told);
    ChildRun run;
    std::string searches;
    std::string withKey;
    std::string bytesRead;
    std::getline(lines, run.keyBox);
    std::getline(lines, run.folderBox);
    std::getline(lines, searches);
    std::getline(lines, withKey);
    std::getline(lines, bytesRead);
    run.searches = std::stoul(searches);
    run.lastSearchHasKey = withKey == "with the key";
    run.bytesRead = std::stoull(bytesRead);
    run.errors.assign(std::istreambuf_iterator<char>(lines), {});
    return run;
  }

  std::string SettingsPath() const { return settingsFolder.path().string() + "/bz.ini"; }
  Text DefaultFolder() const { return Utf8ToUtf16(settingsFolder.path().string() + "/下载图片/"); }
  std::vector<std::string> NamesInSettingsFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(settingsFolder.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  test::TemporaryFolder settingsFolder;
  test::TemporaryFolder keyFolder;  // the per-user protection key lives here
  test::ScopedEnvironmentVariable configHome{"XDG_CONFIG_HOME", keyFolder.path().string()};
};

// A bz.ini larger than the settings file's limit: sparse files just over it
// and of 64 GiB, and a link to /proc/self/pagemap, which reads without end.
// The window comes up with the defaults, the file's service address is not
// searched, the close writes nothing, one line on stderr says why, and the
// file stays as it was: a sparse one as sparse as it was.
TEST_F(SettingsInChildTest, AFileLargerThanTheLimitShowsTheDefaultsAndIsLeftAsItWas) {
  // Three reads at the start and two writes at the close, each stopping a
  // chunk past the limit, and what the rest of the window reads.
  constexpr uint64_t kReadAtMost = 5 * (platform::kSettingsFileSizeLimit + (64 << 10)) + (16 << 20);
  const std::string head = "[配置]\nAPIkey=stored-key\n保存地址=/stored/\n服务地址=" +
                           Utf16ToUtf8(testing::kRefusingServiceAddress) + "\n";
  struct Case {
    std::string what;
    uintmax_t sparseSize;  // 0: `link` instead
    test::SpecialFile link;
  };
  const Case cases[] = {
      {"a sparse file just over the limit", platform::kSettingsFileSizeLimit + 1, {}},
      {"a sparse file of 64 GiB", uintmax_t{64} << 30, {}},
      {test::EndlessProcFile().what, 0, test::EndlessProcFile()},
  };
  for (const Case& c : cases) {
    if (c.sparseSize > 0)
      test::MakeSparseFile(SettingsPath(), c.sparseSize, head, "\n[尾]\nz=9\n");
    else
      test::MakeSpecialFile(SettingsPath(), c.link);
    const std::optional<test::FileSummary> before = test::SummaryOf(SettingsPath());
    ASSERT_TRUE(before) << c.what;
    const std::optional<ChildRun> run = StartAndCloseInChild([](MainWindow& window) {
      kit::SetAttribute_EditboxEx(window.编辑框EX_APIkey.handle(), kit::edit_attribute::kText, u"typed-key");
      kit::SetAttribute_EditboxEx(window.编辑框EX_保存地址.handle(), kit::edit_attribute::kText, u"/typed/");
    });
    ASSERT_TRUE(run) << c.what << ": the window waited, read on or ran out of memory";
    EXPECT_EQ(run->keyBox, "") << c.what;
    EXPECT_EQ(run->folderBox, "the default folder") << c.what;
    EXPECT_EQ(run->searches, 1u) << c.what << ": the file's service address was searched";
    EXPECT_FALSE(run->lastSearchHasKey) << c.what;
    EXPECT_LE(run->bytesRead, kReadAtMost) << c.what;
    const std::string complaint = "settings file " + SettingsPath() + ": larger than 16 MiB; not used and not written\n";
    const size_t said = run->errors.find(complaint);
    EXPECT_NE(said, std::string::npos) << c.what << ": " << run->errors;
    EXPECT_EQ(run->errors.find("settings file ", said + 1), std::string::npos) << c.what << ": said more than once";
    EXPECT_EQ(test::SummaryOf(SettingsPath()), before) << c.what;
    if (c.sparseSize == 0) {
      EXPECT_TRUE(test::IsSpecialFile(SettingsPath(), c.link)) << c.what;
    }
    EXPECT_EQ(NamesInSettingsFolder(), std::vector<std::string>{"bz.ini"}) << c.what;
  }
}

// bz.ini as a link to /proc/kmsg, which reports as a regular file and, read
// as usual, waits for the kernel's next message: the start reads it as a
// file that cannot be read, and neither it nor the close waits.
TEST_F(SettingsInChildTest, AFileWhoseReadWouldWaitShowsTheDefaultsWithoutAWait) {
  const std::optional<test::SpecialFile> waiting = test::WaitingProcFile();
  if (!waiting) GTEST_SKIP() << "this process may not open /proc/kmsg";
  test::MakeSpecialFile(SettingsPath(), *waiting);
  const std::optional<ChildRun> run = StartAndCloseInChild([](MainWindow& window) {
    kit::SetAttribute_EditboxEx(window.编辑框EX_APIkey.handle(), kit::edit_attribute::kText, u"typed-key");
  });
  ASSERT_TRUE(run) << "the window waited";
  EXPECT_EQ(run->keyBox, "");
  EXPECT_EQ(run->folderBox, "the default folder");
  EXPECT_EQ(run->searches, 1u);
  EXPECT_TRUE(test::IsSpecialFile(SettingsPath(), *waiting));
  EXPECT_EQ(NamesInSettingsFolder(), std::vector<std::string>{"bz.ini"});
}

// A bz.ini of exactly the limit is read and written as any other: the
// window shows its key and folder and searches with the key, and the close
// writes the key (protected anew, as long as before) and the typed folder
// in place, every other byte kept.
TEST_F(SettingsInChildTest, AFileOfExactlyTheLimitIsReadAndWritten) {
  const std::optional<Text> storedKey = ProtectApiKey(u"key-1");
  ASSERT_TRUE(storedKey);
  const std::string keyLine = "; 注释\n[配置]\nAPIkey=" + Utf16ToUtf8(*storedKey) + "\n";
  const std::string folderLine = "保存地址=/aaaa/\n";
  const std::string tail = "[尾]\nz=9\n";
  const std::string filler(platform::kSettingsFileSizeLimit - keyLine.size() - folderLine.size() - tail.size(), '\n');
  std::ofstream(SettingsPath(), std::ios::binary) << keyLine << folderLine << filler << tail;
  ASSERT_EQ(std::filesystem::file_size(SettingsPath()), platform::kSettingsFileSizeLimit);
  const std::optional<ChildRun> run = StartAndCloseInChild([](MainWindow& window) {
    kit::SetAttribute_EditboxEx(window.编辑框EX_保存地址.handle(), kit::edit_attribute::kText, u"/bbbb/");
  });
  ASSERT_TRUE(run);
  EXPECT_EQ(run->keyBox, "key-1");
  EXPECT_EQ(run->folderBox, "/aaaa/");
  EXPECT_TRUE(run->lastSearchHasKey);
  EXPECT_EQ(run->errors.find("settings file "), std::string::npos) << run->errors;
  const std::string saved = testing::FileContents(SettingsPath());
  EXPECT_TRUE(saved.size() == platform::kSettingsFileSizeLimit && saved.starts_with("; 注释\n[配置]\nAPIkey=") &&
              saved.substr(keyLine.size()) == "保存地址=/bbbb/\n" + filler + tail)
      << "the file is not as written";
  EXPECT_EQ(ApiKeyFromStored(platform::ReadProfileString(u"配置", u"APIkey", u"", SettingsPath())), u"key-1");
}

}  // namespace
}  // namespace bz
