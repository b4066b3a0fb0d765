// The window's set-up from bz.ini and its saving when the window goes.

#include <QComboBox>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/api_key_at_rest.h"
#include "app/app_globals.h"
#include "kit/control_attributes.h"
#include "kit/format/font_descriptor.h"
#include "kit/format/layout_schema.h"
#include "kit/lookup.h"
#include "kit/program_resources.h"
#include "kit/window_box.h"
#include "service_window.h"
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

}  // namespace
}  // namespace bz
