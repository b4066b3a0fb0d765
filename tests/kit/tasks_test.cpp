// Task submission to the UI thread from any thread, and that it never
// deadlocks.

#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "kit/kernel.h"
#include "kit/layout_loader.h"
#include "kit/tasks.h"
#include "kit/window_box.h"
#include "kit_test_support.h"
#include "test_window.h"

namespace bz::kit {
namespace {

using testing::WindowLayoutWith;
using testing::TestWindow;

constexpr const char* kControls = R"(
[list]
kind = IconList
parent = body
geometry = 0, 0, 100, 100
)";

class Tasks : public testing::KitTest {
 protected:
  void TearDown() override {
    SetTaskQueuedObserver(nullptr);
    KitTest::TearDown();
  }
  TestWindow window_{WindowLayoutWith(kControls)};
  Handle list_ = window_.HandleOf("list");
};

TEST_F(Tasks, FromTheUiThreadATaskRunsAtOnce) {
  int runs = 0;
  const int32_t result = ControlSubmitTask(list_, kWaitForTask, [&](Handle control, int32_t mode, int32_t code,
                                                                    int32_t value) {
    ++runs;
    EXPECT_EQ(control, list_);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(code, 1);
    return value * 2;
  }, 1, 21);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ControlSubmitTask(list_, 1, [](Handle, int32_t, int32_t, int32_t) { return 5; }, 0, 0), 0);
}

TEST_F(Tasks, AWorkersTaskRunsOnTheUiThreadWhileTheWorkerWaits) {
  const std::thread::id ui = std::this_thread::get_id();
  std::thread::id ranOn;
  bool finishedInTask = false;
  int32_t workerResult = -1;
  std::thread worker([&] {
    workerResult = ControlSubmitTask(list_, kWaitForTask, [&](Handle, int32_t, int32_t, int32_t value) {
      ranOn = std::this_thread::get_id();
      finishedInTask = true;
      Destroy_WindowBoxEx(window_.box());
      return value + 1;
    }, 1, 6);
    // The worker went on only after the task had run.
    EXPECT_TRUE(finishedInTask);
  });
  RunWindowLoop(window_.box());
  worker.join();
  EXPECT_EQ(ranOn, ui);
  EXPECT_EQ(workerResult, 7);
}

TEST_F(Tasks, AWorkerWaitingOnAWindowThatIsDestroyedIsReleasedWithZero) {
  std::promise<void> queued;
  SetTaskQueuedObserver([&] { queued.set_value(); });
  bool ran = false;
  int32_t workerResult = -1;
  std::thread worker;
  // The UI thread is busy in a handler of its own while the worker's task
  // waits in the queue; then the handler closes the window.
  QTimer::singleShot(0, [&] {
    worker = std::thread([&] {
      workerResult = ControlSubmitTask(list_, kWaitForTask, [&](Handle, int32_t, int32_t, int32_t) {
        ran = true;
        return 1;
      }, 1, 0);
    });
    queued.get_future().wait();
    Destroy_WindowBoxEx(window_.box());
  });
  RunWindowLoop(window_.box());
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(workerResult, 0);
  // Once the window is gone, a submission answers 0 without running.
  EXPECT_EQ(ControlSubmitTask(list_, kWaitForTask, [&](Handle, int32_t, int32_t, int32_t) {
    ran = true;
    return 1;
  }, 1, 0), 0);
  EXPECT_FALSE(ran);
}

TEST_F(Tasks, AfterShutDownSubmissionsAnswerZeroWithoutRunning) {
  std::promise<void> queued;
  SetTaskQueuedObserver([&] { queued.set_value(); });
  int32_t workerResult = -1;
  bool ran = false;
  std::thread worker([&] {
    workerResult = ControlSubmitTask(list_, kWaitForTask, [&](Handle, int32_t, int32_t, int32_t) {
      ran = true;
      return 1;
    }, 1, 0);
  });
  queued.get_future().wait();
  UnloadKernel();
  worker.join();
  EXPECT_EQ(workerResult, 0);
  std::thread late([&] {
    EXPECT_EQ(ControlSubmitTask(list_, kWaitForTask, [&](Handle, int32_t, int32_t, int32_t) {
      ran = true;
      return 1;
    }, 1, 0), 0);
  });
  late.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(ControlSubmitTask(list_, kWaitForTask, [](Handle, int32_t, int32_t, int32_t) { return 1; }, 1, 0), 0);
  testing::UseOffscreenKit();
}

TEST_F(Tasks, TasksForAnUnknownControlAnswerZero) {
  std::thread worker([] {
    EXPECT_EQ(ControlSubmitTask(424242, kWaitForTask, [](Handle, int32_t, int32_t, int32_t) { return 1; }, 1, 0), 0);
  });
  worker.join();
}

}  // namespace
}  // namespace bz::kit
