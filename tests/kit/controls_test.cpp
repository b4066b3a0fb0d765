// Control attributes, the window box's calls and the common control events.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "kit/control_attributes.h"
#include "kit/detail/button_widget.h"
#include "kit/detail/window_widgets.h"
#include "kit/format/font_descriptor.h"
#include "kit/lookup.h"
#include "kit/window_box.h"
#include "kit_test_support.h"
#include "test_window.h"

namespace bz::kit {
namespace {

using testing::Event;
using testing::FindControl;
using testing::Recorder;
using testing::TestWindow;

// Googletest builds a fixture object for each test, so every test here starts with its own window
// laid out by MainWindowLayout(). Changes one test makes to a control don't reach the next.
class Controls : public testing::KitTest {
 protected:
  TestWindow window_{testing::MainWindowLayout()};
  Handle Of(const char* name) const { return window_.HandleOf(name); }
};

TEST_F(Controls, ButtonSelectedStateAndCaptionFont) {
  const Handle button = Of("超级按钮EX_真人");
  EXPECT_EQ(GetAttribute_SuperbuttonEx(button, 8), 0);
  // The setter's answer tells whether the call was accepted, so the value has to be read back
  // separately.
  EXPECT_TRUE(SetAttribute_SuperbuttonEx(button, 8, 1));
  EXPECT_EQ(GetAttribute_SuperbuttonEx(button, 8), 1);
  // Any value is kept as it is; readers count 0 as not selected.
  EXPECT_TRUE(SetAttribute_SuperbuttonEx(button, 8, 7));
  EXPECT_EQ(GetAttribute_SuperbuttonEx(button, 8), 7);

  const ByteBuffer font = FontDescriptor{u"微软雅黑", 20, FontDescriptor::kBold}.ToBytes();
  EXPECT_TRUE(SetAttribute_SuperbuttonEx(button, 14, font.bytes()));
  // This is a copy of the font, not a reference into the widget. The last check needs it to
  // compare the font after the bad bytes with the font before them.
  const QFont shown = FindControl<detail::ButtonWidget>("超级按钮EX_真人")->look().captionFont;
  EXPECT_EQ(shown.pixelSize(), 20);
  EXPECT_TRUE(shown.bold());
  EXPECT_EQ(shown.family(), QStringLiteral("微软雅黑"));
  // Bytes that hold no font record leave the font as it was.
  EXPECT_TRUE(SetAttribute_SuperbuttonEx(button, 14, ByteBuffer(std::string_view("x")).bytes()));
  EXPECT_EQ(FindControl<detail::ButtonWidget>("超级按钮EX_真人")->look().captionFont, shown);
}

// Page 0 holds the icon list and page 1 the key field, so isVisible on one control from each page
// shows which page is up. Index 2 lies past the last page: the call answers false and page 1 stays
// selected.
TEST_F(Controls, TabPagesSwitchFromCode) {
  const Handle tab = Of("选择夹EX_1");
  EXPECT_TRUE(SetAttribute_SelectthefolderEx(tab, 8, 1));
  EXPECT_EQ(GetAttribute_SelectthefolderEx(tab, 8), 1);
  EXPECT_TRUE(FindControl("编辑框EX_APIkey")->isVisible());
  EXPECT_FALSE(FindControl("图标列表框EX_壁纸")->isVisible());
  EXPECT_FALSE(SetAttribute_SelectthefolderEx(tab, 8, 2));
  EXPECT_EQ(GetAttribute_SelectthefolderEx(tab, 8), 1);
  EXPECT_TRUE(SetAttribute_SelectthefolderEx(tab, 8, 0));
  EXPECT_TRUE(FindControl("图标列表框EX_壁纸")->isVisible());
}

TEST_F(Controls, EditBoxText) {
  const Handle edit = Of("编辑框EX_APIkey");
  EXPECT_EQ(GetAttribute_EditboxEx(edit, 8), u"");
  // The text mixes Chinese with &, = and #, which have to come back unchanged: the attribute is
  // plain text, with no escaping or mnemonic handling.
  EXPECT_TRUE(SetAttribute_EditboxEx(edit, 8, u"key 密钥 &=#"));
  EXPECT_EQ(GetAttribute_EditboxEx(edit, 8), u"key 密钥 &=#");
  // Typed keys go in at the cursor. The result 231 means the field already held 1 with the cursor
  // in front of it.
  QTest::keyClicks(FindControl<QLineEdit>("编辑框EX_页数"), "23");
  EXPECT_EQ(GetAttribute_EditboxEx(Of("编辑框EX_页数"), 8), u"231");
}

TEST_F(Controls, ComboEntriesAndSelectionRaiseOnlyTheUsersChanges) {
  Recorder recorder;
  auto& binding = window_.Get<ComboboxEx>("组合框EX_分类");
  recorder.Watch(binding.SelectionChangedEvent, "selection");
  const Handle combo = Of("组合框EX_分类");
  // -1 stands for no selection, which is also the state of a combo box without entries.
  EXPECT_EQ(GetAttribute_ComboboxEx(combo, 29), -1);
  // Index -1 appends, so the entries keep the order of this list and the fifth text ends up at
  // index 4.
  for (const char16_t* text : {u"热门", u"最新", u"排行榜", u"随机", u"特别喜欢"})
    InsertItem_DownlistEx_ComboboxEx(combo, -1, text, 0xff000000, 30);
  auto* widget = FindControl<QComboBox>("组合框EX_分类");
  ASSERT_EQ(widget->count(), 5);
  EXPECT_EQ(widget->itemText(4), QStringLiteral("特别喜欢"));
  // The row height and the colour given at insertion are stored as item data under Qt's own roles.
  // The colour 0xff000000 arrives as opaque black.
  EXPECT_EQ(widget->itemData(2, Qt::SizeHintRole).toSize().height(), 30);
  EXPECT_EQ(widget->itemData(2, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
  EXPECT_TRUE(SetAttribute_ComboboxEx(combo, 29, 2));
  EXPECT_EQ(GetAttribute_ComboboxEx(combo, 29), 2);
  // Selecting entry 2 from code must not raise the event. Only the key press below may, so the
  // recorder has to be empty at this point.
  EXPECT_TRUE(recorder.events.empty());

  // Down moves the selection from 2 to 3, and the event carries the new index after the handle and
  // the code 659.
  QTest::keyClick(widget, Qt::Key_Down);
  EXPECT_EQ(GetAttribute_ComboboxEx(combo, 29), 3);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0], (Event{"selection", &binding, {static_cast<intptr_t>(combo), 659, 3, 0, 0, 0}}));
  // Index 9 is past the five entries. Unlike the tab control, which refuses a bad page, the combo
  // box accepts the call and drops the selection.
  EXPECT_TRUE(SetAttribute_ComboboxEx(combo, 29, 9));
  EXPECT_EQ(GetAttribute_ComboboxEx(combo, 29), -1);
}

TEST_F(Controls, ButtonsRaiseClickAndHoverWithTheirValues) {
  Recorder recorder;
  auto& binding = window_.Get<SuperbuttonEx>("超级按钮EX_查询");
  recorder.Watch(binding.ClickEvent, "click");
  recorder.Watch(binding.HoverEvent, "hover");
  QWidget* button = FindControl("超级按钮EX_查询");
  const auto handle = static_cast<intptr_t>(Of("超级按钮EX_查询"));
  // Enter and leave events are sent by hand so that the outcome doesn't depend on where the real
  // pointer is.
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QApplication::sendEvent(button, &enter);
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::RightButton);
  // Pressed on the button, released beside it: no click.
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(500, 5));
  QApplication::sendEvent(button, &leave);
  // Of the three presses only the left one released on the button counts. Hover reports 1 on
  // entering and 0 on leaving, and comparing the whole list also fixes the order: enter, click,
  // leave.
  EXPECT_EQ(recorder.events, (std::vector<Event>{{"hover", &binding, {handle, 669, 1, 0, 0, 0}},
                                                 {"click", &binding, {handle, 660, 0, 0, 0, 0}},
                                                 {"hover", &binding, {handle, 669, 0, 0, 0, 0}}}));
}

