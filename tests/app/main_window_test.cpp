/*
 * Runs the main window object against kit controls built from its layout record. The tests follow
 * the binding of controls to members, the way of an event from a widget to a handler, and what
 * copying, destroying, releasing and streaming do to the object. Most event tests use
 * RecordingWindow, which notes handler calls as text in `calls`, so both their order and their
 * arguments can be compared. Building the window already raises OnCreate, so that call comes first
 * in the record.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "core/stream.h"
#include "kit/control_attributes.h"
#include "kit/detail/small_widgets.h"
#include "kit/folder_picker.h"
#include "kit/format/layout_record.h"
#include "kit/icon_list.h"
#include "kit/images.h"
#include "kit/tasks.h"
#include "kit/window_box.h"
#include "window_fixture.h"

namespace bz {
namespace {

using testing::BuildMainWindow;
using testing::ControlName;
using testing::FindControl;
using testing::RecordingWindow;

// The order is the point of this table: entry i is the name that binding i must carry. The event
// test also builds its expected calls from it.
const char* const kMemberNames[MainWindow::kControlCount] = {
    "Exui主窗口",         "窗口EX_1",          "选择夹EX_1",        "图标列表框EX_壁纸",   "超级按钮EX_常规",
    "超级按钮EX_动画",    "超级按钮EX_真人",   "超级按钮EX_查询",   "超级按钮EX_上一页",   "组合框EX_分类",
    "标签EX_1",           "超级按钮EX_工作场合", "超级按钮EX_粗略", "超级按钮EX_非工作场合", "编辑框EX_APIkey",
    "标签EX_2",           "编辑框EX_保存地址", "标签EX_3",          "标签EX_4",            "编辑框EX_页数",
    "超级按钮EX_下一页",  "超级按钮EX_下载全部", "超级按钮EX_确定", "超级按钮EX_浏览文件夹", "超级按钮EX_壁纸",
    "超级按钮EX_设置",    "超级按钮EX_关闭",   "超级按钮EX_最小化"};

class MainWindowTest : public testing::KitTest {};

TEST_F(MainWindowTest, ANewWindowHasLayout500NoHandlesAndItsClassChain) {
  MainWindow window;
  EXPECT_EQ(window.layoutId, 500);
  for (kit::ControlEx* binding : window.BindingsInOrder()) EXPECT_EQ(binding->handle(), 0u);
  EXPECT_TRUE(window.IsKindOf<MainWindow>());
  EXPECT_TRUE(window.IsKindOf<kit::ExuiProgram>());
  EXPECT_TRUE(window.IsKindOf<kit::RefObject>());
  EXPECT_TRUE(window.IsKindOf<Object>());
  // The cell leads back to the window. Event slots hold the cell, which is how a raise can find
  // out that the window is gone.
  EXPECT_EQ(window.ownerCell->target(), &window);
}

TEST_F(MainWindowTest, ControlsAreBoundStrictlyByOrder) {
  MainWindow window;
  BuildMainWindow(window);
  const auto bindings = window.BindingsInOrder();
  // Handles alone would not reveal a shift by one place, so the name carried by the bound control
  // is compared with the member's name.
  for (size_t i = 0; i < MainWindow::kControlCount; ++i) EXPECT_EQ(ControlName(*bindings[i]), kMemberNames[i]) << i;
}

TEST_F(MainWindowTest, ALayoutWithTwoControlsSwappedBindsThemSwapped) {
  auto root = kit::ReadLayoutRecord(testing::MainWindowLayout().bytes());
  ASSERT_TRUE(root);
  auto& pageControls = root->children.at(0).children.at(0).children;  // body -> tab -> page controls
  // Binding goes by position, so each of the two members ends up with the other's control. The
  // member after them is checked to show that the swap shifts nothing behind it.
  std::swap(pageControls.at(1), pageControls.at(2));                   // 常规 and 动画
  MainWindow window;
  BuildMainWindow(window, kit::WriteLayoutRecord(*root));
  EXPECT_EQ(ControlName(window.超级按钮EX_常规), "超级按钮EX_动画");
  EXPECT_EQ(ControlName(window.超级按钮EX_动画), "超级按钮EX_常规");
  EXPECT_EQ(ControlName(window.超级按钮EX_真人), "超级按钮EX_真人");
}

TEST_F(MainWindowTest, ALayoutWithMoreControlsThanBindingsLeavesTheRestUnbound) {
  auto root = kit::ReadLayoutRecord(testing::MainWindowLayout().bytes());
  ASSERT_TRUE(root);
  // A copy of the last control under a new name, appended behind it. Placed any earlier it would
  // shift the bindings of the controls that follow.
  auto extra = root->children.at(0).children.back();
  extra.properties[0] = Text(u"超级按钮EX_多余");
  root->children.at(0).children.push_back(extra);
  MainWindow window;
  BuildMainWindow(window, kit::WriteLayoutRecord(*root));
  EXPECT_EQ(ControlName(window.超级按钮EX_最小化), "超级按钮EX_最小化");
  // The extra control is created and can be found by name; it just has no binding, and so nobody
  // to send its events to.
  EXPECT_EQ(kit::BindingOf(kit::HandleOf(FindControl("超级按钮EX_多余"))), nullptr);
}

// Every wired event, raised the way a user or a worker raises it, reaches
// its handler with the arguments of the wiring table; nothing else does.
TEST_F(MainWindowTest, EveryWiredEventReachesItsHandlerAndNothingElseDoes) {
  RecordingWindow window;
  const kit::Handle box = BuildMainWindow(window);
  const kit::Handle list = window.图标列表框EX_壁纸.handle();
  std::vector<std::string> expected = {"OnCreate(Exui主窗口)"};

  // Unwired controls: a click or a hover reaches nobody.
  for (const char* name : {"标签EX_1", "编辑框EX_页数", "图标列表框EX_壁纸", "选择夹EX_1", "窗口EX_1"})
    QTest::mouseClick(FindControl(name), Qt::LeftButton);

  // The sixteen buttons, on the page that shows them; download-all lies
  // beyond the page at the window's first width.
  kit::ControlSetWidth(window.选择夹EX_1.handle(), 420);
  // The browse button's picker is answered at once, as if cancelled.
  const kit::FolderPicker dialog = kit::SetFolderPicker([](const Text&) { return Text(); });
  for (size_t i = 0; i < MainWindow::kControlCount; ++i) {
    const std::string name = kMemberNames[i];
    // Close and minimise wait until the end of the test, because one destroys the window and the
    // other hides the controls still needed.
    if (name.find("超级按钮") != 0 || name == "超级按钮EX_关闭" || name == "超级按钮EX_最小化") continue;
    const bool onSettingsPage = name == "超级按钮EX_工作场合" || name == "超级按钮EX_粗略" ||
                                name == "超级按钮EX_非工作场合" || name == "超级按钮EX_确定" ||
                                name == "超级按钮EX_浏览文件夹";
    // Attribute 8 selects the tab's page: 1 for the buttons listed above, 0 for the others.
    kit::SetAttribute_SelectthefolderEx(window.选择夹EX_1.handle(), 8, onSettingsPage ? 1 : 0);
    QWidget* button = FindControl(QString::fromStdString(name));
    // The enter and leave events are sent by hand, so the result does not depend on where the
    // pointer is.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(button, &enter);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::sendEvent(button, &leave);
    // The two hover calls of a button differ only in the fifth argument: 1 on enter, 0 on leave.
    expected.push_back("OnButtonHover(" + name + ", 0, 1, 669, 1, 0, 0, 0)");
    expected.push_back("OnButtonClick(" + name + ")");
    expected.push_back("OnButtonHover(" + name + ", 0, 1, 669, 0, 0, 0, 0)");
  }
  // Back to the first page, which holds the sort box and the list used next.
  kit::SetAttribute_SelectthefolderEx(window.选择夹EX_1.handle(), 8, 0);
  // SetFolderPicker returned the picker it replaced, and this puts that one back for later tests.
  kit::SetFolderPicker(dialog);

  // The sort box: entries and a selection from code raise nothing; the
  // user's change does.
  const kit::Handle sort = window.组合框EX_分类.handle();
  for (const char16_t* text : {u"热门", u"最新", u"排行榜"}) kit::InsertItem_DownlistEx_ComboboxEx(sort, -1, text, 0xff000000, 30);
  // Selects entry 1 from code, which must stay silent. The Down key then moves to entry 2, the 2
  // in the expected call.
  kit::SetAttribute_ComboboxEx(sort, 29, 1);
  QTest::keyClick(FindControl("组合框EX_分类"), Qt::Key_Down);
  expected.push_back("OnSortChanged(组合框EX_分类, 0, 1, 659, 2, 0, 0, 0)");

  // The list: an item with a visible picture and a visible button on it.
  kit::ControlInsertElem(list, 2);
  kit::ControlSetElemAttribute_Imsge(list, 0, nullptr, {0, 0, 300, 200});
  // The button covers x 258 to 285 and y 158 to 185 of the item, inside the 300 x 200 picture.
  kit::ControlSetElemAttribute_Button(list, 1, &MainWindow::ElementEventCallback, {258, 158, 28, 28}, {}, {});
  kit::InsertItem_IcoListboxEx(list, -1);
  kit::ControlSetElemData_Imsge(list, 0, 0, true, kit::ImageHandle::None, 2);
  kit::ControlSetElemData_Button(list, 0, 1, true, u"", 0);
  auto* viewport = dynamic_cast<QAbstractScrollArea*>(FindControl("图标列表框EX_壁纸"))->viewport();
  // The item is 300 wide and centred, so its left edge lies 150 left of the viewport's middle.
  const QPoint item(viewport->width() / 2 - 150, 0);
  // Point (100, 100) lies on the picture only, while (260, 160) in the next line lies on the
  // button.
  QTest::mouseMove(viewport, item + QPoint(100, 100));
  QTest::mouseClick(viewport, Qt::LeftButton, {}, item + QPoint(260, 160));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(viewport, &leave);
  // The last two numbers are item and element. In this sequence 65544 marks the pointer entering
  // an element, 65545 leaving it and 65536 a click. Moving on to the button therefore leaves
  // element 0 before it enters element 1, and the item's own enter and leave enclose the whole
  // sequence.
  expected.insert(expected.end(), {"OnItemEnter(图标列表框EX_壁纸, 658, 0)",
                                   "OnItemElementEvent(图标列表框EX_壁纸, 65544, 0, 0)",
                                   "OnItemElementEvent(图标列表框EX_壁纸, 65545, 0, 0)",
                                   "OnItemElementEvent(图标列表框EX_壁纸, 65544, 0, 1)",
                                   "OnItemElementEvent(图标列表框EX_壁纸, 65536, 0, 1)",
                                   "OnItemElementEvent(图标列表框EX_壁纸, 65545, 0, 1)",
                                   "OnItemLeave(图标列表框EX_壁纸, 659, 0)"});

  // Tasks: the task code and value arrive, the mode does not.
  kit::ControlSubmitTask(list, kit::kWaitForTask, &MainWindow::ListTaskEntry, 1, 5);
  kit::ControlSubmitTask(list, kit::kWaitForTask, &MainWindow::ListTaskEntry, 3, 7);
  expected.insert(expected.end(), {"FillListItem(图标列表框EX_壁纸, 1, 5)", "FillListItem(图标列表框EX_壁纸, 3, 7)"});

  FindControl("Exui主窗口")->resize(420, 700);
  expected.push_back("OnResize(Exui主窗口)");

  QTest::mouseClick(FindControl("超级按钮EX_最小化"), Qt::LeftButton);
  expected.push_back("OnButtonClick(超级按钮EX_最小化)");
  EXPECT_TRUE(FindControl("Exui主窗口")->isMinimized());
  // Restored so that the close button can be clicked. Neither minimising nor restoring adds an
  // OnResize to the expected calls.
  kit::SetLocation_WindowBoxEx(box, kit::kRestoreWindow);

  QTest::mouseClick(FindControl("超级按钮EX_关闭"), Qt::LeftButton);
  expected.insert(expected.end(), {"OnButtonClick(超级按钮EX_关闭)", "SaveSettings(Exui主窗口)"});
  // Closing destroys the box, so its handle no longer leads to a widget. The recording object
  // lives on and can still be read.
  EXPECT_EQ(kit::WidgetOf(box), nullptr);

  // Comparing the whole sequence makes an extra, missing or misplaced call fail alike.
  EXPECT_EQ(window.calls, expected);
}

TEST_F(MainWindowTest, TheCloseButtonEndsTheWindowsLoopThroughItsDestroyMessage) {
  RecordingWindow window;
  const kit::Handle box = BuildMainWindow(window);
  // Queued before the loop starts, because RunWindowLoop returns only once the window is gone. If
  // closing did not end the loop, the test would hang here.
  QTimer::singleShot(0, [] { QTest::mouseClick(FindControl("超级按钮EX_关闭"), Qt::LeftButton); });
  kit::RunWindowLoop(box);
  EXPECT_EQ(window.calls.back(), "SaveSettings(Exui主窗口)");
  EXPECT_EQ(FindControl("Exui主窗口"), nullptr);
}

TEST_F(MainWindowTest, HandlersServeOnlyTheirOwnSenders) {
  RecordingWindow window;
  const kit::Handle box = BuildMainWindow(window);
  auto copy = window.Clone();
  auto& other = dynamic_cast<MainWindow&>(*copy);
  // The copy's close button drives the same control, but it is not the
  // sender the window's handler serves.
  EXPECT_EQ(other.超级按钮EX_关闭.handle(), window.超级按钮EX_关闭.handle());
  // The qualified call goes past the recorder to the real handler. Senders are told apart by
  // object and not by handle, so the copy's button is turned away although it drives the same
  // control.
  EXPECT_EQ(window.MainWindow::OnButtonClick(other.超级按钮EX_关闭), 0);
  EXPECT_EQ(window.MainWindow::OnButtonClick(window.标签EX_1), 0);
  // The box still stands, so neither call was taken for a click on close.
  EXPECT_NE(kit::WidgetOf(box), nullptr);
}

TEST_F(MainWindowTest, ACopyDrivesTheSameControlsButReceivesNoEvents) {
  RecordingWindow window;
  BuildMainWindow(window);
  auto copy = window.Clone();
  auto& clone = dynamic_cast<MainWindow&>(*copy);
  const auto mine = window.BindingsInOrder();
  const auto theirs = clone.BindingsInOrder();
  for (size_t i = 0; i < MainWindow::kControlCount; ++i) EXPECT_EQ(theirs[i]->handle(), mine[i]->handle());
  EXPECT_NE(clone.ownerCell, window.ownerCell);
  // The copied slots are re-pointed to the clone's own cell; they do not keep the one of the
  // window they came from.
  EXPECT_EQ(clone.超级按钮EX_查询.ClickEvent.Read().owner, clone.ownerCell);
  // Sharing all handles does not make two windows equal.
  EXPECT_FALSE(clone.IsEqual(window));
  EXPECT_TRUE(window.IsEqual(window));
  // Drops the OnCreate noted during the build, so that only the click remains.
  window.calls.clear();
  QTest::mouseClick(FindControl("超级按钮EX_查询"), Qt::LeftButton);
  EXPECT_EQ(window.calls, std::vector<std::string>{"OnButtonClick(超级按钮EX_查询)"});

  // A value other than the default 500 shows that CopyFrom carries the id over and that Reset
  // brings the default back.
  clone.layoutId = 77;
  MainWindow target;
  EXPECT_EQ(target.CopyFrom(clone), 1);
  EXPECT_EQ(target.layoutId, 77);
  EXPECT_EQ(target.超级按钮EX_查询.handle(), window.超级按钮EX_查询.handle());
  // An object that is no main window is refused with 0.
  EXPECT_EQ(target.CopyFrom(kit::RefObject()), 0);
  target.Reset();
  EXPECT_EQ(target.layoutId, 500);
  for (kit::ControlEx* binding : target.BindingsInOrder()) EXPECT_EQ(binding->handle(), 0u);
}

TEST_F(MainWindowTest, AnEventAfterTheWindowObjectsDestructorHasBegunReachesNoHandler) {
  auto window = std::make_unique<RecordingWindow>();
  BuildMainWindow(*window);
  // A copy of the slot, taken while the window lives. It holds on to the owner cell, so the cell
  // can still be examined after the window is destroyed.
  const auto click = window->超级按钮EX_关闭.ClickEvent.Read();
  window.reset();
  // The slots' cell no longer names the window: a raise answers 0.
  ASSERT_TRUE(click.owner);
  EXPECT_EQ(click.owner->target(), nullptr);
  // The kit's controls outlive the window object here; their events go nowhere.
  QTest::mouseClick(FindControl("超级按钮EX_关闭"), Qt::LeftButton);
  // Close was clicked, yet the box stays, because no handler was there to act on it.
  EXPECT_NE(FindControl("Exui主窗口"), nullptr);
  EXPECT_EQ(kit::BindingOf(kit::HandleOf(FindControl("超级按钮EX_关闭"))), nullptr);
}

TEST_F(MainWindowTest, ReleaseThumbnailImagesReleasesEachImageOnce) {
  // The counters are not reset for this test, so only differences from this point count.
  const kit::ImageCounts start = kit::GetImageCounts();
  {
    MainWindow window;
    for (int i = 0; i < 3; ++i) window.KeepThumbnailImage(kit::LoadImageEx({}, 300, 200));
    window.ReleaseThumbnailImages();
    EXPECT_EQ(window.LiveThumbnailImageCount(), 0u);
    // The list is already empty, so this second call must release nothing: the count below is 3
    // and not 6.
    window.ReleaseThumbnailImages();
    window.KeepThumbnailImage(kit::LoadImageEx({}, 300, 200));
    EXPECT_EQ(kit::GetImageCounts().released, start.released + 3);
  }
  // The destructor released the image still held.
  const kit::ImageCounts end = kit::GetImageCounts();
  // Three images were released by the call and one by the destructor when the block ended, 4 in
  // all.
  EXPECT_EQ(end.released, start.released + 4);
  EXPECT_EQ(end.live, start.live);
  EXPECT_EQ(end.refused, start.refused);
}

TEST_F(MainWindowTest, TheStreamFormIsTheLayoutIdIn4Bytes) {
  MainWindow window;
  MemoryStream out;
  window.SaveToStream(out);
  // 500 is 0x1F4, stored lowest byte first as F4 01 00 00. The length is given because the zero
  // bytes would otherwise end the string early.
  EXPECT_EQ(out.contents(), ByteBuffer(std::string_view("\xF4\x01\x00\x00", 4)));

  // 0x2A is 42. The fifth byte belongs to whatever follows in the stream and must stay unread,
  // hence position 4.
  MemoryStream in(ByteBuffer(std::string_view("\x2A\x00\x00\x00\xFF", 5)));
  window.LoadFromStream(in);
  EXPECT_EQ(window.layoutId, 42);
  EXPECT_EQ(in.readPosition(), 4u);

  MemoryStream shortStream(ByteBuffer(std::string_view("\x01\x02\x03", 3)));
  window.LoadFromStream(shortStream);
  EXPECT_EQ(shortStream.error(), Stream::kShortRead);
  // A read that falls short leaves the id from the previous load in place.
  EXPECT_EQ(window.layoutId, 42);

  // Room for three bytes, one fewer than the id needs.
  MemoryStream full = MemoryStream::WithWriteLimit(3);
  window.SaveToStream(full);
  EXPECT_EQ(full.error(), Stream::kWriteFailed);

  MemoryStream broken;
  // A stream already in error is left alone both ways: nothing is written, and the first error
  // code is kept.
  broken.SetError(-3);
  window.SaveToStream(broken);
  window.LoadFromStream(broken);
  EXPECT_TRUE(broken.contents().empty());
  EXPECT_EQ(broken.error(), -3);
}

TEST_F(MainWindowTest, ShowTipShowsTheTextAtThePointerFor3000Ms) {
  // The window is never built here; showing a tip needs no layout.
  MainWindow window;
  window.ShowTip(u"最小化");
  const auto* tip = FindControl<kit::detail::TipWidget>("tip");
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->tip().text, u"最小化");
  EXPECT_EQ(tip->tip().closeAfterMs, 3000);
  EXPECT_EQ(tip->tip().background, 0xff2b2b2bu);
  EXPECT_EQ(tip->tip().border, 0xff3a3a3au);
  EXPECT_EQ(tip->tip().textColour, 0xffd2d3d3u);
  kit::CloseTipBoxEx();
  // Closing hides the tip's widget but does not delete it at once, so the pointer can still be
  // asked.
  EXPECT_FALSE(tip->isVisible());
}

}  // namespace
}  // namespace bz
