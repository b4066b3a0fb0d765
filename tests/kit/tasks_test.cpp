// Task submission to the UI thread from any thread, and that it never
// deadlocks.

#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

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

// Gives the tests one control to submit tasks against. Its parent, body, is a section that
// WindowLayoutWith puts ahead of this text.
constexpr const char* kControls = R"(
[list]
kind = IconList
parent = body
geometry = 0, 0, 100, 100
)";

// Each test gets a freshly built window and the handle of its list. The thread running the test
// body is the UI thread, so a queued task can run only when the test pumps events or enters the
// window loop.
class Tasks : public testing::KitTest {
 protected:
  void TearDown() override {
    // The observers set below capture a promise local to the test body, which is gone by now, so
    // the observer must be cleared before anything else can be queued.
    SetTaskQueuedObserver(nullptr);
    KitTest::TearDown();
  }
  TestWindow window_{WindowLayoutWith(kControls)};
  // Must stay declared after window_, since members are initialised in declaration order and this
  // one asks window_ for the handle.
  Handle list_ = window_.HandleOf("list");
};

TEST_F(Tasks, FromTheUiThreadATaskRunsAtOnce) {
  int runs = 0;
  // The call returns what the task returns: value 21 goes in, 21 * 2 = 42 comes out. No events are
  // pumped, so a task that was merely queued would leave runs at 0.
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
  // A mode of 2 answers 0, not the 5 that the task would have returned.
  EXPECT_EQ(ControlSubmitTask(list_, 2, [](Handle, int32_t, int32_t, int32_t) { return 5; }, 0, 0), 0);
}

// What a posted task holds, and whether it was let go.
struct Held {
  // The count is 1 while only this struct owns the integer. Each closure that captures a copy
  // raises it, so LetGo turns true again once the last such closure is destroyed.
  std::shared_ptr<int> data = std::make_shared<int>(0);
  bool LetGo() const { return data.use_count() == 1; }
};

