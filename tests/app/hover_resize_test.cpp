/*
 * Checks how the built main window reacts to the pointer on a list item and to a change of its own
 * size. A shared fixture builds the window with its settings in a temporary folder and its
 * searches silenced. The hover tests call the window's handlers directly and compare snapshots of
 * element state from before and after. The resize tests resize the box's widget instead, so the
 * size message travels through the kit to the handler, and then read the geometry of the control
 * widgets.
 */
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/main_window.h"
#include "kit/icon_list.h"
#include "kit/images.h"
#include "kit/program_resources.h"
#include "kit/window_box.h"
#include "support/temporary_files.h"
#include "window_fixture.h"

namespace bz {
namespace {

using Elements = ListItemTemplate;
using testing::FindControl;

// The set-up's first search goes nowhere: the list holds what a test puts
// into it.
class QuietWindow : public MainWindow {
 public:
  void SearchPage(const Text&) override {}
};

class HoverAndResizeTest : public testing::KitTest {
 protected:
  void SetUp() override {
    // The build already raises OnCreate, so the folder has to be set before it.
    window_.programFolder = settingsFolder_.path().string() + "/";
    box_ = testing::BuildMainWindow(window_);
  }

  // Declared ahead of the window and so destroyed after it: the folder still exists while the
  // window object is torn down.
  test::TemporaryFolder settingsFolder_;
  QuietWindow window_;
  kit::Handle box_ = 0;
};

// ---- Item hover ----

auto Fields(const kit::ElementState& state) {
  // Packs the compared members into one tuple, so a single EXPECT_EQ covers them all. The text
  // becomes UTF-8 to be readable in a failure message.
  return std::make_tuple(state.visible, Utf16ToUtf8(state.text), state.value, state.hasPicture, state.image);
}

// Fills the list by hand with two items, so that one can be hovered while the other shows whether
// a change spills over.
class ItemHoverTest : public HoverAndResizeTest {
 protected:
  void SetUp() override {
    HoverAndResizeTest::SetUp();
    list_ = window_.图标列表框EX_壁纸.handle();
    // The overlay picture the set-up loads from the program's resources.
    hoverOverlayImage = kit::LoadResourceData(501);
    // A fatal failure here makes gtest skip the test body, but TearDown still runs.
    ASSERT_FALSE(hoverOverlayImage.empty());
    thumbnail_ = kit::LoadImageEx(hoverOverlayImage.bytes(), 300, 200);
    kit::ControlInsertElem(list_, Elements::kElementCount);
    // Two items as the list filling leaves them, the second one downloaded.
    for (int32_t item = 0; item < 2; ++item) {
      // The calls below address the new item by the loop counter, so -1 has to place it at the
      // end.
      kit::InsertItem_IcoListboxEx(list_, -1);
      kit::ControlSetElemData_Imsge(list_, item, Elements::thumbnailElement, true, thumbnail_, 2);
      // The texts are stored hidden: hovering has to reveal them without rewriting them.
      kit::ControlSetElemData_Text(list_, item, Elements::resolutionTextElement, false, u"1920x1080", 0);
      kit::ControlSetElemData_Text(list_, item, Elements::imageUrlElement, false, u"https://w.example/full.jpg", 0);
      kit::ControlSetElemData_Text(list_, item, Elements::categoryTextElement, false, u"常规", 0);
      kit::ControlSetElemData_Text(list_, item, Elements::purityTextElement, false, u"SFW", 0);
    }
    kit::ControlSetElemData_Imsge(list_, 1, Elements::downloadedBadgeElement, true, hoverOverlayImage.bytes(), 2);
  }
  void TearDown() override {
    // The items go first, while the picture their thumbnail elements refer to still exists.
    kit::DeleteItem_IcoListboxEx(list_, -1);
    kit::DestroyImageEx(thumbnail_);
    HoverAndResizeTest::TearDown();
  }

  // Copies the state of each element of one item, keyed by element index. Because these are
  // copies, a snapshot taken before an event stays as it was when the event changes the list.
  std::map<int32_t, kit::ElementState> StatesOf(int32_t item) const {
    std::map<int32_t, kit::ElementState> states;
    for (int32_t element = 0; element < Elements::kElementCount; ++element)
      states[element] = kit::ControlGetElemState(list_, item, element).value();
    return states;
  }

