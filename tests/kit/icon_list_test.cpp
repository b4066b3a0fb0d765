// The icon list box: items, element definitions and data, hover and element
// events, scrolling.

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "kit/detail/icon_list_widget.h"
#include "kit/format/layout_record.h"
#include "kit/icon_list.h"
#include "kit/images.h"
#include "kit/kernel.h"
#include "kit/lookup.h"
#include "kit/program_resources.h"
#include "kit_test_support.h"
#include "test_window.h"

namespace bz::kit {
namespace {

using testing::Event;
using testing::FindControl;
using testing::WindowLayoutWith;
using testing::Recorder;
using testing::TestWindow;

constexpr const char* kList = R"(
[list]
kind = IconList
parent = body
geometry = 10, 10, 308, 512
)";

// One call of an element callback: the list's handle and the eight numbers that follow it, in
// order.
struct ElementCall {
  Handle list;
  std::array<int32_t, 8> values;
};
// Element callbacks are plain function pointers without a place for a fixture, so what they record
// is kept in globals. SetUp empties them before each test.
std::vector<ElementCall> elementCalls;
// Element and item events together, in the order they came.
std::vector<std::string> pointerLog;

std::string ElementEventName(int32_t code) {
  switch (code) {
    case kElementClick: return "click";
    case kElementEnter: return "element enter";
    case kElementLeave: return "element leave";
    default: return "element " + std::to_string(code);
  }
}

// Records the raw numbers and a readable line. The third number is the item and the fifth the
// element, so a click on element 2 of item 0 is logged as "click 0/2".
int32_t RecordElement(Handle list, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                      int32_t h) {
  elementCalls.push_back({list, {a, b, c, d, e, f, g, h}});
  pointerLog.push_back(ElementEventName(a) + " " + std::to_string(c) + "/" + std::to_string(e));
  return 0;
}

int32_t RecordItem(Object&, IcoListboxEx&, int32_t, Handle, int32_t code, int32_t item, int32_t, int32_t, int32_t) {
  // Stored for both item events, so the code tells them apart: anything but kItemEnterEvent is
  // logged as a leave.
  pointerLog.push_back((code == kItemEnterEvent ? "item enter " : "item leave ") + std::to_string(item));
  return 0;
}

// Prepares a list with three elements per item and no items yet. Each test adds the items it needs
// and then drives the pointer through the helpers.
class IconList : public testing::KitTest {
 protected:
  void SetUp() override {
    elementCalls.clear();
    pointerLog.clear();
    list_ = window_.HandleOf("list");
    widget_ = FindControl<detail::IconListWidget>("list");
    ASSERT_NE(widget_, nullptr);
    // A picture below, a text and a button on top of it.
    ASSERT_TRUE(ControlInsertElem(list_, 3));
    // Without a callback of its own, the picture reports to the one registered through
    // CallInternalFunction_Ex, if there is one. The text and the button report to RecordElement
    // directly.
    ASSERT_TRUE(ControlSetElemAttribute_Imsge(list_, 0, nullptr, {0, 0, 300, 200}));
    ASSERT_TRUE(ControlSetElemAttribute_Text(list_, 1, &RecordElement, {14, 14, 200, 14}, {}));
    ASSERT_TRUE(ControlSetElemAttribute_Button(list_, 2, &RecordElement, {258, 158, 28, 28}, {}, {}));
  }
  // A point inside item `item` at (x, y) of the item, in viewport terms.
  QPoint At(int32_t item, int x, int y) const { return widget_->ItemRect(item).topLeft() + QPoint(x, y); }
  // Straight to the list, whatever the cursor did before.
  void MoveTo(QPoint point) {
    // A scroll area gets its mouse events on the viewport, so they are sent there and not to the
    // list widget itself.
    QWidget* viewport = widget_->viewport();
    QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(viewport, &move);
  }
  void LeaveList() {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget_->viewport(), &leave);
  }
  // Kept out of SetUp, so that pointerLog holds only element events in tests that don't ask for
  // item events.
  void LogItemEvents() {
    auto& binding = window_.Get<IcoListboxEx>("list");
    binding.ItemEnterEvent.Store(&RecordItem, recorder_.cell);
    binding.ItemLeaveEvent.Store(&RecordItem, recorder_.cell);
  }
  // `count` items with their buttons showing.
  void AddItemsWithButtons(int32_t count) {
    // A new item's elements start hidden, and hidden elements are not hit, so each button is shown
    // explicitly. The inserted index goes straight into the call that does it.
    for (int32_t i = 0; i < count; ++i)
      ControlSetElemData_Button(list_, InsertItem_IcoListboxEx(list_, -1), 2, true, u"", 0);
  }
  // Filters by code, because moving onto or off an element adds enter and leave calls to the same
  // vector.
  int ClickCount() const {
    return static_cast<int>(std::count_if(elementCalls.begin(), elementCalls.end(),
                                          [](const ElementCall& call) { return call.values[0] == kElementClick; }));
  }

