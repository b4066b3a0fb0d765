// Taking a window down from a handler that runs inside a pause, nested in
// the delivery of another event to the same window: the toolkit goes on
// with that delivery once the pause returns, so the window's widgets must
// outlive it, and every loop run inside the window's life ends.

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "kit/folder_picker.h"
#include "kit/kernel.h"
#include "kit/layout_loader.h"
#include "kit/lookup.h"
#include "kit/message_box.h"
#include "kit/window_box.h"
#include "kit_test_support.h"
#include "test_window.h"

namespace bz::kit {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using testing::FindControl;
using testing::Recorder;
using testing::TestWindow;
using testing::WindowLayoutWith;

constexpr const char* kControls = R"(
[search]
kind = Button
parent = body
geometry = 10, 10, 40, 20
[close]
kind = Button
parent = body
geometry = 60, 10, 40, 20
)";

// What the click handlers do; a handler stored in a slot is a plain
// function, so it reaches the test through this.
std::function<void()> onSearchClick;
std::function<void()> onCloseClick;

int32_t RunSearchClick(Object&, SuperbuttonEx&, int32_t, Handle, int32_t, int32_t, int32_t, int32_t, int32_t) {
  onSearchClick();
  return 0;
}

int32_t RunCloseClick(Object&, SuperbuttonEx&, int32_t, Handle, int32_t, int32_t, int32_t, int32_t, int32_t) {
  onCloseClick();
  return 0;
}

class Closing : public testing::KitTest {
 protected:
  Closing() {
    window_.Get<SuperbuttonEx>("search").ClickEvent.Store(&RunSearchClick, recorder_.cell);
    window_.Get<SuperbuttonEx>("close").ClickEvent.Store(&RunCloseClick, recorder_.cell);
    recorder_.Watch(window_.Get<WindowBoxEx>("box").DestroyEvent, "destroy");
    onCloseClick = [this] { Destroy_WindowBoxEx(window_.box()); };
  }
  ~Closing() override {
    onSearchClick = nullptr;
    onCloseClick = nullptr;
  }

  // Clicks `name` from the window's loop once it runs, as a person would.
  static void ClickSoon(const char* name, milliseconds after = milliseconds(0)) {
    QTimer::singleShot(after, [name] { QTest::mouseClick(FindControl(name), Qt::LeftButton); });
  }

  size_t DestroyMessages() const { return recorder_.events.size(); }

  TestWindow window_{WindowLayoutWith(kControls)};
  Recorder recorder_;
};

TEST_F(Closing, TheWindowsWidgetsOutliveTheClickWhosePauseClosedTheWindow) {
  const QPointer<QWidget> searchButton = FindControl("search");
  const QPointer<QWidget> box = FindControl("box");
  struct {
    bool firstPauseRanOut = true;
    bool secondPauseRanOut = true;
    bool buttonAliveAfterThePauses = false;
    bool buttonAnswersAfterThePauses = true;
  } seen;
  onSearchClick = [&] {
    ClickSoon("close", milliseconds(20));
    seen.firstPauseRanOut = PumpEventsFor(hours(1));
    // A second pause in the same click, as a search loop makes one after
    // another: the toolkit's own deferred deletion would free the window
    // here, under the click still being delivered.
    seen.secondPauseRanOut = PumpEventsFor(milliseconds(20));
    seen.buttonAliveAfterThePauses = !searchButton.isNull();
    seen.buttonAnswersAfterThePauses = WidgetOf(window_.HandleOf("search")) != nullptr;
  };
  ClickSoon("search");
  RunWindowLoop(window_.box());

  EXPECT_FALSE(seen.firstPauseRanOut);
  EXPECT_FALSE(seen.secondPauseRanOut);
  EXPECT_TRUE(seen.buttonAliveAfterThePauses);
  EXPECT_FALSE(seen.buttonAnswersAfterThePauses);
  EXPECT_EQ(DestroyMessages(), 1u);
  // Freed once the window's loop has returned.
  EXPECT_TRUE(searchButton.isNull());
  EXPECT_TRUE(box.isNull());
}

