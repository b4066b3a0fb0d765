/*
 * Checks the kit's pop-up tip and its message box through the Qt widgets they create. Tips are
 * found among the top-level widgets, then followed until they are hidden or deleted. The message
 * box blocks its caller, so a timer queued beforehand inspects and closes it from inside the box's
 * own event loop.
 */
#include <QAbstractButton>
#include <QCursor>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "kit/message_box.h"
#include "kit/tip_box.h"
#include "kit_test_support.h"

namespace bz::kit {
namespace {

using testing::FindControl;

class TipAndBox : public testing::KitTest {};

// The tip on screen (a closed one may wait for its deletion).
QWidget* Tip() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QStringLiteral("tip") && top->isVisible()) return top;
  return nullptr;
}

TEST_F(TipAndBox, ATipShowsItsTextAtThePointerAndClosesAfterItsTime) {
  QCursor::setPos(400, 300);
  ASSERT_TRUE(PopUpTipBoxEx({.text = u"关闭", .closeAfterMs = 40}));
  QWidget* tip = Tip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  // The Manhattan length adds both distances, so a tip 12 pixels across and 20 down from the
  // pointer counts 32 and passes.
  EXPECT_LT((tip->pos() - QCursor::pos()).manhattanLength(), 40);
  // Waits for the widget to be deleted, not just hidden. The 2000 ms is only an upper limit for a
  // tip that closes after 40.
  QSignalSpy gone(tip, &QObject::destroyed);
  EXPECT_TRUE(gone.wait(2000));
}

TEST_F(TipAndBox, ATipClosesOnRequestAndANewOneReplacesTheOld) {
  PopUpTipBoxEx({.text = u"最小化"});
  // A QPointer turns null when its widget is deleted, so the checks hold whether a closed tip is
  // already gone or only hidden.
  const QPointer<QWidget> first = Tip();
  PopUpTipBoxEx({.text = u"关闭"});
  EXPECT_TRUE(first.isNull() || !first->isVisible());
  const QPointer<QWidget> second = Tip();
  ASSERT_FALSE(second.isNull());
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->isVisible());
  CloseTipBoxEx();
  EXPECT_TRUE(second.isNull() || !second->isVisible());
  // Closing again with no tip left must do no harm.
  CloseTipBoxEx();
}

TEST_F(TipAndBox, AMessageBoxShowsCaptionTextAndOneButtonUntilItIsClosed) {
  QString caption, text;
  int buttons = 0;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Queued before the call that blocks. An ASSERT failing in here leaves only this lambda, not the
  // test.
  QTimer::singleShot(0, [&] {
    auto* box = FindControl<QMessageBox>("messageBox");
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    // This click is what lets PresentMessageBox return, so everything is read from the box first.
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(PresentMessageBox(u"请设置下载目录", u"提示！", 0x10), 1);
  EXPECT_EQ(caption, QStringLiteral("提示！"));
  EXPECT_EQ(text, QStringLiteral("请设置下载目录"));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, 1);
}

}  // namespace
}  // namespace bz::kit