  TestWindow window_{WindowLayoutWith(kList)};
  Handle list_ = 0;
  detail::IconListWidget* widget_ = nullptr;
  Recorder recorder_;
};

TEST_F(IconList, ItemsAreAppendedInsertedAndRemoved) {
  EXPECT_EQ(InsertItem_IcoListboxEx(list_, -1), 0);
  EXPECT_EQ(InsertItem_IcoListboxEx(list_, -1), 1);
  // The text marks this item so that its moves can be followed. It can be read back although the
  // element stays hidden.
  ControlSetElemData_Text(list_, 1, 1, false, u"second", 0);
  // Inserting at 0 pushes the marked item from index 1 to 2, and deleting index 0 below brings it
  // back to 1.
  EXPECT_EQ(InsertItem_IcoListboxEx(list_, 0), 0);
  EXPECT_EQ(GetItemCount_IcoListboxEx(list_), 3);
  EXPECT_EQ(ControlGetElemData_Text(list_, 2, 1), u"second");
  EXPECT_TRUE(DeleteItem_IcoListboxEx(list_, 0));
  EXPECT_EQ(ControlGetElemData_Text(list_, 1, 1), u"second");
  EXPECT_FALSE(DeleteItem_IcoListboxEx(list_, 5));
  // -1 as the index removes every item, whereas 5, past the end, is refused and removes nothing.
  EXPECT_TRUE(DeleteItem_IcoListboxEx(list_, -1));
  EXPECT_EQ(GetItemCount_IcoListboxEx(list_), 0);
}

TEST_F(IconList, ElementDataIsReplacedWholeAndStartsHiddenAndEmpty) {
  const int32_t item = InsertItem_IcoListboxEx(list_, -1);
  auto state = ControlGetElemState(list_, item, 1);
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->visible);
  EXPECT_EQ(state->text, u"");
  EXPECT_TRUE(ControlSetElemData_Text(list_, item, 1, false, u"1920x1080", 0));
  // Visibility, text and value are set together, so showing the element without losing its text
  // means reading the text and passing it in again.
  EXPECT_TRUE(ControlSetElemData_Text(list_, item, 1, true, ControlGetElemData_Text(list_, item, 1), -1));
  state = ControlGetElemState(list_, item, 1);
  EXPECT_TRUE(state->visible);
  EXPECT_EQ(state->text, u"1920x1080");
  EXPECT_EQ(state->value, -1);
  EXPECT_TRUE(ControlSetElemData_Button(list_, item, 2, true, u"", 0));
  EXPECT_TRUE(ControlGetElemState(list_, item, 2)->visible);

  const ImageHandle image = LoadImageEx({}, 300, 200);
  EXPECT_TRUE(ControlSetElemData_Imsge(list_, item, 0, true, image, 2));
  EXPECT_EQ(ControlGetElemState(list_, item, 0)->image, image);
  // The list only shows an image: releasing it is the caller's, once.
  EXPECT_TRUE(DestroyImageEx(image));
  // The item still refers to the image released above. Painting now shows that a released handle
  // does no harm to the drawing.
  widget_->repaint();

  // The only item is at index 0 and the elements are 0 to 2, so these calls name an item and an
  // element just past the end.
  EXPECT_FALSE(ControlSetElemData_Text(list_, item + 1, 1, true, u"x", 0));
  EXPECT_FALSE(ControlSetElemData_Text(list_, item, 3, true, u"x", 0));
  EXPECT_FALSE(ControlGetElemState(list_, item, 3));
  EXPECT_EQ(ControlGetElemData_Text(list_, 9, 1), u"");
}

