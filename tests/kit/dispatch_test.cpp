// An exception thrown by a handler never unwinds through the toolkit: the
// kit ends its loops and the call that runs the loop throws it again.

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "kit/folder_picker.h"
#include "kit/kernel.h"
#include "kit/layout_loader.h"
#include "kit/lookup.h"
#include "kit/message_box.h"
#include "kit/tasks.h"
#include "kit_test_support.h"
#include "test_window.h"

namespace bz::kit {
namespace {

using testing::FindControl;
using testing::WindowLayoutWith;
using testing::Recorder;
using testing::TestWindow;

constexpr const char* kControls = R"(
[list]
kind = IconList
parent = body
geometry = 0, 0, 100, 100
[button]
kind = Button
parent = body
geometry = 100, 100, 40, 20
)";

// A type of its own, so that the checks can't be satisfied by some other runtime_error coming out
// of the kit.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Has the signature of a click handler, so it can be stored directly in ClickEvent.
int32_t Throw(Object&, SuperbuttonEx&, int32_t, Handle, int32_t, int32_t, int32_t, int32_t, int32_t) {
  throw Failure("from the handler");
}

class Dispatch : public testing::KitTest {
 protected:
  TestWindow window_{WindowLayoutWith(kControls)};
  Recorder recorder_;
};

TEST_F(Dispatch, AHandlersExceptionEndsTheLoopAndComesOutOfItWithoutADestroyMessage) {
  recorder_.Watch(window_.Get<WindowBoxEx>("box").DestroyEvent, "destroy");
  window_.Get<SuperbuttonEx>("button").ClickEvent.Store(&Throw, recorder_.cell);
  // The zero timer fires only once a loop is running, so the click, and with it the exception,
  // happens inside RunWindowLoop.
  QTimer::singleShot(0, [] { QTest::mouseClick(FindControl("button"), Qt::LeftButton); });
  try {
    RunWindowLoop(window_.box());
    FAIL() << "no exception";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "from the handler");
  }
  // The exception takes the window down, yet the destroy handler stays silent: the recorder is
  // still empty although the box has no widget any more.
  EXPECT_EQ(WidgetOf(window_.box()), nullptr);
  EXPECT_TRUE(recorder_.events.empty());
  // The kit is usable again afterwards.
  TestWindow again(WindowLayoutWith(kControls));
  EXPECT_NE(WidgetOf(again.box()), nullptr);
}

TEST_F(Dispatch, AnExceptionInsideANestedLoopEndsEveryLoop) {
  window_.Get<SuperbuttonEx>("button").ClickEvent.Store(&Throw, recorder_.cell);
  bool nestedReturned = false;
  int pickerCalls = 0;
  const FolderPicker previous = SetFolderPicker([&](const Text&) {
    ++pickerCalls;
    return Text(u"/tmp");
  });
  QTimer::singleShot(0, [&] {
    // Queued from within the outer loop, this click is handled by the nested loop on the next
    // line, so the handler throws two loops deep.
    QTimer::singleShot(0, [] { QTest::mouseClick(FindControl("button"), Qt::LeftButton); });
    // With an hour to run, this can only come back in time if the exception ended the loop.
    PumpEventsFor(std::chrono::hours(1));
    // Reached only because the nested call returns normally. The exception is held until
    // RunWindowLoop, the outermost call, throws it.
    nestedReturned = true;
    // Later loops, boxes and pickers return at once until the exception is out.
    PumpEventsFor(std::chrono::hours(1));
    EXPECT_EQ(PresentMessageBox(u"not shown", u"c", 0), 0);
    EXPECT_EQ(PickFolder(u"not shown"), u"");
  });
  EXPECT_THROW(RunWindowLoop(window_.box()), Failure);
  // The picker is shared by the whole process, so it is put back for later tests.
  SetFolderPicker(previous);
  EXPECT_TRUE(nestedReturned);
  EXPECT_EQ(pickerCalls, 0);
}

TEST_F(Dispatch, AWorkersTaskThatThrowsReleasesTheWorkerAndEndsTheLoop) {
  int32_t workerResult = -1;
  // The worker waits for its task, and the task is carried out by the loop below. The exception
  // therefore surfaces from RunWindowLoop and not in the worker.
  std::thread worker([&] {
    workerResult = ControlSubmitTask(window_.HandleOf("list"), kWaitForTask,
                                     [](Handle, int32_t, int32_t, int32_t) -> int32_t { throw Failure("task"); }, 1, 0);
  });
  EXPECT_THROW(RunWindowLoop(window_.box()), Failure);
  // Joining comes before the check because the worker writes workerResult. The join would hang if
  // the failed task left the worker waiting. It is released with 0, which differs from the initial
  // -1.
  worker.join();
  EXPECT_EQ(workerResult, 0);
}

TEST_F(Dispatch, AnExceptionFromTheCreateHandlerComesOutOfLoadControlEx) {
  static std::vector<ControlEx*> order;
  static WindowBoxEx box;
  order = {&box};
  box.CreateEvent.Store(+[](Object&, WindowBoxEx&, int32_t, Handle, uint32_t, uintptr_t, intptr_t) -> int32_t {
    throw Failure("create");
  }, recorder_.cell);
  // The cursor hands out the bindings one by one. The order holds only the box, so later bind
  // requests get nothing.
  BindingCursor cursor{order};
  const ByteBuffer layout = WindowLayoutWith(kControls);
  EXPECT_THROW(LoadControlEx(kBuildAndRunWindow, layout.bytes(), +[](int32_t request, int32_t, BindRecord& out,
                                                                    BindingCursor& c) {
    if (request == kBinderBindControl && c.next < c.bindings.size()) out.binding = c.bindings[c.next++];
    return 0;
  }, cursor), Failure);
  EXPECT_EQ(FindControl("box"), nullptr);
  // The binding is static and outlives this test, while the handler was stored with the fixture's
  // recorder cell. Clearing it keeps that reference from being left behind.
  box.CreateEvent.Clear();
}

}  // namespace
}  // namespace bz::kit