  kit::Handle list_ = 0;
  kit::ImageHandle thumbnail_ = kit::ImageHandle::None;
};

// The two cases build on each other: leave runs on the state that enter left behind, so it has to
// undo what enter did.
TEST_F(ItemHoverTest, ThePointerShowsAndHidesTheHoverElementsOnlyAndKeepsTheirTexts) {
  const auto before = StatesOf(1);
  const auto otherItem = StatesOf(0);
  const struct {
    const char* name;
    int32_t code;
    bool visible;
  } cases[] = {{"enter", kit::kItemEnterEvent, true}, {"leave", kit::kItemLeaveEvent, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.visible)
      window_.OnItemEnter(window_.图标列表框EX_壁纸, c.code, 1);
    else
      window_.OnItemLeave(window_.图标列表框EX_壁纸, c.code, 1);
    const auto after = StatesOf(1);
    const kit::ElementState& overlay = after.at(Elements::hoverOverlayElement);
    EXPECT_EQ(overlay.visible, c.visible);
    EXPECT_TRUE(overlay.hasPicture);
    for (const int32_t text : {Elements::resolutionTextElement, Elements::categoryTextElement,
                               Elements::purityTextElement}) {
      // Only visibility may differ from the snapshot. A text element reports value -1 and no
      // picture; the buttons below report an empty text and value 0.
      EXPECT_EQ(Fields(after.at(text)), std::make_tuple(c.visible, Utf16ToUtf8(before.at(text).text), -1, false,
                                                        kit::ImageHandle::None))
          << text;
    }
    for (const int32_t button : {Elements::downloadButtonElement, Elements::wallpaperButtonElement})
      EXPECT_EQ(Fields(after.at(button)), std::make_tuple(c.visible, std::string(), 0, false, kit::ImageHandle::None))
          << button;
    for (const int32_t untouched : {Elements::thumbnailElement, Elements::imageUrlElement,
                                    Elements::downloadedBadgeElement, Elements::progressBarElement})
      EXPECT_EQ(Fields(after.at(untouched)), Fields(before.at(untouched))) << untouched;
    // The comparison above would also pass for a badge hidden from the start, so its visibility is
    // checked on its own.
    EXPECT_TRUE(after.at(Elements::downloadedBadgeElement).visible);
    for (int32_t element = 0; element < Elements::kElementCount; ++element)
      EXPECT_EQ(Fields(StatesOf(0).at(element)), Fields(otherItem.at(element))) << element;
  }
}

TEST_F(ItemHoverTest, AWrongEventCodeOrSenderOrAMissingItemChangesNothing) {
  const auto before = StatesOf(1);
  // Each handler gets the other one's code, then come a foreign list, a label as sender, and item
  // indexes 7 and -1 in a list of two.
  window_.OnItemEnter(window_.图标列表框EX_壁纸, kit::kItemLeaveEvent, 1);
  window_.OnItemLeave(window_.图标列表框EX_壁纸, kit::kItemEnterEvent, 1);
  kit::IcoListboxEx otherList;
  window_.OnItemEnter(otherList, kit::kItemEnterEvent, 1);
  window_.OnItemEnter(window_.标签EX_1, kit::kItemEnterEvent, 1);
  window_.OnItemEnter(window_.图标列表框EX_壁纸, kit::kItemEnterEvent, 7);
  window_.OnItemEnter(window_.图标列表框EX_壁纸, kit::kItemEnterEvent, -1);
  const auto after = StatesOf(1);
  for (int32_t element = 0; element < Elements::kElementCount; ++element)
    EXPECT_EQ(Fields(after.at(element)), Fields(before.at(element))) << element;
  // A bad index must not add an item either.
  EXPECT_EQ(kit::GetItemCount_IcoListboxEx(list_), 2);
}

// ---- Resize ----

QRect Geometry(const kit::ControlEx& control) { return kit::WidgetOf(control.handle())->geometry(); }

void ResizeWindowBox(int width, int height) {
  // The box's widget delivers the size message as a user's resize does.
  FindControl("Exui主窗口")->resize(width, height);
}

TEST_F(HoverAndResizeTest, TheTabTheListTheBottomRowAndTheWindowButtonsFollowTheWindowSize) {
  const MainWindow& w = window_;
  const kit::ControlEx* const bottomRow[] = {&w.标签EX_1,         &w.组合框EX_分类,     &w.编辑框EX_页数,
                                             &w.超级按钮EX_查询,  &w.超级按钮EX_上一页, &w.超级按钮EX_下一页,
                                             &w.超级按钮EX_下载全部};
  const int bottomRowLefts[] = {4, 42, 141, 180, 244, 274, 318};
  // Rectangles are relative to the parent widget. With W and H as the window's size, the tab is W
  // - 20 by H - 102, the list is H - 200 high, the bottom row sits at H - 142, and the two window
  // buttons at W - 93 and W - 47. For 500 x 800 that gives 480 x 698, 600, 658, 407 and 453.
  const struct {
    int width, height;
    QRect tab, list;
    int bottomRowTop, minimiseLeft, closeLeft;
  } cases[] = {
      {500, 800, {10, 92, 480, 698}, {0, 38, 480, 600}, 658, 407, 453},
      {328, 600, {10, 92, 308, 498}, {0, 38, 308, 400}, 458, 235, 281},
      // The layout's own size gives the layout's own geometry.
      {328, 712, {10, 92, 308, 610}, {0, 38, 308, 512}, 570, 235, 281},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ResizeWindowBox(c.width, c.height);
    // The expected numbers hold only if the box really took the requested size, so a mismatch ends
    // the test.
    ASSERT_EQ(kit::GetWidth_WindowBoxEx(box_), c.width);
    ASSERT_EQ(kit::GetHeight_WindowBoxEx(box_), c.height);
    EXPECT_EQ(Geometry(w.选择夹EX_1), c.tab);
    EXPECT_EQ(Geometry(w.图标列表框EX_壁纸), c.list);
    for (size_t i = 0; i < std::size(bottomRow); ++i)
      EXPECT_EQ(Geometry(*bottomRow[i]).topLeft(), QPoint(bottomRowLefts[i], c.bottomRowTop))
          << testing::ControlName(*bottomRow[i]);
    EXPECT_EQ(Geometry(w.超级按钮EX_最小化), QRect(c.minimiseLeft, 1, 46, 32));
    EXPECT_EQ(Geometry(w.超级按钮EX_关闭), QRect(c.closeLeft, 1, 46, 32));
    // What the resize does not move.
    EXPECT_EQ(Geometry(w.超级按钮EX_常规), QRect(4, 0, 64, 28));
    EXPECT_EQ(Geometry(w.超级按钮EX_非工作场合), QRect(136, 0, 76, 28));
    EXPECT_EQ(Geometry(w.超级按钮EX_确定), QRect(245, 64, 52, 28));
    EXPECT_EQ(Geometry(w.超级按钮EX_壁纸), QRect(11, 44, 64, 36));
    EXPECT_EQ(Geometry(w.超级按钮EX_设置), QRect(80, 44, 64, 36));
  }
}

TEST_F(HoverAndResizeTest, AWindowNarrowerThanTheLayoutMovesNothing) {
  // Starts wider than the layout's 328, so that controls wrongly moved for the narrower size would
  // show up as a difference.
  ResizeWindowBox(400, 700);
  std::vector<std::pair<const kit::ControlEx*, QRect>> placed;
  // The box itself does change size, so it is left out, and 窗口EX_1 with it.
  for (const kit::ControlEx* control : window_.BindingsInOrder())
    if (control != &window_.Exui主窗口 && control != &window_.窗口EX_1) placed.emplace_back(control, Geometry(*control));
  // 327 is one pixel below the layout's width. The height drops too, so a handler that still
  // followed the height would be caught.
  ResizeWindowBox(327, 600);
  // Without this check the test would also pass if the resize had never happened.
  ASSERT_EQ(kit::GetWidth_WindowBoxEx(box_), 327);
  for (const auto& [control, geometry] : placed) EXPECT_EQ(Geometry(*control), geometry) << testing::ControlName(*control);
}

}  // namespace
}  // namespace bz