TEST_F(IconList, ItemsLieInAGridOf300By200WithGapsAndScroll) {
  for (int i = 0; i < 6; ++i) InsertItem_IcoListboxEx(list_, -1);
  // A single column of 300 is centred in the viewport. The margin is computed from the real width
  // because the scroll bar may take some of it.
  const int margin = (widget_->viewport()->width() - 300) / 2;
  EXPECT_EQ(widget_->ItemRect(0), QRect(margin, 0, 300, 200));
  EXPECT_EQ(widget_->ItemRect(1), QRect(margin, 210, 300, 200));
  // Six rows of 200 with gaps of 10 between them are 6 * 210 - 10 = 1250 high: the last item has
  // no gap below it. The scroll range is what exceeds the viewport.
  EXPECT_EQ(widget_->verticalScrollBar()->maximum(), 6 * 210 - 10 - widget_->viewport()->height());
  widget_->verticalScrollBar()->setValue(300);
  // ItemRect is in viewport terms, so it moves with the scrolling: item 1 is now at -90, above the
  // visible part.
  EXPECT_EQ(widget_->ItemRect(1).top(), 210 - 300);
  // Wider lists take more columns, centred together.
  widget_->resize(650, 512);
  // Two columns and the gap between them take 300 + 10 + 300 = 610. Item 1 therefore starts 310 to
  // the right of item 0, and item 2 opens the next row.
  const int wideMargin = (widget_->viewport()->width() - 610) / 2;
  EXPECT_EQ(widget_->ItemRect(0).left(), wideMargin);
  EXPECT_EQ(widget_->ItemRect(1).left(), wideMargin + 310);
  EXPECT_EQ(widget_->ItemRect(2).top(), widget_->ItemRect(0).top() + 210);
}

TEST_F(IconList, ThePointerRaisesItemEnterAndLeaveWithTheItemsIndex) {
  Recorder recorder;
  auto& binding = window_.Get<IcoListboxEx>("list");
  recorder.Watch(binding.ItemEnterEvent, "enter");
  recorder.Watch(binding.ItemLeaveEvent, "leave");
  for (int i = 0; i < 3; ++i) InsertItem_IcoListboxEx(list_, -1);
  const auto h = static_cast<intptr_t>(list_);
  MoveTo(At(0, 50, 50));
  // Moving on within item 0 must raise nothing, so this step has no event in the expected list.
  MoveTo(At(0, 60, 60));
  MoveTo(At(1, 50, 50));
  // Items are 200 high and 210 apart, so y = 205 belongs to neither. Item 1 is left here, and no
  // enter comes until the pointer reaches item 2.
  MoveTo(At(0, 50, 205));  // the gap between items
  MoveTo(At(2, 10, 10));
  LeaveList();
  EXPECT_EQ(recorder.events, (std::vector<Event>{{"enter", &binding, {h, 658, 0, 0, 0, 0}},
                                                 {"leave", &binding, {h, 659, 0, 0, 0, 0}},
                                                 {"enter", &binding, {h, 658, 1, 0, 0, 0}},
                                                 {"leave", &binding, {h, 659, 1, 0, 0, 0}},
                                                 {"enter", &binding, {h, 658, 2, 0, 0, 0}},
                                                 {"leave", &binding, {h, 659, 2, 0, 0, 0}}}));
}

