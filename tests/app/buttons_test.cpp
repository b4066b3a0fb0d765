/*
 * Drives the main window's buttons, sort box and hover tips, and checks both the controls and the
 * work asked for. Most tests call the window's handlers directly, while WatchingWindow records
 * searches and downloads in place of running them. Each test gets a freshly built window with its
 * own settings folder and known tab fonts. Within a test the steps usually share that window, so a
 * row of a table often starts from the state the row before it left.
 */
#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "kit/control_attributes.h"
#include "kit/detail/button_widget.h"
#include "kit/detail/small_widgets.h"
#include "kit/folder_picker.h"
#include "kit/format/font_descriptor.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "support/temporary_files.h"
#include "window_fixture.h"

namespace bz {
namespace {

using kit::FontDescriptor;
using kit::SuperbuttonEx;
using kit::button_attribute::kSelected;
using kit::edit_attribute::kText;
using kit::tab_attribute::kPage;

// Keeps what the handlers ask of the search and the downloads instead of
// doing it.
class WatchingWindow : public MainWindow {
 public:
  std::vector<Text> searches;
  std::vector<std::pair<int32_t, int32_t>> downloads;  // item, mode
  // Run inside each recorded start, so a test can change the list while the click handler is still
  // looping over it; empty means nothing extra happens.
  std::function<void()> whileADownloadStarts;

  void SearchPage(const Text& page) override { searches.push_back(page); }
  void StartDownloadWorker(int32_t item, int32_t mode) override {
    // Recorded before the hook runs, so a start counts whatever the hook then does to the list.
    downloads.emplace_back(item, mode);
    if (whileADownloadStarts) whileADownloadStarts();
  }
};

// A global of the program set for one test and given back afterwards.
template <class T>
class ScopedGlobal {
 public:
  // std::exchange puts the new value in place and hands back the old one in a single step, which
  // the destructor then restores.
  ScopedGlobal(T& global, T value) : global_(global), saved_(std::exchange(global, std::move(value))) {}
  ~ScopedGlobal() { global_ = std::move(saved_); }
  // A copy would restore the same global a second time, possibly over a newer value.
  ScopedGlobal(const ScopedGlobal&) = delete;
  ScopedGlobal& operator=(const ScopedGlobal&) = delete;

 private:
  T& global_;
  T saved_;
};

// The two tab fonts differ in size from the layout's header fonts (14 and 20 against 18 and 12),
// so a header that was never switched can be told from one that was.
const FontDescriptor kTabFont{u"微软雅黑", 14, FontDescriptor::kRegular};
const FontDescriptor kActiveTabFont{u"微软雅黑", 20, FontDescriptor::kBold};
// The header buttons' fonts in the layout, before any switch.
const FontDescriptor kLayoutWallpaperHeaderFont{u"微软雅黑", 18, FontDescriptor::kBold};
const FontDescriptor kLayoutSettingsHeaderFont{u"微软雅黑", 12, FontDescriptor::kRegular};

class ButtonsTest : public testing::KitTest {
 protected:
  // The order matters: the folder is set before the window is built, the recorded searches are
  // cleared after it, and the font globals are replaced last.
  void SetUp() override {
    window_.programFolder = settingsFolder_.path().string() + "/";
    testing::BuildMainWindow(window_);
    // The set-up's own first search is not what these tests watch.
    window_.searches.clear();
    // Set after the window is built: the tests see these whatever the
    // set-up wrote.
    tabFont_.emplace(tabFont, kTabFont.ToBytes());
    activeTabFont_.emplace(activeTabFont, kActiveTabFont.ToBytes());
  }

  // Calls the handler itself, with no mouse event, so it returns once the handler has finished and
  // the results can be checked at once.
  void Click(const SuperbuttonEx& button) { window_.OnButtonClick(button); }

