// The window's set-up when it is created, and its settings saved when it
// goes.

#include <array>

#include "app/api_key_at_rest.h"
#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "kit/control_attributes.h"
#include "kit/format/font_descriptor.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/program_resources.h"
#include "platform/program_places.h"
#include "platform/screen_size.h"
#include "platform/settings_file.h"

namespace bz {
namespace {

// The same section and key names serve OnCreate and SaveSettings, so changing one makes values
// already in a user's file unreadable.
constexpr char16_t kSection[] = u"配置";
constexpr char16_t kApiKeyKey[] = u"APIkey";
constexpr char16_t kFolderKey[] = u"保存地址";
// Read only: points the program at another service (a local one for tests).
constexpr char16_t kServiceAddressKey[] = u"服务地址";
constexpr char16_t kFontFace[] = u"微软雅黑";

constexpr int32_t kHoverOverlayResource = 501;
constexpr int32_t kDownloadButtonResource = 502;
constexpr int32_t kDownloadedBadgeResource = 503;
constexpr int32_t kWallpaperButtonResource = 504;
constexpr int32_t kProgressBarResource = 505;

constexpr uint32_t kSortEntryColour = 0xff000000;
constexpr int32_t kSortEntryHeight = 30;
// Counted from 0, so this is the third entry, 排行榜, which SortingKeyOfEntry turns into "toplist".
constexpr int32_t kTopListEntry = 2;

// SearchUrl appends a path that starts with "/", so a slash left here would be doubled. An address
// ending in "//" loses both, and a text of slashes only comes back empty, which OnCreate takes as
// no address given.
Text WithoutTrailingSlashes(Text address) {
  while (!address.empty() && address.back() == u'/') address.pop_back();
  return address;
}

ByteBuffer Font(int32_t size, int32_t style) {
  return kit::FontDescriptor{.face = kFontFace, .size = size, .style = style}.ToBytes();
}

}  // namespace

// Restores the saved settings, loads the fonts and images, then builds the list and starts the
// first search. The order matters: the item template takes the bytes of the fonts and images, and
// the service address has to be in place before a page is asked for. A call from any control but
// the main window does nothing.
int32_t MainWindow::OnCreate(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;

  const platform::ScreenSize screen = platform::PrimaryScreenSize();
  screenSizeText = Utf8ToUtf16(std::to_string(screen.width) + "x" + std::to_string(screen.height));

  const platform::ProgramPlaces places = platform::PlacesOf(programFolder);
  const std::string& settings = places.settingsFile;
  const Text& defaultFolder = places.defaultDownloadFolder;
  const kit::Handle folderBox = 编辑框EX_保存地址.handle();
  // Without a settings file the key box and the service address are left as they are, and only the
  // folder box is given a value.
  if (platform::FileExists(settings)) {
    kit::SetAttribute_EditboxEx(
        编辑框EX_APIkey.handle(), kit::edit_attribute::kText,
        ApiKeyFromStored(platform::ReadProfileString(kSection, kApiKeyKey, u"", settings)));
    kit::SetAttribute_EditboxEx(folderBox, kit::edit_attribute::kText,
                                platform::ReadProfileString(kSection, kFolderKey, defaultFolder, settings));
    const Text address = WithoutTrailingSlashes(platform::ReadProfileString(kSection, kServiceAddressKey, u"", settings));
    // A missing entry must not blank the address that serviceAddress already holds.
    if (!address.empty()) serviceAddress = address;
  } else {
    kit::SetAttribute_EditboxEx(folderBox, kit::edit_attribute::kText, defaultFolder);
  }

  itemTextFont = Font(12, kit::FontDescriptor::kRegular);
  tabFont = Font(14, kit::FontDescriptor::kRegular);
  activeTabFont = Font(20, kit::FontDescriptor::kBold);

  // InitListTemplate uses the two button images and the progress bar's; the overlay and the badge
  // are image elements, which it creates without a picture.
  hoverOverlayImage = kit::LoadResourceData(kHoverOverlayResource);
  downloadButtonImage = kit::LoadResourceData(kDownloadButtonResource);
  downloadedBadgeImage = kit::LoadResourceData(kDownloadedBadgeResource);
  wallpaperButtonImage = kit::LoadResourceData(kWallpaperButtonResource);
  progressBarImage = kit::LoadResourceData(kProgressBarResource);

  InitListTemplate();
  // The first search takes its page from whatever text the page box holds at creation.
  SearchPage(kit::GetAttribute_EditboxEx(编辑框EX_页数.handle(), kit::edit_attribute::kText));
  return 0;
}

void MainWindow::InitListTemplate() {
  const kit::Handle sort = 组合框EX_分类.handle();
  // Position alone ties a label to its sorting key in SortingKeyOfEntry: entry 1, 最新, is searched
  // as "date_added". Both lists have to change together.
  for (const char16_t* entry : {u"热门", u"最新", u"排行榜", u"随机", u"特别喜欢"})
    kit::InsertItem_DownlistEx_ComboboxEx(sort, -1, entry, kSortEntryColour, kSortEntryHeight);
  kit::SetAttribute_ComboboxEx(sort, kit::combo_attribute::kSelection, kTopListEntry);

  using T = ListItemTemplate;
  const kit::Handle list = 图标列表框EX_壁纸.handle();
  const kit::ElementCallback callback = &MainWindow::ElementEventCallback;
  kit::ControlInsertElem(list, T::kElementCount);
  // The rectangles are left, top, width and height within the item. The download button at {258,
  // 158, 28, 28} thus ends at 286 across, the same right edge as the badge, 268 + 18.
  kit::ControlSetElemAttribute_Imsge(list, T::thumbnailElement, callback, {0, 0, T::kItemWidth, T::kItemHeight});
  kit::ControlSetElemAttribute_Imsge(list, T::hoverOverlayElement, callback, {0, 0, T::kItemWidth, T::kItemHeight});
  kit::ControlSetElemAttribute_Text(list, T::resolutionTextElement, callback, {14, 172, 200, 14}, itemTextFont.bytes());
  // FillListItem puts the full-size picture's URL from resultPaths here, so an item carries its
  // own address.
  kit::ControlSetElemAttribute_Text(list, T::imageUrlElement, callback, {0, 0, 300, 14}, {});
  kit::ControlSetElemAttribute_Button(list, T::downloadButtonElement, callback, {258, 158, 28, 28},
                                      downloadButtonImage.bytes(), {});
  kit::ControlSetElemAttribute_Imsge(list, T::downloadedBadgeElement, callback, {268, 14, 18, 18});
  kit::ControlSetElemAttribute_Text(list, T::categoryTextElement, callback, {14, 158, 200, 14}, itemTextFont.bytes());
  kit::ControlSetElemAttribute_Button(list, T::wallpaperButtonElement, callback, {258, 126, 28, 28},
                                      wallpaperButtonImage.bytes(), {});
  kit::ControlSetElemAttribute_Text(list, T::purityTextElement, callback, {14, 14, 200, 14}, itemTextFont.bytes());
  kit::ControlSetElemAttribute_Progressbar(list, T::progressBarElement, callback, {20, 50, 120, 14},
                                           progressBarImage.bytes());
}

// Writes back the two boxes that OnCreate fills, the key and the folder.
int32_t MainWindow::SaveSettings(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;
  const platform::ProgramPlaces places = platform::PlacesOf(programFolder);
  // Where the user has no configuration folder an installed copy keeps no
  // settings.
  if (!platform::MakeSettingsFolder(places)) return 0;
  const std::string& settings = places.settingsFile;
  // A key that cannot be protected is not written at all: the file keeps
  // its previous value rather than the key in clear.
  const std::optional<Text> storedKey =
      ProtectApiKey(kit::GetAttribute_EditboxEx(编辑框EX_APIkey.handle(), kit::edit_attribute::kText));
  if (storedKey) platform::WriteProfileString(kSection, kApiKeyKey, *storedKey, settings);
  // Written even when the key was not, so a failed protection does not cost the user the folder
  // choice.
  platform::WriteProfileString(kSection, kFolderKey,
                               kit::GetAttribute_EditboxEx(编辑框EX_保存地址.handle(), kit::edit_attribute::kText),
                               settings);
  return 0;
}

}  // namespace bz