TEST_F(IconList, VisibleElementsReportEnterLeaveAndClickToTheirCallback) {
  const int32_t item = InsertItem_IcoListboxEx(list_, -1);
  InsertItem_IcoListboxEx(list_, -1);
  // Hidden elements are not hit.
  MoveTo(At(item, 260, 160));
  EXPECT_TRUE(elementCalls.empty());
  ControlSetElemData_Button(list_, item, 2, true, u"", 0);
  ControlSetElemData_Text(list_, item, 1, true, u"t", 0);
  // The button lies at 258, 158 and is 28 wide and high, so this point is on it. The click that
  // follows stays on the same element and adds no second enter.
  MoveTo(At(item, 261, 161));
  QTest::mouseClick(widget_->viewport(), Qt::LeftButton, {}, At(item, 262, 162));
  // This is on the text: the button is left first, then the text is entered.
  MoveTo(At(item, 20, 20));
  // Neither text nor button is here, and the picture underneath is still hidden, so the pointer
  // only leaves the text. That makes five calls in all.
  MoveTo(At(item, 150, 100));
  const auto h = list_;
  ASSERT_EQ(elementCalls.size(), 5u);
  EXPECT_EQ(elementCalls[0].list, h);
  // The coordinates 261, 161 are relative to the item, not to the element or the viewport. The
  // item comes third and the element fifth.
  EXPECT_EQ(elementCalls[0].values, (std::array<int32_t, 8>{0x10008, 1, item, -1, 2, 261, 161, 0}));
  EXPECT_EQ(elementCalls[1].values, (std::array<int32_t, 8>{0x10000, 1, item, -1, 2, 262, 162, 0}));
  EXPECT_EQ(elementCalls[2].values[0], 0x10009);
  EXPECT_EQ(elementCalls[2].values[4], 2);
  EXPECT_EQ(elementCalls[3].values[0], 0x10008);
  EXPECT_EQ(elementCalls[3].values[4], 1);
  EXPECT_EQ(elementCalls[4].values[0], 0x10009);
  EXPECT_EQ(elementCalls[4].values[4], 1);
}

TEST_F(IconList, ElementsWithoutACallbackReportToTheRegisteredOne) {
  // CallInternalFunction_Ex answers 1 for a function number it carries out and 0 for one it
  // doesn't, such as 2020.
  ASSERT_EQ(CallInternalFunction_Ex(kSetElementCallback, &RecordElement), 1);
  EXPECT_EQ(CallInternalFunction_Ex(2020, &RecordElement), 0);
  const int32_t item = InsertItem_IcoListboxEx(list_, -1);
  ControlSetElemData_Imsge(list_, item, 0, true, ImageHandle::None, 2);
  QTest::mouseClick(widget_->viewport(), Qt::LeftButton, {}, At(item, 100, 100));
  ASSERT_EQ(elementCalls.size(), 2u);  // enter, click
  EXPECT_EQ(elementCalls[1].values[0], 0x10000);
  // Element 0 is the picture, which SetUp gave no callback, so this call can only have come
  // through the registered one.
  EXPECT_EQ(elementCalls[1].values[4], 0);
  // The registration isn't tied to this fixture's window. Left in place, it would receive calls
  // from pictures in later tests.
  CallInternalFunction_Ex(kSetElementCallback, nullptr);
}

TEST_F(IconList, APressReleasedOverAnotherElementIsNoClick) {
  const int32_t item = InsertItem_IcoListboxEx(list_, -1);
  ControlSetElemData_Button(list_, item, 2, true, u"", 0);
  ControlSetElemData_Text(list_, item, 1, true, u"t", 0);
  QTest::mousePress(widget_->viewport(), Qt::LeftButton, {}, At(item, 260, 160));
  QTest::mouseRelease(widget_->viewport(), Qt::LeftButton, {}, At(item, 20, 20));
  // Enter and leave calls may well be among the recorded ones, so only the click code is ruled
  // out.
  for (const ElementCall& call : elementCalls) EXPECT_NE(call.values[0], 0x10000);
}

// One change to a list of three items while the pointer is on item 1. movesTheHoveredItem tells
// whether item 1 gets another index or disappears.
struct ItemChange {
  const char* name;
  bool insert;    // else a removal
  int32_t index;  // -1: append, or remove every item
  bool movesTheHoveredItem;
};

// Googletest finds this overload by its name and prints the case's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const ItemChange& change, std::ostream* out) { *out << change.name; }

class IconListChange : public IconList, public ::testing::WithParamInterface<ItemChange> {
 protected:
  // A removal passes the index on as it is, so -1 clears the list.
  void Apply(const ItemChange& change) {
    if (change.insert)
      InsertItem_IcoListboxEx(list_, change.index);
    else
      DeleteItem_IcoListboxEx(list_, change.index);
  }
};