  // The selected states as digits, "1" for selected.
  static std::string States(std::initializer_list<const SuperbuttonEx*> buttons) {
    // One digit per button in the order given: "110" means that the first two are selected and the
    // third is not. Any value other than 0 becomes "1".
    std::string states;
    for (const SuperbuttonEx* button : buttons)
      states += kit::GetAttribute_SuperbuttonEx(button->handle(), kSelected) != 0 ? '1' : '0';
    return states;
  }
  std::string Categories() const {
    return States({&window_.超级按钮EX_常规, &window_.超级按钮EX_动画, &window_.超级按钮EX_真人});
  }
  std::string Purities() const {
    return States({&window_.超级按钮EX_工作场合, &window_.超级按钮EX_粗略, &window_.超级按钮EX_非工作场合});
  }

  Text PageBox() const { return kit::GetAttribute_EditboxEx(window_.编辑框EX_页数.handle(), kText); }
  void SetPageBox(const Text& text) { kit::SetAttribute_EditboxEx(window_.编辑框EX_页数.handle(), kText, text); }
  Text FolderBox() const { return kit::GetAttribute_EditboxEx(window_.编辑框EX_保存地址.handle(), kText); }
  void SetFolderBox(const Text& text) { kit::SetAttribute_EditboxEx(window_.编辑框EX_保存地址.handle(), kText, text); }

  // Reads the font the widget really draws its caption with, not the global it came from. A
  // missing widget or one of another kind gives an empty descriptor, which matches none of the
  // expected fonts, so the comparison fails instead of crashing.
  static FontDescriptor CaptionFont(const SuperbuttonEx& button) {
    const auto* widget = dynamic_cast<const kit::detail::ButtonWidget*>(kit::WidgetOf(button.handle()));
    if (widget == nullptr) return {};
    const QFont& font = widget->look().captionFont;
    return {font.family().toStdU16String(), font.pixelSize(),
            font.bold() ? FontDescriptor::kBold : FontDescriptor::kRegular};
  }
  int32_t PageShown() const { return kit::GetAttribute_SelectthefolderEx(window_.选择夹EX_1.handle(), kPage); }

