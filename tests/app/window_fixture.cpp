#include "window_fixture.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/background_thread.h"
#include "http/winhttp_binding.h"
#include "kit/kernel.h"
#include "kit/layout_loader.h"
#include "support/temporary_files.h"

namespace bz::testing {

// Nothing listens on port 1 of the loopback address: a search there fails
// at once, without the network.
const char16_t kRefusingServiceAddress[] = u"http://127.0.0.1:1";

void AwaitBackgroundThreads() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (BackgroundThreadsRunning() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {

// A window's fetches end with it, but their threads may still be on their
// way out of the system HTTP library when the last test ends. The program
// ends at once then; a test program instead waits for them, so that its
// static destruction tears down nothing that they still use.
class BackgroundThreadsEnd : public ::testing::Environment {
 public:
  void TearDown() override { AwaitBackgroundThreads(); }
};
[[maybe_unused]] const ::testing::Environment* const kBackgroundThreadsEnd =
    ::testing::AddGlobalTestEnvironment(new BackgroundThreadsEnd);

}  // namespace

kit::Handle BuildMainWindow(MainWindow& window, const ByteBuffer& layout) {
  // A window whose test gave no place of its own keeps its settings in a
  // folder of the test process and searches nowhere, so that tests running
  // side by side share no bz.ini and reach no service.
  if (window.programFolder == ProgramFolder().value_or("")) {
    static const test::TemporaryFolder folder;
    window.programFolder = folder.path().string() + "/";
  }
  if (window.serviceAddress == MainWindow().serviceAddress) window.serviceAddress = kRefusingServiceAddress;
  kit::CallInternalFunction_Ex(kit::kSetElementCallback, &MainWindow::ElementEventCallback);
  const auto bindings = window.BindingsInOrder();
  kit::BindingCursor cursor{bindings};
  return kit::LoadControlEx(kit::kBuildWindow, layout.bytes(), &MainWindow::LayoutBinder, cursor);
}

void When(std::function<bool()> ready, std::function<void()> act) {
  QTimer::singleShot(5, [ready = std::move(ready), act = std::move(act)]() mutable {
    if (ready()) {
      act();
    } else {
      When(std::move(ready), std::move(act));
    }
  });
}

void ClickOn(const kit::ControlEx& control) { QTest::mouseClick(kit::WidgetOf(control.handle()), Qt::LeftButton); }

std::string ControlName(const kit::ControlEx& binding) {
  const QWidget* widget = kit::WidgetOf(binding.handle());
  return widget ? widget->objectName().toStdString() : std::string();
}

void RecordingWindow::Note(const char* handler, const kit::ControlEx& sender, std::vector<int64_t> values) {
  std::string call = std::string(handler) + "(" + ControlName(sender);
  for (const int64_t value : values) call += ", " + std::to_string(value);
  calls.push_back(call + ")");
}

}  // namespace bz::testing
