// Building windows from layouts: controls, their places, their bindings and
// the create message.

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "kit/control_attributes.h"
#include "kit/detail/button_widget.h"
#include "kit/detail/small_widgets.h"
#include "kit/detail/window_widgets.h"
#include "kit/format/layout_record.h"
#include "kit/format/layout_schema.h"
#include "kit/layout_loader.h"
#include "kit/lookup.h"
#include "kit_test_support.h"
#include "test_window.h"

namespace bz::kit {
namespace {

using testing::FindControl;
using testing::WindowLayoutWith;
using testing::Recorder;
using testing::TestWindow;

class WindowBuild : public testing::KitTest {};

// Walks the record tree beside the widget tree, comparing each widget with its own record. A
// failed ASSERT leaves only the current call, so the siblings of a missing control are still
// checked.
void ExpectEveryControlPlaced(const LayoutRecord& record, QWidget* parent, bool isRoot) {
  const std::string name = Utf16ToUtf8(record.TextAt(0));
  SCOPED_TRACE(name);
  // Widgets are found by object name, so the names in a layout must be unique for this check to
  // mean anything.
  QWidget* widget = FindControl(QString::fromStdString(name));
  ASSERT_NE(widget, nullptr);
  if (isRoot) {
    EXPECT_TRUE(widget->isWindow());
    // Only the root's size is compared, not its position on the screen.
    EXPECT_EQ(widget->size(), QSize(record.Number(window_box_property::kWidth),
                                    record.Number(window_box_property::kHeight)));
  } else if (record.Number(control_property::kKind) == kWindowKind) {
    EXPECT_EQ(widget->parentWidget(), parent);
    // A control of the Window kind fills its parent's whole area, whatever geometry its record
    // gives.
    EXPECT_EQ(widget->geometry(), parent->rect());
  } else {
    const int32_t page = record.Number(control_property::kPage);
    auto* tab = dynamic_cast<detail::TabWidget*>(parent);
    // Pages count from 1 in the record and from 0 in the widget, so page 2 means Page(1). With
    // page 0, or a parent that is no tab, the control stands directly in its parent.
    EXPECT_EQ(widget->parentWidget(), tab && page > 0 ? tab->Page(page - 1) : parent);
    namespace p = control_property;
    EXPECT_EQ(widget->geometry(),
              QRect(record.Number(p::kLeft), record.Number(p::kTop), record.Number(p::kWidth), record.Number(p::kHeight)));
  }
  EXPECT_NE(HandleOf(widget), 0u);
  for (const LayoutRecord& child : record.children) ExpectEveryControlPlaced(child, widget, false);
}

TEST_F(WindowBuild, EveryControlStandsInItsParentOrPageWithItsGeometry) {
  const ByteBuffer layout = testing::MainWindowLayout();
  TestWindow window(layout);
  // The expected places are read from the same bytes the window was built from, so the test needs
  // no table of its own.
  ExpectEveryControlPlaced(*ReadLayoutRecord(layout.bytes()), nullptr, true);
  EXPECT_TRUE(FindControl("Exui主窗口")->isVisible());
  EXPECT_EQ(FindControl("Exui主窗口")->windowTitle(), QStringLiteral("Exui主窗口"));
}

TEST_F(WindowBuild, TheBinderIsAskedOncePerControlInLayoutOrderWithItsKind) {
  TestWindow window(testing::MainWindowLayout());
  const auto& requests = window.requests();
  // One opening request plus one for each of the 28 controls.
  ASSERT_EQ(requests.size(), 29u);
  EXPECT_EQ(requests[0].first, kBinderBegin);
  // The kinds in layout order, a parent ahead of its children, starting with the window box
  // itself. A change to the main window's layout must be followed here.
  const int32_t kinds[] = {100, 1000, 1300, 2900, 1800, 1800, 1800, 1800, 1800, 2600, 1500, 1800, 1800, 1800,
                           2500, 1500, 2500, 1500, 1500, 2500, 1800, 1800, 1800, 1800, 1800, 1800, 1800, 1800};
  // Shifted by one because requests[0] is the opening request, which belongs to no control.
  for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(requests[i + 1], std::make_pair(kBinderBindControl, kinds[i])) << i;
  // The n-th binding drives the n-th control.
  EXPECT_EQ(window.bindings()[0]->handle(), HandleOf(FindControl("Exui主窗口")));
  EXPECT_EQ(window.bindings()[27]->handle(), HandleOf(FindControl("超级按钮EX_最小化")));
  // Checks the link in both directions: the binding knows its handle, and the handle leads back to
  // the same binding.
  for (ControlEx* binding : window.bindings()) EXPECT_EQ(BindingOf(binding->handle()), binding);
}

TEST_F(WindowBuild, ShowsCaptionsTextsAndSelectedStates) {
  TestWindow window(testing::MainWindowLayout());
  EXPECT_EQ(FindControl<detail::ButtonWidget>("超级按钮EX_动画")->look().caption, QStringLiteral("二次元"));
  EXPECT_EQ(GetAttribute_SuperbuttonEx(window.HandleOf("超级按钮EX_动画"), 8), 1);
  EXPECT_EQ(GetAttribute_SuperbuttonEx(window.HandleOf("超级按钮EX_真人"), 8), 0);
  EXPECT_EQ(FindControl<QLabel>("标签EX_1")->text(), QStringLiteral("分类："));
  EXPECT_EQ(FindControl<QLineEdit>("编辑框EX_页数")->text(), QStringLiteral("1"));
  EXPECT_EQ(FindControl<detail::ComboWidget>("组合框EX_分类")->placeholderText(), QStringLiteral("选择类型"));
  EXPECT_EQ(GetAttribute_SelectthefolderEx(window.HandleOf("选择夹EX_1"), 8), 0);
  // Together with the next check this shows that only the controls of the selected page are
  // visible, although those of the other pages are built too.
  EXPECT_TRUE(FindControl("超级按钮EX_常规")->isVisible());
  EXPECT_FALSE(FindControl("超级按钮EX_工作场合")->isVisible());  // on the page not shown
  const auto* header = FindControl<detail::ButtonWidget>("超级按钮EX_壁纸");
  EXPECT_EQ(header->look().captionFont.pixelSize(), 18);
  EXPECT_TRUE(header->look().captionFont.bold());
  EXPECT_EQ(header->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(header->look().icon.isNull());
  EXPECT_EQ(FindControl<detail::ButtonWidget>("超级按钮EX_关闭")->look().skin.size(), 3u);
}

TEST_F(WindowBuild, TheCreateMessageComesOnceWhenEveryControlIsBoundAndShown) {
  struct Seen {
    int creates = 0;
    bool allBound = false;
    bool shown = false;
  };
  // The handler below becomes a plain function pointer and so can capture nothing; what it shares
  // with the test has to be static.
  static Seen seen;
  // A static outlives the test, so it is reset in case the test is run again in the same process.
  seen = {};
  static std::vector<ControlEx*> order;
  // Records nothing here. It only supplies the owner cell that Store needs, and must live until
  // the load is over.
  Recorder watcher;
  const OwnerRef cell = watcher.cell;
  const ByteBuffer layout = testing::MainWindowLayout();
  std::vector<std::unique_ptr<ControlEx>> owned;
  owned.push_back(std::make_unique<WindowBoxEx>());
  // With the WindowBoxEx this makes 28 bindings, one per control. The binder below takes the next
  // one without checking the end, so the number must match the layout. Only the root needs its
  // real class, for its CreateEvent.
  for (int i = 1; i < 28; ++i) owned.push_back(std::make_unique<ControlEx>());
  order.clear();
  for (auto& b : owned) order.push_back(b.get());
  // Stored before the load because the message is raised while LoadControlEx is still running; a
  // handler added afterwards would miss it.
  static_cast<WindowBoxEx&>(*owned[0]).CreateEvent.Store(
      +[](Object&, WindowBoxEx& box, int32_t, Handle, uint32_t message, uintptr_t, intptr_t) -> int32_t {
        ++seen.creates;
        // Starts from whether the message is the create message. The loop can then only turn the
        // flag false, for a binding with no handle or no widget.
        seen.allBound = message == kCreateMessage;
        for (ControlEx* b : order) seen.allBound = seen.allBound && b->handle() != 0 && WidgetOf(b->handle());
        seen.shown = WidgetOf(box.handle())->isVisible();
        return 0;
      },
      cell);
  BindingCursor cursor{order};
  LoadControlEx(kBuildWindow, layout.bytes(), +[](int32_t request, int32_t, BindRecord& out, BindingCursor& c) {
    // Only bind requests advance the cursor; the opening request must not use up the root's
    // binding.
    if (request == kBinderBindControl) out.binding = c.bindings[c.next++];
    return 0;
  }, cursor);
  EXPECT_EQ(seen.creates, 1);
  EXPECT_TRUE(seen.allBound);
  EXPECT_TRUE(seen.shown);
}

TEST_F(WindowBuild, BytesThatAreNoWindowLayoutBuildNothing) {
  LayoutRecord buttonRoot;
  // A well-formed record whose root is a button, so it is refused for its kind and not for its
  // bytes.
  buttonRoot.properties = {Text(u"b"), int32_t{0}, int32_t{kButtonKind}};
  const ByteBuffer notLayouts[] = {ByteBuffer(), ByteBuffer(std::string_view("not a layout at all")),
                                   WriteLayoutRecord(buttonRoot)};
  for (const ByteBuffer& bytes : notLayouts) {
    TestWindow window(bytes);
    EXPECT_EQ(window.box(), 0u);
    // Not even the opening request was made, so the bytes were refused before the binder came into
    // play.
    EXPECT_TRUE(window.requests().empty());
  }
  // No half-built window may be left behind by the refused layouts.
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(WindowBuild, AControlOfUnknownKindIsLeftOutWithItsChildren) {
  auto root = ReadLayoutRecord(WindowLayoutWith(R"(
[label]
kind = Label
parent = body
geometry = 1, 2, 30, 20
[inner]
kind = Label
parent = label
geometry = 0, 0, 5, 5
[after]
kind = Label
parent = body
geometry = 1, 40, 30, 20
)")
                               .bytes());
  ASSERT_TRUE(root);
  // The kind is changed in the record, after translation. The first child of the root is body, and
  // the first child of body is label.
  root->children[0].children[0].properties[control_property::kKind] = int32_t{4242};
  // TestWindow makes bindings for all five records, but the loader asks for only three. The one
  // made for label therefore goes to after, so the checks look widgets up by name and do not use
  // HandleOf.
  TestWindow window(WriteLayoutRecord(*root));
  EXPECT_EQ(FindControl("label"), nullptr);
  // This label has a valid kind itself and is missing only because its parent was left out.
  EXPECT_EQ(FindControl("inner"), nullptr);
  ASSERT_NE(FindControl("after"), nullptr);
  // The left-out controls were never offered to the binder.
  EXPECT_EQ(window.requests().size(), 1u + 3u);
}

TEST_F(WindowBuild, AControlWithoutBindingRaisesNothing) {
  // The cursor is empty and the binder never sets out.binding, so every control here is built
  // without a binding.
  BindingCursor cursor{};
  const Handle box = LoadControlEx(kBuildWindow, WindowLayoutWith(R"(
[b]
kind = Button
parent = body
geometry = 10, 10, 40, 20
)").bytes(), +[](int32_t, int32_t, BindRecord&, BindingCursor&) { return 0; }, cursor);
  ASSERT_NE(box, 0u);
  // The click must pass quietly, as there is no binding to raise an event on.
  QTest::mouseClick(FindControl("b"), Qt::LeftButton);
  EXPECT_EQ(BindingOf(HandleOf(FindControl("b"))), nullptr);
}

}  // namespace
}  // namespace bz::kit
