// The window's set-up from bz.ini and its saving when the window goes.

#include <QComboBox>

#include <gtest/gtest.h>

#include "app/api_key_at_rest.h"
#include "app/app_globals.h"
#include "kit/control_attributes.h"
#include "kit/format/font_descriptor.h"
#include "kit/format/layout_schema.h"
#include "kit/lookup.h"
#include "kit/program_resources.h"
#include "kit/window_box.h"
#include "service_window.h"

namespace bz {
namespace {

using testing::ServiceWindowTest;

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