TEST_F(Tasks, APostedTaskRunsLaterOnTheUiThreadInTheOrderPosted) {
  const std::thread::id ui = std::this_thread::get_id();
  std::vector<int32_t> ran;
  const Held held;
  const auto post = [&](int32_t value) {
    // The closure copies held.data, so the queued task itself keeps the integer shared. For a
    // posted task the answer 1 means it was queued; the task's own result, 0, is not reported.
    return ControlSubmitTask(list_, kPostTask, [&, data = held.data](Handle control, int32_t mode, int32_t code,
                                                                     int32_t v) {
      EXPECT_EQ(std::this_thread::get_id(), ui);
      EXPECT_EQ(control, list_);
      EXPECT_EQ(mode, kPostTask);
      EXPECT_EQ(code, 4);
      ran.push_back(v);
      return 0;
    }, 4, value);
  };
  // From the UI thread too, the task waits for its turn.
  EXPECT_EQ(post(1), 1);
  EXPECT_TRUE(ran.empty());
  std::thread worker([&] {
    for (int32_t value = 2; value <= 4; ++value) EXPECT_EQ(post(value), 1);
  });
  // Joining without pumping events works only because posting does not wait. If it did, the worker
  // would wait for this thread while this thread waited for the worker.
  worker.join();
  EXPECT_TRUE(ran.empty()) << "the worker went on at once, its tasks still queued";
  PumpEventsFor(std::chrono::milliseconds(20));
  // Value 1 was queued before the worker started, and the worker posted 2, 3 and 4 one after
  // another, so only one order is right.
  EXPECT_EQ(ran, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(held.LetGo());
}

TEST_F(Tasks, APostedTaskOfAWindowTakenDownNeverRunsAndLetsGoOfWhatItHeld) {
  bool ran = false;
  const Held held;
  std::thread worker([&] {
    EXPECT_EQ(ControlSubmitTask(list_, kPostTask, [&, data = held.data](Handle, int32_t, int32_t, int32_t) {
      ran = true;
      return 0;
    }, 1, 0), 1);
  });
  worker.join();
  // The task is still queued, and its closure still owns a copy.
  EXPECT_FALSE(held.LetGo());
  Destroy_WindowBoxEx(window_.box());
  // Taking the window down drops the queued closure at once, before any event is pumped.
  EXPECT_TRUE(held.LetGo());
  PumpEventsFor(std::chrono::milliseconds(20));
  EXPECT_FALSE(ran);
  // With the window gone, a post answers 0 instead of 1, and the pumping below shows that nothing
  // was queued after all.
  EXPECT_EQ(ControlSubmitTask(list_, kPostTask, [&](Handle, int32_t, int32_t, int32_t) {
    ran = true;
    return 0;
  }, 1, 0), 0);
  PumpEventsFor(std::chrono::milliseconds(20));
  EXPECT_FALSE(ran);
}

TEST_F(Tasks, AWorkersTaskRunsOnTheUiThreadWhileTheWorkerWaits) {
  const std::thread::id ui = std::this_thread::get_id();
  std::thread::id ranOn;
  bool finishedInTask = false;
  // Starts at -1 so that a result never stored can be told from 0, the answer to a refused
  // submission, and from the expected 6 + 1 = 7.
  int32_t workerResult = -1;
  std::thread worker([&] {
    workerResult = ControlSubmitTask(list_, kWaitForTask, [&](Handle, int32_t, int32_t, int32_t value) {
      ranOn = std::this_thread::get_id();
      finishedInTask = true;
      // Destroying the window ends the loop that the test body runs. The task still finishes, and
      // its result must reach the worker although its window is gone.
      Destroy_WindowBoxEx(window_.box());
      return value + 1;
    }, 1, 6);
    // The worker went on only after the task had run.
    EXPECT_TRUE(finishedInTask);
  });
  // The loop has to run before the join, because the worker waits for a task that only this thread
  // can run.
  RunWindowLoop(window_.box());
  worker.join();
  EXPECT_EQ(ranOn, ui);
  EXPECT_EQ(workerResult, 7);
}

TEST_F(Tasks, AWorkerWaitingOnAWindowThatIsDestroyedIsReleasedWithZero) {
  std::promise<void> queued;
  // A promise can be set only once and throws the second time, so one task at most may be queued
  // while this observer is in place.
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
    // Blocks the UI thread until the task is known to be queued. The task cannot run meanwhile, so
    // the window is destroyed with the worker certainly waiting.
    queued.get_future().wait();
    Destroy_WindowBoxEx(window_.box());
  });
  RunWindowLoop(window_.box());
  worker.join();
  EXPECT_FALSE(ran);
  // The 0 comes from the release, since the task would have returned 1 and an unfinished call
  // would have left -1.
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
  // No event loop runs in this test, so the waiting worker can be released only by the unloading
  // itself. Joining before this call would hang.
  UnloadKernel();
  worker.join();
  EXPECT_EQ(workerResult, 0);
  // A thread that comes after the unloading must be answered at once as well, since this thread
  // goes straight into the join and runs no tasks.
  std::thread late([&] {
    EXPECT_EQ(ControlSubmitTask(list_, kWaitForTask, [&](Handle, int32_t, int32_t, int32_t) {
      ran = true;
      return 1;
    }, 1, 0), 0);
  });
  late.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(ControlSubmitTask(list_, kWaitForTask, [](Handle, int32_t, int32_t, int32_t) { return 1; }, 1, 0), 0);
  // Sets the kit up again after UnloadKernel. It comes last because the submissions above need the
  // unloaded state.
  testing::UseOffscreenKit();
}

// The main thread sits in join and handles no events, so the 0 must come without its help; a task
// queued for a handle that no control has would hang the test.
TEST_F(Tasks, TasksForAnUnknownControlAnswerZero) {
  std::thread worker([] {
    EXPECT_EQ(ControlSubmitTask(424242, kWaitForTask, [](Handle, int32_t, int32_t, int32_t) { return 1; }, 1, 0), 0);
  });
  worker.join();
}

}  // namespace
}  // namespace bz::kit
