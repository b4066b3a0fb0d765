/*
 * Runs the kit without a visible display for tests, cleans up its windows after each one, and
 * stands in for user input and message boxes.
 */
#include "kit_test_support.h"

#include <QTest>

#include "kit/kernel.h"
#include "kit/program_resources.h"
#include "kit/tip_box.h"
#include "kit/window_box.h"
#include "kit/lookup.h"

namespace bz::testing {

void UseOffscreenKit() {
  // Has to be set before the kit loads, because Qt chooses its platform when the application
  // starts.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  kit::LoadKernel();
}

void KitTest::TearDown() {
  kit::CloseTipBoxEx();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (const kit::Handle box = kit::HandleOf(top)) kit::Destroy_WindowBoxEx(box);
  // Deferred deletions normally wait for an event loop, so they are carried out here, before the
  // next test looks at the open windows.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DoubleClick(QWidget* widget, QPoint pos) {
  QTest::mousePress(widget, Qt::LeftButton, {}, pos);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

ByteBuffer MainWindowLayout() { return kit::LoadResourceData(500); }

// The presenter captures this, so the destructor must put the previous one back before boxes_
// goes. Each request is answered with 1 at once, so no caller waits.
RecordedMessageBoxes::RecordedMessageBoxes()
    : previous_(platform::SetMessageBoxPresenter([this](const platform::MessageBoxRequest& box) {
        boxes_.push_back(box);
        return 1;
      })) {}

RecordedMessageBoxes::~RecordedMessageBoxes() { platform::SetMessageBoxPresenter(std::move(previous_)); }

}  // namespace bz::testing