  // Optional because the globals may be replaced only once the window is built, in SetUp. Declared
  // before window_, so the window is destroyed first and the globals get their old values back
  // afterwards.
  std::optional<ScopedGlobal<ByteBuffer>> tabFont_;
  std::optional<ScopedGlobal<ByteBuffer>> activeTabFont_;
  test::TemporaryFolder settingsFolder_;
  WatchingWindow window_;
};

TEST_F(ButtonsTest, TheLastSelectedCategoryCannotBeCleared) {
  ASSERT_EQ(Categories(), "110");
  const SuperbuttonEx& general = window_.超级按钮EX_常规;
  const SuperbuttonEx& anime = window_.超级按钮EX_动画;
  const SuperbuttonEx& people = window_.超级按钮EX_真人;
  const struct {
    const SuperbuttonEx* clicked;
    // The state after the click, which is also the starting point of the next row. From "110",
    // general gives "010"; clicking anime, now the only one left, changes nothing; people gives
    // "011", and only then can anime be cleared, to "001".
    std::string categoriesAfter;  // general, anime, people
  } steps[] = {{&general, "010"}, {&anime, "010"}, {&people, "011"}, {&anime, "001"},
               {&people, "001"},  {&general, "101"}, {&anime, "111"}, {&general, "011"}};
  for (const auto& step : steps) {
    Click(*step.clicked);
    EXPECT_EQ(Categories(), step.categoriesAfter) << testing::ControlName(*step.clicked);
  }
  // Category clicks must leave the purity buttons alone and start no search by themselves.
  EXPECT_EQ(Purities(), "110");
  EXPECT_TRUE(window_.searches.empty());
}

TEST_F(ButtonsTest, PurityTogglesInvertWithoutConditionAndAllMayBeClear) {
  ASSERT_EQ(Purities(), "110");
  const SuperbuttonEx& sfw = window_.超级按钮EX_工作场合;
  const SuperbuttonEx& sketchy = window_.超级按钮EX_粗略;
  const SuperbuttonEx& nsfw = window_.超级按钮EX_非工作场合;
  const struct {
    const SuperbuttonEx* clicked;
    // The rows chain as in the category test, but here the last selected one can go: "010" becomes
    // "000" when sketchy is clicked.
    std::string puritiesAfter;  // sfw, sketchy, nsfw
  } steps[] = {{&sfw, "010"}, {&sketchy, "000"}, {&nsfw, "001"}, {&nsfw, "000"}, {&sfw, "100"}};
  for (const auto& step : steps) {
    Click(*step.clicked);
    EXPECT_EQ(Purities(), step.puritiesAfter) << testing::ControlName(*step.clicked);
  }
  // Any selected value other than 0 counts as selected and inverts to 0.
  kit::SetAttribute_SuperbuttonEx(nsfw.handle(), kSelected, 5);
  Click(nsfw);
  EXPECT_EQ(kit::GetAttribute_SuperbuttonEx(nsfw.handle(), kSelected), 0);
  EXPECT_EQ(Categories(), "110");
  EXPECT_TRUE(window_.searches.empty());
}

TEST_F(ButtonsTest, PreviousAndNextFollowTheNumberInThePageBox) {
  // The box is read as a leading number: " 7x" is 7, text without one is 0, and 99999999999 is
  // held at 2147483647. Previous acts only when the number is above 1; next adds one but stays at
  // 2147483647 rather than overflowing.
  const struct {
    Text box;
    std::optional<Text> previous;  // the page searched, none: nothing happens
    Text next;
  } cases[] = {
      {u"1", std::nullopt, u"2"},
      {u"0", std::nullopt, u"1"},
      {u"-3", std::nullopt, u"-2"},
      {u"abc", std::nullopt, u"1"},
      {u"", std::nullopt, u"1"},
      {u"2", u"1", u"3"},
      {u" 7x", u"6", u"8"},
      {u"7", u"6", u"8"},
      {u"2147483647", u"2147483646", u"2147483647"},
      {u"99999999999", u"2147483646", u"2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(u"page box \"" + c.box + u"\""));
    SetPageBox(c.box);
    window_.searches.clear();
    Click(window_.超级按钮EX_上一页);
    // When there is no previous page the box keeps its text exactly: "abc" stays "abc" and is not
    // rewritten as 0.
    EXPECT_EQ(PageBox(), c.previous.value_or(c.box));
    EXPECT_EQ(window_.searches, c.previous ? std::vector<Text>{*c.previous} : std::vector<Text>{});

    // Set again because the click on previous may have rewritten the box.
    SetPageBox(c.box);
    window_.searches.clear();
    Click(window_.超级按钮EX_下一页);
    EXPECT_EQ(PageBox(), c.next);
    EXPECT_EQ(window_.searches, std::vector<Text>{c.next});
  }
}

TEST_F(ButtonsTest, QueryOkAndASortChangeRestartAtPageOne) {
  const std::function<void()> actions[] = {
      [&] { Click(window_.超级按钮EX_查询); },
      [&] { Click(window_.超级按钮EX_确定); },
      [&] { window_.OnSortChanged(window_.组合框EX_分类, 0, window_.组合框EX_分类.handle(), 659, 1, 0, 0, 0); },
  };
  for (const auto& action : actions) {
    // Any page other than 1 would do; it shows that the action itself put the box back to 1.
    SetPageBox(u"5");
    window_.searches.clear();
    action();
    EXPECT_EQ(PageBox(), u"1");
    EXPECT_EQ(window_.searches, std::vector<Text>{u"1"});
  }
  // A selection change of another combo box is not the sort box's.
  SetPageBox(u"5");
  window_.searches.clear();
  kit::ComboboxEx otherCombo;
  // The handle is still the sort box's and only the control object differs, so the handler must
  // decide by the object.
  window_.OnSortChanged(otherCombo, 0, window_.组合框EX_分类.handle(), 659, 1, 0, 0, 0);
  EXPECT_EQ(PageBox(), u"5");
  EXPECT_TRUE(window_.searches.empty());
}

TEST_F(ButtonsTest, TabHeadersAndOkSwitchPagesWithTheirSelectedStatesAndFonts) {
  const SuperbuttonEx& wallpaperHeader = window_.超级按钮EX_壁纸;
  const SuperbuttonEx& settingsHeader = window_.超级按钮EX_设置;
  const SuperbuttonEx& ok = window_.超级按钮EX_确定;
  const struct {
    const SuperbuttonEx* clicked;
    int32_t page;
    // Exactly one header is selected in every row, "10" or "01". The fonts trade places with it:
    // going to settings gives the settings header the active font and the wallpaper header the
    // plain one, and going back swaps them.
    std::string headers;  // wallpaper header, settings header
    FontDescriptor wallpaperHeaderFont;
    FontDescriptor settingsHeaderFont;
    std::vector<Text> searches;
  } steps[] = {
      // On the wallpaper tab as the window opens: no switch, so the fonts
      // stay the layout's.
      {&wallpaperHeader, 0, "10", kLayoutWallpaperHeaderFont, kLayoutSettingsHeaderFont, {}},
      {&ok, 0, "10", kLayoutWallpaperHeaderFont, kLayoutSettingsHeaderFont, {u"1"}},
      {&settingsHeader, 1, "01", kTabFont, kActiveTabFont, {}},
      {&settingsHeader, 1, "01", kTabFont, kActiveTabFont, {}},
      {&ok, 0, "10", kActiveTabFont, kTabFont, {u"1"}},
      {&settingsHeader, 1, "01", kTabFont, kActiveTabFont, {}},
      {&wallpaperHeader, 0, "10", kActiveTabFont, kTabFont, {}},
      {&wallpaperHeader, 0, "10", kActiveTabFont, kTabFont, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::ControlName(*step.clicked));
    // Page 5 tells a search from a mere switch: OK searches and resets the box to 1, even when the
    // wallpaper tab is already shown, while a header click leaves 5 in place.
    SetPageBox(u"5");
    window_.searches.clear();
    Click(*step.clicked);
    EXPECT_EQ(PageShown(), step.page);
    EXPECT_EQ(States({&wallpaperHeader, &settingsHeader}), step.headers);
    EXPECT_EQ(CaptionFont(wallpaperHeader), step.wallpaperHeaderFont);
    EXPECT_EQ(CaptionFont(settingsHeader), step.settingsHeaderFont);
    EXPECT_EQ(window_.searches, step.searches);
    EXPECT_EQ(PageBox(), step.searches.empty() ? u"5" : u"1");
  }
  EXPECT_EQ(Categories(), "110");
  EXPECT_EQ(Purities(), "110");
}

TEST_F(ButtonsTest, WhetherATabSwitchRunsIsDecidedByTheTargetHeadersStateAlone) {
  Click(window_.超级按钮EX_设置);
  // The tab control shows the other page, but the header says its own tab
  // is current: the click changes nothing.
  kit::SetAttribute_SelectthefolderEx(window_.选择夹EX_1.handle(), kPage, 0);
  Click(window_.超级按钮EX_设置);
  // The settings header was already selected, so the page forced to 0 is not corrected.
  EXPECT_EQ(PageShown(), 0);
  Click(window_.超级按钮EX_壁纸);
  // The wallpaper header is selected now, and the page is forced to the settings tab behind its
  // back.
  kit::SetAttribute_SelectthefolderEx(window_.选择夹EX_1.handle(), kPage, 1);
  Click(window_.超级按钮EX_确定);
  // OK skips the switch for the same reason, yet still runs its search for page 1.
  EXPECT_EQ(PageShown(), 1);
  EXPECT_EQ(window_.searches, std::vector<Text>{u"1"});
}

TEST_F(ButtonsTest, DownloadAllStartsOneWorkerPerItemInTheCurrentModeWithoutTestingTheFolder) {
  const kit::Handle list = window_.图标列表框EX_壁纸.handle();
  kit::ControlInsertElem(list, ListItemTemplate::kElementCount);
  // With no folder to save to, the workers must still be started; this handler does not check the
  // box.
  SetFolderBox(u"");
  const struct {
    int32_t items;
    int32_t mode;
    std::vector<std::pair<int32_t, int32_t>> starts;
  } cases[] = {
      {0, 0, {}},
      {0, 1, {}},
      {5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {5, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + " items, mode " + std::to_string(c.mode));
    // An index of -1 removes all items, so each case starts from an empty list.
    kit::DeleteItem_IcoListboxEx(list, -1);
    for (int32_t i = 0; i < c.items; ++i) kit::InsertItem_IcoListboxEx(list, -1);
    // Lasts for one round of the loop; the old mode returns before the next case sets its own.
    const ScopedGlobal<int32_t> mode(setAsWallpaper, c.mode);
    window_.downloads.clear();
    Click(window_.超级按钮EX_下载全部);
    EXPECT_EQ(window_.downloads, c.starts);
    // The click passes the mode on to the workers without changing it.
    EXPECT_EQ(setAsWallpaper, c.mode);
  }
  EXPECT_EQ(FolderBox(), u"");
  EXPECT_TRUE(window_.searches.empty());
}

TEST_F(ButtonsTest, DownloadAllReadsTheItemCountAgainAfterEachStart) {
  const kit::Handle list = window_.图标列表框EX_壁纸.handle();
  kit::ControlInsertElem(list, ListItemTemplate::kElementCount);
  const struct {
    const char* name;
    // Both cases start with 5 items. Shrinking leaves 4, 3 and then 2 after the starts of items 0,
    // 1 and 2, so index 3 is past the end and the loop stops. Growing reaches 7, so items 5 and 6
    // are started too.
    int32_t change;  // items added (or removed) while each worker starts
    std::vector<int32_t> items;
  } cases[] = {{"shrinking", -1, {0, 1, 2}}, {"growing until 7", +1, {0, 1, 2, 3, 4, 5, 6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::DeleteItem_IcoListboxEx(list, -1);
    for (int i = 0; i < 5; ++i) kit::InsertItem_IcoListboxEx(list, -1);
    // Growth stops after two items; if every start added one, the count would stay ahead of the
    // index and the click would never return.
    int32_t added = 0;
    window_.whileADownloadStarts = [&] {
      if (c.change < 0) {
        kit::DeleteItem_IcoListboxEx(list, kit::GetItemCount_IcoListboxEx(list) - 1);
      } else if (added < 2) {
        kit::InsertItem_IcoListboxEx(list, -1);
        ++added;
      }
    };
    window_.downloads.clear();
    Click(window_.超级按钮EX_下载全部);
    std::vector<int32_t> items;
    for (const auto& start : window_.downloads) items.push_back(start.first);
    EXPECT_EQ(items, c.items);
  }
}

TEST_F(ButtonsTest, TheChosenFolderGetsOneSeparatorAndACancelledPickerChangesNothing) {
  const struct {
    Text chosen;  // empty: cancelled
    // The box after the click, carried into the next row: the last, cancelled row expects the "//"
    // left by the one before. The separator is added without looking at the end of the path, so
    // "/" becomes "//".
    Text box;
  } cases[] = {
      {u"", u"/home/me/旧/"},
      {u"/home/me/图片", u"/home/me/图片/"},
      {u"/", u"//"},
      {u"", u"//"},
  };
  std::vector<Text> titles;
  SetFolderBox(u"/home/me/旧/");
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(u"chosen \"" + c.chosen + u"\""));
    // The picker in force before is kept and put back right after the click, because this one
    // refers to the loop's own variables.
    const kit::FolderPicker replaced = kit::SetFolderPicker([&](const Text& title) {
      titles.push_back(title);
      return c.chosen;
    });
    Click(window_.超级按钮EX_浏览文件夹);
    kit::SetFolderPicker(replaced);
    EXPECT_EQ(FolderBox(), c.box);
  }
  // The picker was asked once per click, cancelled ones included, with the same title each time:
  // four in all.
  EXPECT_EQ(titles, std::vector<Text>(std::size(cases), u"保存图片位置"));
  EXPECT_TRUE(window_.searches.empty());
}

// The tip on screen (a closed one may wait for its deletion).
const kit::detail::TipWidget* VisibleTip() {
  // A tip is a top-level widget of its own, not a child of the button, so the search goes through
  // the application's windows.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QStringLiteral("tip") && top->isVisible())
      return dynamic_cast<const kit::detail::TipWidget*>(top);
  return nullptr;
}

// sendEvent delivers the event before it returns and does not take ownership, so an event on the
// stack is enough and the tip can be checked straight away.
void SendPointer(QEvent::Type type, const SuperbuttonEx& button) {
  QEvent event(type);
  QApplication::sendEvent(kit::WidgetOf(button.handle()), &event);
}

TEST_F(ButtonsTest, TheWindowButtonsShowTheirTipWhileThePointerIsOverThem) {
  const struct {
    const SuperbuttonEx* button;
    Text tip;
  } cases[] = {{&window_.超级按钮EX_关闭, u"关闭"}, {&window_.超级按钮EX_最小化, u"最小化"}};
  for (const auto& c : cases) {
    // Goes through the widget, unlike the direct handler calls in the next test, so the link from
    // pointer to handler is covered as well.
    SendPointer(QEvent::Enter, *c.button);
    const auto* tip = VisibleTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->tip().text, c.tip);
    EXPECT_EQ(tip->tip().closeAfterMs, 3000);
    // Leaving closes the tip at once, without waiting for its 3000 ms to pass.
    SendPointer(QEvent::Leave, *c.button);
    EXPECT_EQ(VisibleTip(), nullptr);
  }
}

TEST_F(ButtonsTest, OtherButtonsAndOtherHoverValuesShowOrCloseNoTip) {
  for (SuperbuttonEx* button : {&window_.超级按钮EX_查询, &window_.超级按钮EX_设置, &window_.超级按钮EX_确定}) {
    // The value 1 is the one that opens a tip on the close button below; on these buttons it must
    // open none.
    window_.OnButtonHover(*button, 0, button->handle(), kit::kHoverEvent, 1, 0, 0, 0);
    EXPECT_EQ(VisibleTip(), nullptr) << testing::ControlName(*button);
  }
  SuperbuttonEx& close = window_.超级按钮EX_关闭;
  window_.OnButtonHover(close, 0, close.handle(), kit::kHoverEvent, 2, 0, 0, 0);
  EXPECT_EQ(VisibleTip(), nullptr);
  window_.OnButtonHover(close, 0, close.handle(), kit::kHoverEvent, 1, 0, 0, 0);
  // Neither another value nor another button's leaving closes the tip.
  window_.OnButtonHover(close, 0, close.handle(), kit::kHoverEvent, -1, 0, 0, 0);
  // Value 0 with the close button's handle but the query button as the control: as with the sort
  // box, the control object decides, so the tip stays.
  window_.OnButtonHover(window_.超级按钮EX_查询, 0, close.handle(), kit::kHoverEvent, 0, 0, 0, 0);
  ASSERT_NE(VisibleTip(), nullptr);
  EXPECT_EQ(VisibleTip()->tip().text, u"关闭");
}

}  // namespace
}  // namespace bz