// Qt reports the second press of a quick pair as MouseButtonDblClick instead of MouseButtonPress.
// A button that handled only plain presses would raise one click here instead of two.
TEST_F(Controls, AQuickDoubleClickOnAButtonIsTwoClicks) {
  Recorder recorder;
  auto& binding = window_.Get<SuperbuttonEx>("超级按钮EX_下一页");
  recorder.Watch(binding.ClickEvent, "click");
  testing::DoubleClick(FindControl("超级按钮EX_下一页"), QPoint(5, 5));
  const auto handle = static_cast<intptr_t>(Of("超级按钮EX_下一页"));
  EXPECT_EQ(recorder.events, (std::vector<Event>{{"click", &binding, {handle, 660, 0, 0, 0, 0}},
                                                 {"click", &binding, {handle, 660, 0, 0, 0, 0}}}));
}

TEST_F(Controls, ADoubleClickOnTheTitleBarMaximisesAndRestoresTheWindow) {
  QWidget* body = FindControl<detail::BodyWidget>("窗口EX_1");
  ASSERT_NE(body, nullptr);
  QWidget* window = body->window();
  window->show();
  // The point at y = 10 is in the title bar. The same gesture at the same point toggles the state,
  // so the second one restores the window.
  testing::DoubleClick(body, QPoint(100, 10));
  EXPECT_TRUE(window->isMaximized());
  testing::DoubleClick(body, QPoint(100, 10));
  EXPECT_FALSE(window->isMaximized());
}