// Thumbnails are appended while the pointer rests on an item: an append or a
// change behind the hovered item leaves the pointer where it is; a change
// that moves or removes that item makes the pointer leave it at once, and
// only once.
TEST_P(IconListChange, ThePointerLeavesTheHoveredItemOnlyWhenItMovesOrGoes) {
  // Runs once for each change. The pointer itself doesn't move while the change is applied, so
  // whatever is logged then comes from the change alone.
  const ItemChange& change = GetParam();
  AddItemsWithButtons(3);
  LogItemEvents();
  MoveTo(At(1, 260, 160));
  // The item is entered before its element, and leaving goes the other way round: element first,
  // then item.
  ASSERT_EQ(pointerLog, (std::vector<std::string>{"item enter 1", "element enter 1/2"}));
  pointerLog.clear();
  const std::vector<std::string> leaving{"element leave 1/2", "item leave 1"};

  Apply(change);
  // The leave must name the old index. When item 0 is removed the hovered item becomes item 0, yet
  // the log says 1.
  EXPECT_EQ(pointerLog, change.movesTheHoveredItem ? leaving : std::vector<std::string>{});
  LeaveList();
  // The log now has to read the same in both cases. If the change already caused the leave,
  // leaving the list adds nothing; if not, the leave comes now.
  EXPECT_EQ(pointerLog, leaving);
}

