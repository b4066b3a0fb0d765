#pragma once
// Shared by the tests of the kit and of the program's window: the kit on
// Qt's offscreen platform, finding controls by their layout names, and
// message boxes recorded instead of shown.

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "core/byte_buffer.h"
#include "platform/message_box.h"

namespace bz::testing {

// Loads the kit on the offscreen platform (once per process).
void UseOffscreenKit();

class KitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseOffscreenKit(); }
  // Closes what a test left open, so that the next one starts clean.
  void TearDown() override;
};

// The control of that layout name in any open window; null when none.
template <class W = QWidget>
W* FindControl(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == name) return dynamic_cast<W*>(top);
    if (W* found = top->findChild<W*>(name)) return found;
  }
  return nullptr;
}

// A quick double click at `pos` of `widget` as the toolkit hands it to
// widgets: press, release, double click (in place of the second press),
// release.
void DoubleClick(QWidget* widget, QPoint pos);

// The program's window layout, as compiled into the executable.
ByteBuffer MainWindowLayout();

// While it lives, message boxes are recorded here and not shown.
class RecordedMessageBoxes {
 public:
  RecordedMessageBoxes();
  ~RecordedMessageBoxes();
  RecordedMessageBoxes(const RecordedMessageBoxes&) = delete;
  RecordedMessageBoxes& operator=(const RecordedMessageBoxes&) = delete;

  const std::vector<platform::MessageBoxRequest>& boxes() const { return boxes_; }

 private:
  std::vector<platform::MessageBoxRequest> boxes_;
  platform::MessageBoxPresenter previous_;
};

}  // namespace bz::testing
