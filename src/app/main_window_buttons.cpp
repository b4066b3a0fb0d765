// The sixteen buttons, their tips and the sort box.

#include "app/app_globals.h"
#include "app/main_window.h"
#include "app/page_number.h"
#include "kit/control_attributes.h"
#include "kit/folder_picker.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/tip_box.h"
#include "kit/window_box.h"

namespace bz {
namespace {

using kit::Handle;
using kit::button_attribute::kCaptionFont;
using kit::button_attribute::kSelected;
using kit::edit_attribute::kText;
using kit::tab_attribute::kPage;

constexpr int32_t kWallpaperPage = 0;
constexpr int32_t kSettingsPage = 1;
constexpr int32_t kPointerLeft = 0;
constexpr int32_t kPointerEntered = 1;

bool IsSelected(Handle button) { return kit::GetAttribute_SuperbuttonEx(button, kSelected) != 0; }
void SetSelected(Handle button, bool selected) { kit::SetAttribute_SuperbuttonEx(button, kSelected, selected ? 1 : 0); }
void InvertSelected(Handle button) { SetSelected(button, !IsSelected(button)); }

// The last selected category cannot be cleared; the second other button is
// read only when the first is clear.
void ToggleCategory(Handle clicked, Handle firstOther, Handle secondOther) {
  if (IsSelected(firstOther) || IsSelected(secondOther)) InvertSelected(clicked);
}

// The header buttons' selected states tell which page is current.
void SwitchToPage(MainWindow& window, int32_t page) {
  const bool settings = page == kSettingsPage;
  const Handle wallpaperHeader = window.超级按钮EX_壁纸.handle();
  const Handle settingsHeader = window.超级按钮EX_设置.handle();
  kit::SetAttribute_SelectthefolderEx(window.选择夹EX_1.handle(), kPage, page);
  kit::SetAttribute_SuperbuttonEx(wallpaperHeader, kCaptionFont, (settings ? tabFont : activeTabFont).bytes());
  kit::SetAttribute_SuperbuttonEx(settingsHeader, kCaptionFont, (settings ? activeTabFont : tabFont).bytes());
  SetSelected(settingsHeader, settings);
  SetSelected(wallpaperHeader, !settings);
}

// The search always gets the page box's text as the box holds it after the
// write, never the number it was given.
void SearchFromPage(MainWindow& window, int32_t page) {
  const Handle pageBox = window.编辑框EX_页数.handle();
  kit::SetAttribute_EditboxEx(pageBox, kText, PageNumberText(page));
  window.SearchPage(kit::GetAttribute_EditboxEx(pageBox, kText));
}

int32_t PageInBox(const MainWindow& window) {
  return PageNumberFromText(kit::GetAttribute_EditboxEx(window.编辑框EX_页数.handle(), kText));
}

}  // namespace

int32_t MainWindow::OnButtonClick(const kit::ControlEx& sender) {
  if (&sender == &超级按钮EX_常规) {
    ToggleCategory(超级按钮EX_常规.handle(), 超级按钮EX_真人.handle(), 超级按钮EX_动画.handle());
  } else if (&sender == &超级按钮EX_动画) {
    ToggleCategory(超级按钮EX_动画.handle(), 超级按钮EX_真人.handle(), 超级按钮EX_常规.handle());
  } else if (&sender == &超级按钮EX_真人) {
    ToggleCategory(超级按钮EX_真人.handle(), 超级按钮EX_动画.handle(), 超级按钮EX_常规.handle());
  } else if (&sender == &超级按钮EX_工作场合 || &sender == &超级按钮EX_粗略 || &sender == &超级按钮EX_非工作场合) {
    // All three may be clear: the search then asks for none of them.
    InvertSelected(static_cast<const kit::SuperbuttonEx&>(sender).handle());
  } else if (&sender == &超级按钮EX_查询) {
    SearchFromPage(*this, 1);
  } else if (&sender == &超级按钮EX_上一页) {
    if (const auto previous = PreviousPage(PageInBox(*this))) SearchFromPage(*this, *previous);
  } else if (&sender == &超级按钮EX_下一页) {
    SearchFromPage(*this, NextPage(PageInBox(*this)));
  } else if (&sender == &超级按钮EX_确定) {
    if (!IsSelected(超级按钮EX_壁纸.handle())) SwitchToPage(*this, kWallpaperPage);
    SearchFromPage(*this, 1);
  } else if (&sender == &超级按钮EX_壁纸) {
    if (!IsSelected(超级按钮EX_壁纸.handle())) SwitchToPage(*this, kWallpaperPage);
  } else if (&sender == &超级按钮EX_设置) {
    if (!IsSelected(超级按钮EX_设置.handle())) SwitchToPage(*this, kSettingsPage);
  } else if (&sender == &超级按钮EX_最小化) {
    kit::SetLocation_WindowBoxEx(Exui主窗口.handle(), kit::kMinimiseWindow);
  } else if (&sender == &超级按钮EX_关闭) {
    // Its destroy message reaches SaveSettings; then the window's loop ends.
    kit::Destroy_WindowBoxEx(Exui主窗口.handle());
  } else if (&sender == &超级按钮EX_下载全部) {
    // The count is read again after each start: the list may change while
    // the workers start.
    const Handle list = 图标列表框EX_壁纸.handle();
    for (int32_t item = 0; item < kit::GetItemCount_IcoListboxEx(list); ++item)
      StartDownloadWorker(item, setAsWallpaper);
  } else if (&sender == &超级按钮EX_浏览文件夹) {
    // The folder box holds a folder that file names follow directly.
    const Text folder = kit::PickFolder(u"保存图片位置");
    if (!folder.empty()) kit::SetAttribute_EditboxEx(编辑框EX_保存地址.handle(), kText, folder + u"/");
  }
  return 0;
}

int32_t MainWindow::OnButtonHover(kit::SuperbuttonEx& sender, int32_t, kit::Handle, int32_t, int32_t entered,
                                  int32_t, int32_t, int32_t) {
  if (&sender != &超级按钮EX_关闭 && &sender != &超级按钮EX_最小化) return 0;
  if (entered == kPointerEntered) {
    ShowTip(&sender == &超级按钮EX_关闭 ? u"关闭" : u"最小化");
  } else if (entered == kPointerLeft) {
    kit::CloseTipBoxEx();
  }
  return 0;
}

int32_t MainWindow::OnSortChanged(kit::ComboboxEx& sender, int32_t, kit::Handle, int32_t, int32_t, int32_t, int32_t,
                                  int32_t) {
  if (&sender != &组合框EX_分类) return 0;
  SearchFromPage(*this, 1);
  return 0;
}

}  // namespace bz