TEST_F(Closing, APauseAfterTheCloseOutsideTheWindowsLoopsStillLeavesTheClickedButtonAlive) {
  // The click comes from outside every loop, so the pause after the close
  // runs its time: the toolkit's deferred deletion would run in it.
  const QPointer<QWidget> searchButton = FindControl("search");
  bool secondPauseRanOut = false;
  bool buttonAliveAfterThePauses = false;
  onSearchClick = [&] {
    ClickSoon("close");
    PumpEventsFor(hours(1));
    secondPauseRanOut = PumpEventsFor(milliseconds(20));
    buttonAliveAfterThePauses = !searchButton.isNull();
  };
  QTest::mouseClick(searchButton, Qt::LeftButton);
  EXPECT_TRUE(secondPauseRanOut);
  EXPECT_TRUE(buttonAliveAfterThePauses);
  EXPECT_EQ(DestroyMessages(), 1u);
}

TEST_F(Closing, TheWidgetsOfAWindowClosedOutsideAnyLoopWaitForTheNextWindow) {
  const QPointer<QWidget> box = FindControl("box");
  QTest::mouseClick(FindControl("close"), Qt::LeftButton);
  EXPECT_EQ(DestroyMessages(), 1u);
  EXPECT_EQ(WidgetOf(window_.box()), nullptr);
  ASSERT_FALSE(box.isNull());
  EXPECT_FALSE(box->isVisible());
  const TestWindow next(WindowLayoutWith(kControls));
  EXPECT_TRUE(box.isNull());
  EXPECT_NE(WidgetOf(next.box()), nullptr);
}

TEST_F(Closing, ClosingEndsTheBoxesPickersAndPausesOpenInsideTheWindow) {
  struct {
    int32_t boxAnswer = -1;
    bool boxWasUp = false;
    Text picked = u"unset";
    bool pickerWasUp = false;
    bool laterPauseRanOut = true;
  } seen;
  // A message box, inside it a picker, inside that a pause in which the
  // close button is clicked: everything returns, innermost first.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      seen.boxWasUp = FindControl<QMessageBox>("messageBox") != nullptr;
      QTimer::singleShot(0, [&] {
        seen.pickerWasUp = FindControl<QFileDialog>("folderPicker") != nullptr;
        ClickSoon("close");
        PumpEventsFor(hours(1));
        seen.laterPauseRanOut = PumpEventsFor(milliseconds(10));
      });
      seen.picked = PickFolder(u"保存图片位置");
    });
    seen.boxAnswer = PresentMessageBox(u"文本", u"提示", 0);
  });
  RunWindowLoop(window_.box());

  EXPECT_TRUE(seen.boxWasUp);
  EXPECT_EQ(seen.boxAnswer, 1);
  EXPECT_TRUE(seen.pickerWasUp);
  EXPECT_EQ(seen.picked, u"");
  EXPECT_FALSE(seen.laterPauseRanOut);
  EXPECT_EQ(DestroyMessages(), 1u);
  EXPECT_EQ(FindControl("messageBox"), nullptr);
  EXPECT_EQ(FindControl("folderPicker"), nullptr);
  // Once every loop of the closed window has returned, pauses run again.
  EXPECT_TRUE(PumpEventsFor(milliseconds(1)));
}

TEST_F(Closing, AWindowOpenedAndClosedInsideAPauseLeavesThePauseRunning) {
  QTimer::singleShot(0, [] {
    const TestWindow inner(WindowLayoutWith(kControls));
    Destroy_WindowBoxEx(inner.box());
  });
  EXPECT_TRUE(PumpEventsFor(milliseconds(50)));
  EXPECT_NE(WidgetOf(window_.box()), nullptr);
}

TEST_F(Closing, ThePickerLeavesTheWindowUsableAndASecondPickerOpensInsideTheFirst) {
  struct {
    int pickersUp = 0;
    bool windowEnabled = false;
    Text inner = u"unset";
  } seen;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      const QWidgetList tops = QApplication::topLevelWidgets();
      seen.pickersUp = static_cast<int>(std::count_if(tops.begin(), tops.end(), [](const QWidget* top) {
        return top->objectName() == "folderPicker" && top->isVisible();
      }));
      seen.windowEnabled = FindControl("search")->isEnabled() && !QApplication::activeModalWidget();
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    });
    seen.inner = PickFolder(u"第二个");
  });
  const Text outer = PickFolder(u"第一个");
  EXPECT_EQ(seen.pickersUp, 2);
  EXPECT_TRUE(seen.windowEnabled);
  EXPECT_EQ(seen.inner, u"");
  EXPECT_EQ(outer, u"");
  EXPECT_EQ(DestroyMessages(), 0u);
}

}  // namespace
}  // namespace bz::kit