// The hovered item has index 1. Inserting at 1 pushes it to 2 and counts as a move, while
// inserting at 2 leaves it alone.
INSTANTIATE_TEST_SUITE_P(Changes, IconListChange,
                         ::testing::Values(ItemChange{"Append", true, -1, false},
                                           ItemChange{"InsertBehind", true, 2, false},
                                           ItemChange{"InsertAtTheHoveredItem", true, 1, true},
                                           ItemChange{"InsertAtTheStart", true, 0, true},
                                           ItemChange{"RemoveBehind", false, 2, false},
                                           ItemChange{"RemoveTheHoveredItem", false, 1, true},
                                           ItemChange{"RemoveBefore", false, 0, true},
                                           ItemChange{"RemoveAll", false, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The download button is pressed while an item is appended: the release
// still clicks, once. A press on an item that moved is forgotten, even when
// the release falls on another item's button.
TEST_P(IconListChange, APressUnderWayOutlivesOnlyChangesThatLeaveItsItemInPlace) {
  const ItemChange& change = GetParam();
  AddItemsWithButtons(3);
  // Worked out before the change and used for both press and release, so the pointer stays at one
  // place in the viewport while the items shift under it.
  const QPoint button = At(1, 260, 160);
  QTest::mousePress(widget_->viewport(), Qt::LeftButton, {}, button);
  Apply(change);
  // Whatever now lies under the pointer shows its button.
  for (int32_t item = 0; item < GetItemCount_IcoListboxEx(list_); ++item)
    ControlSetElemData_Button(list_, item, 2, true, u"", 0);
  QTest::mouseRelease(widget_->viewport(), Qt::LeftButton, {}, button);
  // All items show their buttons by now, so after a move the missing click can't be explained by a
  // hidden button: the press itself was dropped. With every item removed, the release hits
  // nothing.
  EXPECT_EQ(ClickCount(), change.movesTheHoveredItem ? 0 : 1);
}

TEST_F(IconList, AQuickDoubleClickOnAnElementIsTwoClicks) {
  AddItemsWithButtons(1);
  testing::DoubleClick(widget_->viewport(), At(0, 262, 162));
  EXPECT_EQ(ClickCount(), 2);
  // The last entry has to be the second click, with nothing logged after it.
  EXPECT_EQ(pointerLog.back(), "click 0/2");
}

TEST_F(IconList, EachItemKeepsAKeyThatNoOtherItemGets) {
  // An empty list has no item 0, so the answer is kNoItemKey, and looking that key up finds
  // nothing.
  EXPECT_EQ(GetItemKey_IcoListboxEx(list_, 0), kNoItemKey);
  EXPECT_EQ(FindItem_IcoListboxEx(list_, kNoItemKey), -1);
  InsertItem_IcoListboxEx(list_, -1);
  InsertItem_IcoListboxEx(list_, -1);
  const ItemKey first = GetItemKey_IcoListboxEx(list_, 0);
  const ItemKey second = GetItemKey_IcoListboxEx(list_, 1);
  EXPECT_NE(first, kNoItemKey);
  EXPECT_NE(first, second);

  // The key follows its item to its new index, and names nothing once the
  // item is gone.
  InsertItem_IcoListboxEx(list_, 0);
  EXPECT_EQ(FindItem_IcoListboxEx(list_, first), 1);
  EXPECT_EQ(FindItem_IcoListboxEx(list_, second), 2);
  // Index 1 now holds the item that first belongs to, because the insertion moved it. Removing it
  // brings the second item from 2 down to 1.
  ASSERT_TRUE(DeleteItem_IcoListboxEx(list_, 1));
  EXPECT_EQ(FindItem_IcoListboxEx(list_, first), -1);
  EXPECT_EQ(FindItem_IcoListboxEx(list_, second), 1);

  // A new page under the same indexes: none of its items answers to an
  // old key.
  std::vector<ItemKey> old = {GetItemKey_IcoListboxEx(list_, 0), second};
  ASSERT_TRUE(DeleteItem_IcoListboxEx(list_, -1));
  for (int i = 0; i < 3; ++i) InsertItem_IcoListboxEx(list_, -1);
  for (const ItemKey key : old) EXPECT_EQ(FindItem_IcoListboxEx(list_, key), -1);
  for (int32_t item = 0; item < 3; ++item) {
    const ItemKey key = GetItemKey_IcoListboxEx(list_, item);
    EXPECT_EQ(std::count(old.begin(), old.end(), key), 0);
    EXPECT_EQ(FindItem_IcoListboxEx(list_, key), item);
    // Adding each new key to the list means the next items are compared with it too, so the new
    // keys must also differ from one another.
    old.push_back(key);
  }
  EXPECT_EQ(GetItemKey_IcoListboxEx(list_, 3), kNoItemKey);
  // A handle of 0 names no list: the lookups answer as they do for a missing item.
  EXPECT_EQ(GetItemKey_IcoListboxEx(0, 0), kNoItemKey);
  EXPECT_EQ(FindItem_IcoListboxEx(0, old.back()), -1);
}

// PNG keeps colours exactly, which lets the progress bar tests compare pixels with == after the
// picture has been written and read again.
std::string PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

ByteBuffer BytesOf(const std::string& bytes) { return ByteBuffer(bytes); }

// A 16 x 14 picture: its left six columns, its two middle ones and its
// right six each in a colour of their own.
ByteBuffer ThreePartPicture(QColor left, QColor middle, QColor right) {
  // A new QImage has undefined pixels. The three rectangles, 7 + 2 + 7 = 16 columns wide, cover
  // the whole picture, so none of them shows through.
  QImage image(16, 14, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, 7, 14, left);
  painter.fillRect(7, 0, 2, 14, middle);
  painter.fillRect(9, 0, 7, 14, right);
  // The painter has to finish before the image is saved.
  painter.end();
  return BytesOf(PngOf(image));
}

// The four colours differ clearly, so a single pixel of a drawn bar tells which part of which
// picture it came from.
const QColor kCapColour(0, 0, 255);
const QColor kTrackColour(128, 128, 128);
const QColor kFillColour(0, 200, 0);
const QColor kFailedColour(200, 0, 0);

// A list whose items show a thumbnail (element 0) and a progress bar
// (element 1) 120 x 14 at 20, 50.
class IconListProgressBar : public IconList {
 protected:
  // Given relative to the item, like the other element rectangles. BarPixel and FilledColumns add
  // the item's own position to it.
  static constexpr ElementRect kBar{20, 50, 120, 14};

  void SetUp() override {
    // The base class sets up list_ and widget_, which the lines after it use. The element setup is
    // then made again for two elements, with the progress bar's skin left to each test.
    IconList::SetUp();
    ASSERT_TRUE(ControlInsertElem(list_, 2));
    ASSERT_TRUE(ControlSetElemAttribute_Imsge(list_, 0, nullptr, {0, 0, 300, 200}));
    item_ = InsertItem_IcoListboxEx(list_, -1);
  }
  void UseSkin(std::span<const uint8_t> skin) {
    ASSERT_TRUE(ControlSetElemAttribute_Progressbar(list_, 1, nullptr, kBar, skin));
  }
  void UseTestSkin(bool withFailedPicture) {
    // The position in the list decides the role: track first, fill second and, if there is one,
    // the failed picture third.
    std::vector<ByteBuffer> pictures = {ThreePartPicture(kCapColour, kTrackColour, kCapColour),
                                        ThreePartPicture(kFillColour, kFillColour, kFillColour)};
    if (withFailedPicture) pictures.push_back(ThreePartPicture(kFailedColour, kFailedColour, kFailedColour));
    // Kept in a member so that the bytes outlast this function, since UseSkin passes on only a
    // span.
    skin_ = WriteBytesList(pictures);
    UseSkin(skin_.bytes());
  }
  void ShowThumbnail(QColor colour) {
    // As large as the picture element, 300 x 200, so the colour lies behind the whole bar.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(colour);
    const std::string png = PngOf(image);
    ControlSetElemData_Imsge(list_, item_, 0, true, BytesOf(png).bytes(), 2);
  }
  // The list as drawn now, at (x, y) of the bar.
  QColor BarPixel(int x, int y = kBar.height / 2) const {
    // grab() paints the viewport at this moment, so a changed value shows without waiting for the
    // event loop.
    const QImage shot = widget_->viewport()->grab().toImage();
    return shot.pixelColor(widget_->ItemRect(item_).topLeft() + QPoint(kBar.left + x, kBar.top + y));
  }
  // The columns of the bar's middle row that show the fill.
  std::vector<int> FilledColumns() const {
    // One picture serves the whole row. Besides being cheaper than a grab for each column, this
    // keeps a moving bar from changing between two columns.
    const QImage shot = widget_->viewport()->grab().toImage();
    const QPoint origin = widget_->ItemRect(item_).topLeft() + QPoint(kBar.left, kBar.top + kBar.height / 2);
    std::vector<int> columns;
    for (int x = 0; x < kBar.width; ++x)
      if (shot.pixelColor(origin + QPoint(x, 0)) == kFillColour) columns.push_back(x);
    return columns;
  }

  int32_t item_ = -1;
  ByteBuffer skin_;
};

TEST_F(IconListProgressBar, AShareFillsThatPartOfTheTrackWhoseEndsKeepTheirShape) {
  UseTestSkin(true);
  ASSERT_TRUE(ControlSetElemData_Progressbar(list_, item_, 1, true, 0));
  // The track's ends are drawn at their own width, its middle stretched.
  EXPECT_EQ(BarPixel(2), kCapColour);
  EXPECT_EQ(BarPixel(60), kTrackColour);
  EXPECT_EQ(BarPixel(117), kCapColour);
  EXPECT_TRUE(FilledColumns().empty());

  for (const int32_t share : {25, 50, 100}) {
    ASSERT_TRUE(ControlSetElemData_Progressbar(list_, item_, 1, true, share));
    const std::vector<int> filled = FilledColumns();
    ASSERT_FALSE(filled.empty()) << share;
    EXPECT_EQ(filled.front(), 0) << share;
    // The bar is 120 wide, so a share of 25 fills 120 * 25 / 100 = 30 columns and the last of them
    // is column 29.
    EXPECT_EQ(filled.back() + 1, kBar.width * share / 100) << share;
  }
  // Beyond the whole is the whole; a hidden bar is not drawn.
  ASSERT_TRUE(ControlSetElemData_Progressbar(list_, item_, 1, true, 250));
  EXPECT_EQ(FilledColumns().size(), static_cast<size_t>(kBar.width));
  ASSERT_TRUE(ControlSetElemData_Progressbar(list_, item_, 1, false, 50));
  // The check looks for the track's colour, since with the bar hidden not even the track may be
  // drawn.
  EXPECT_NE(BarPixel(60), kTrackColour);
  EXPECT_FALSE(ControlSetElemData_Progressbar(list_, item_ + 1, 1, true, 50));
}

TEST_F(IconListProgressBar, AFailedBarShowsTheSkinsFailedPictureOrRed) {
  for (const bool withFailedPicture : {true, false}) {
    UseTestSkin(withFailedPicture);
    ASSERT_TRUE(ControlSetElemData_Progressbar(list_, item_, 1, true, kProgressFailed));
    // Without a third picture in the skin the list falls back to a red of its own, 224, 49, 49.
    const QColor expected = withFailedPicture ? kFailedColour : QColor(224, 49, 49);
    // Columns near both ends and in the middle, because a failed bar is shown over its full width
    // and not as a share.
    for (const int x : {1, 60, 118}) EXPECT_EQ(BarPixel(x), expected) << withFailedPicture << " at " << x;
    EXPECT_EQ(ControlGetElemState(list_, item_, 1)->value, kProgressFailed);
  }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Only watches the widget: the count goes up for each paint event from here on.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    // Returning false lets the event go on to the widget, which still has to paint itself.
    return false;
  }
};

TEST_F(IconListProgressBar, ABusyBarSweepsASegmentAlongTheTrackUntilItGoes) {
  UseTestSkin(true);
  ASSERT_TRUE(ControlSetElemData_Progressbar(list_, item_, 1, true, kProgressBusy));
  // A quarter of the bar at most, somewhere along it, and elsewhere a
  // moment later.
  std::vector<std::vector<int>> seen;
  // The deadline only keeps a bar that stands still from looping forever. Normally four different
  // pictures are seen well before it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (seen.size() < 4 && std::chrono::steady_clock::now() < deadline) {
    PumpEventsFor(std::chrono::milliseconds(150));
    const std::vector<int> filled = FilledColumns();
    // A quarter of 120 is 30 columns. Fewer are allowed, and an empty picture is skipped below.
    EXPECT_LE(filled.size(), static_cast<size_t>(kBar.width / 4));
    // A picture counts only if it differs from the one before, so four entries mean that the
    // segment moved at least three times.
    if (!filled.empty() && (seen.empty() || seen.back() != filled)) seen.push_back(filled);
  }
  EXPECT_EQ(seen.size(), 4u);

  // The list draws a busy bar afresh by itself, and stops once none shows.
  PaintCounter counter(widget_->viewport());
  PumpEventsFor(std::chrono::milliseconds(400));
  // Nothing but the event loop runs during these 400 ms, so the paints must come from the list's
  // own timing.
  EXPECT_GE(counter.paints, 4);
  ASSERT_TRUE(ControlSetElemData_Progressbar(list_, item_, 1, true, 0));
  EXPECT_TRUE(FilledColumns().empty());
  // Lets paints that are already under way go through, and the grab above paints as well. Only
  // then does the count start again at zero.
  PumpEventsFor(std::chrono::milliseconds(200));
  counter.paints = 0;
  PumpEventsFor(std::chrono::milliseconds(400));
  // Once no busy bar shows, the list has to stop repainting altogether.
  EXPECT_EQ(counter.paints, 0);
}

// The program's own skin over a white and over a black thumbnail: the
// track, the fill and the failed bar each stand out from both.
TEST_F(IconListProgressBar, TheProgramsBarReadsOverLightAndDarkPictures) {
  const ByteBuffer skin = LoadResourceData(505);
  UseSkin(skin.bytes());
  // Adds the difference in lightness, up to 255, to a quarter of the difference in hue. White
  // against black gives 255, since both have the same undefined hue. The hue part lets two colours
  // of like lightness still count as different.
  const auto contrast = [](QColor a, QColor b) {
    return std::abs(a.lightness() - b.lightness()) + std::abs(a.hue() - b.hue()) / 4;
  };
  for (const QColor background : {QColor(Qt::white), QColor(Qt::black), QColor(0x15, 0xaa, 0xbf)}) {
    ShowThumbnail(background);
    // Nothing filled, everything filled and failed: between them they show the track, the fill and
    // the failed look.
    for (const int32_t value : {0, 100, kProgressFailed}) {
      ASSERT_TRUE(ControlSetElemData_Progressbar(list_, item_, 1, true, value));
      // The rim at the top edge, and the inside along the middle.
      const QColor rim = BarPixel(60, 1);
      const QColor inside = BarPixel(60);
      // One of the two is enough against the background, because the next check has rim and inside
      // stand out from each other in every case.
      EXPECT_TRUE(contrast(rim, background) >= 80 || contrast(inside, background) >= 80)
          << background.name().toStdString() << " value " << value;
      EXPECT_GE(contrast(inside, rim), 80) << background.name().toStdString() << " value " << value;
    }
  }
}

}  // namespace
}  // namespace bz::kit