TEST_F(Controls, WindowBoxSizeLocationAndControlGeometry) {
  const Handle box = window_.box();
  EXPECT_EQ(GetWidth_WindowBoxEx(box), 328);
  EXPECT_EQ(GetHeight_WindowBoxEx(box), 712);
  const Handle tab = Of("选择夹EX_1");
  EXPECT_TRUE(ControlSetWidth(tab, 400));
  EXPECT_TRUE(ControlSetHeight(tab, 300));
  EXPECT_TRUE(ControlSetLeft(tab, 3));
  EXPECT_TRUE(ControlSetTop(tab, 4));
  // Four separate setters built this rectangle. Each must leave the other three values alone, or
  // the final geometry would differ.
  EXPECT_EQ(FindControl("选择夹EX_1")->geometry(), QRect(3, 4, 400, 300));
  EXPECT_EQ(ControlGetWidth(tab), 400);
  EXPECT_EQ(ControlGetHeight(tab), 300);
  // The pages follow the tab control.
  EXPECT_EQ(FindControl("超级按钮EX_常规")->parentWidget()->size(), QSize(400, 300));
  EXPECT_TRUE(SetLocation_WindowBoxEx(box, kMinimiseWindow));
  EXPECT_TRUE(FindControl("Exui主窗口")->isMinimized());
  // A location code the window box doesn't know is refused.
  EXPECT_FALSE(SetLocation_WindowBoxEx(box, 9));
}

// Each kind of call has its own neutral answer for a handle it can't use: false from setters,
// empty text from text getters, -1 from an insertion and 0 from a width.
TEST_F(Controls, CallsWithTheWrongKindOrAStaleHandleDoNothing) {
  const Handle label = Of("标签EX_1");
  EXPECT_FALSE(SetAttribute_SuperbuttonEx(label, 8, 1));
  EXPECT_EQ(GetAttribute_EditboxEx(label, 8), u"");
  // Here the control is of the right kind and the attribute number 9 is the one that isn't
  // accepted.
  EXPECT_FALSE(SetAttribute_EditboxEx(Of("编辑框EX_APIkey"), 9, u"x"));
  EXPECT_EQ(InsertItem_DownlistEx_ComboboxEx(label, -1, u"x", 0, 0), -1);
  EXPECT_EQ(GetWidth_WindowBoxEx(label), 0);
  // Fetched before the window goes, so that the calls after the destruction use a handle that was
  // once valid.
  const Handle edit = Of("编辑框EX_APIkey");
  ASSERT_TRUE(Destroy_WindowBoxEx(window_.box()));
  EXPECT_FALSE(Destroy_WindowBoxEx(window_.box()));
  EXPECT_FALSE(SetAttribute_EditboxEx(edit, 8, u"x"));
  EXPECT_EQ(GetAttribute_EditboxEx(edit, 8), u"");
  EXPECT_FALSE(ControlSetWidth(edit, 10));
  EXPECT_EQ(BindingOf(edit), nullptr);
}

TEST_F(Controls, DestroyDeliversTheDestroyMessageWhileControlsStillAnswer) {
  Recorder recorder;
  auto& box = window_.Get<WindowBoxEx>("Exui主窗口");
  // The handler is stored as a plain function pointer, so the lambda can't capture. Static
  // variables carry the handle in and the text out.
  static Text seen;
  static Handle edit;
  edit = Of("编辑框EX_APIkey");
  SetAttribute_EditboxEx(edit, 8, u"kept");
  box.DestroyEvent.Store(
      +[](Object&, WindowBoxEx&, int32_t, Handle, uint32_t, uintptr_t, intptr_t) -> int32_t {
        seen = GetAttribute_EditboxEx(edit, 8);
        return 0;
      },
      recorder.cell);
  ASSERT_TRUE(Destroy_WindowBoxEx(window_.box()));
  // The text could only be read while the edit box still existed, so the handler must have run
  // before the controls were torn down. After the call the box has no widget left.
  EXPECT_EQ(seen, u"kept");
  EXPECT_EQ(WidgetOf(window_.box()), nullptr);
}

TEST_F(Controls, ResizingTheWindowBoxRaisesItsSizeMessage) {
  Recorder recorder;
  auto& box = window_.Get<WindowBoxEx>("Exui主窗口");
  recorder.Watch(box.SizeEvent, "size");
  FindControl("Exui主窗口")->resize(400, 600);
  ASSERT_EQ(recorder.events.size(), 1u);
  // The last value packs the new size: height in the upper 16 bits, width in the lower. For 400 x
  // 600 that is 600 * 65536 + 400 = 39322000.
  EXPECT_EQ(recorder.events[0],
            (Event{"size", &box, {static_cast<intptr_t>(window_.box()), 5, 0, (600 << 16) | 400}}));
  // The body widget is resized along with its box.
  EXPECT_EQ(FindControl("窗口EX_1")->size(), QSize(400, 600));
}

}  // namespace
}  // namespace bz::kit
